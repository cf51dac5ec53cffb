// Frame overhead of the object model: idle objects, and components doing frame steps.
// The reported time per iteration is the cost of one frame.
#include <benchmark/benchmark.h>

#include "platform/core/Log.h"
#include "platform/core/World.h"

using namespace Engine;

namespace {

/// A component whose frame step does a little work, like a typical gameplay script.
class Spinner : public Behaviour {
    SW_COMPONENT(Spinner, Behaviour)
public:
    float angle = 0;
    void OnFrame() override { angle += 90.0f * GetWorld().GetTime().deltaTime; }
};
SW_REFLECT(Spinner) {}

/// A component with no steps at all.
class Tag : public Behaviour {
    SW_COMPONENT(Tag, Behaviour)
};
SW_REFLECT(Tag) {}

void IdleObjects(benchmark::State& state) {
    World world;
    for (int i = 0; i < state.range(0); ++i) world.CreateObject("idle")->AddComponent<Tag>();
    world.Step(1.0f / 60);
    for (auto _ : state) world.Step(1.0f / 60);
}
BENCHMARK(IdleObjects)->Arg(10000)->Unit(benchmark::kMicrosecond);

void SteppingComponents(benchmark::State& state) {
    World world;
    for (int i = 0; i < state.range(0); ++i) world.CreateObject("spin")->AddComponent<Spinner>();
    world.Step(1.0f / 60);
    for (auto _ : state) world.Step(1.0f / 60);
}
BENCHMARK(SteppingComponents)->Arg(1000)->Unit(benchmark::kMicrosecond);

void SpawnAndDestroy(benchmark::State& state) {
    World world;
    Object* tmpl = world.CreateDormant("tmpl");
    tmpl->AddComponent<Spinner>();
    world.CreateDormant("child", tmpl)->AddComponent<Tag>();
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) world.Destroy(world.Instantiate(*tmpl));
        world.Step(1.0f / 60);
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(SpawnAndDestroy)->Unit(benchmark::kMicrosecond);

// A world of `count` objects: 1,000 of them with a frame step, the rest idle, so that the
// frame itself costs the same at every size and what grows with the size is the destroy.
void FillWorld(World& world, int64_t count) {
    for (int64_t i = 0; i < count; ++i) {
        Object* o = world.CreateObject("prop");
        o->AddComponent<Tag>();
        if (i < 1000) o->AddComponent<Spinner>();
    }
    world.Step(1.0f / 60);
}

// The frame of such a world with nothing made or destroyed: what the benchmarks below add to.
void FrameOfWorld(benchmark::State& state) {
    World world;
    FillWorld(world, state.range(0));
    for (auto _ : state) world.Step(1.0f / 60);
}
BENCHMARK(FrameOfWorld)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

// One object made and destroyed per frame in a world of N objects: it must not grow with N.
void DestroyOneInWorld(benchmark::State& state) {
    World world;
    FillWorld(world, state.range(0));
    for (auto _ : state) {
        Object* o = world.CreateObject("debris");
        o->AddComponent<Tag>();
        world.Destroy(o);
        world.Step(1.0f / 60);
    }
    state.counters["objects"] = static_cast<double>(world.Objects().size());
}
BENCHMARK(DestroyOneInWorld)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

// The same, destroying an object whose component has a frame step (it leaves the step list).
void DestroyOneSteppingInWorld(benchmark::State& state) {
    World world;
    FillWorld(world, state.range(0));
    for (auto _ : state) {
        Object* o = world.CreateObject("debris");
        o->AddComponent<Spinner>();
        world.Destroy(o);
        world.Step(1.0f / 60);
    }
}
BENCHMARK(DestroyOneSteppingInWorld)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
