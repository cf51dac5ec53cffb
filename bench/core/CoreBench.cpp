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

}  // namespace

BENCHMARK_MAIN();
