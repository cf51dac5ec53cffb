// Frame cost of boxes: a headless frame (nothing drawn, so nothing need be gathered), the
// gather alone (asked for after each frame, as a window would gather it), and full frames with
// OpenGL (software GL under Xvfb here; the CPU column is the main thread's time per frame).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/window/Window.h"

using namespace Engine;

namespace {

void BuildBoxes(World& world, int count) {
    Object* cam = world.CreateObject("Camera");
    cam->GetTransform().SetPosition({0, 30, -60});
    cam->GetTransform().LookAt({0, 0, 0});
    cam->AddComponent<Camera>();
    Object* sun = world.CreateObject("Sun");
    sun->GetTransform().SetLocalEulerAngles({50, 30, 0});
    sun->AddComponent<Light>();
    Object* ground = world.CreateObject("Ground");
    ground->GetTransform().SetLocalScale({120, 1, 120});
    ground->AddComponent<MeshRenderer>()->shape = PrimitiveShape::Plane;
    const int side = count > 2000 ? 100 : 45;
    for (int i = 0; i < count; ++i) {
        Object* o = world.CreateObject("Box");
        o->GetTransform().SetPosition({(i % side - side / 2) * 1.5f,
                                       0.5f + (i / (side * side)) * 1.1f,
                                       ((i / side) % side - side / 2) * 1.5f});
        o->GetTransform().SetLocalEulerAngles({0, static_cast<float>(i * 7 % 90), 0});
        auto* m = o->AddComponent<MeshRenderer>();
        m->color = {0.5f + (i % 5) * 0.1f, 0.4f, 0.3f, 1};
        m->pattern = (i % 3) == 0 ? SurfacePattern::Checker : SurfacePattern::None;
    }
}

void BM_HeadlessGather(benchmark::State& state) {
    Log::SetStderr(false);
    World world(1);
    world.AddSubsystem(std::make_unique<Renderer>(nullptr));
    BuildBoxes(world, static_cast<int>(state.range(0)));
    world.Step(1.0f / 60);
    for (auto _ : state) world.Step(1.0f / 60);
    state.counters["meshes"] = static_cast<double>(world.GetSubsystem<Renderer>()->Stats().meshes);
}
BENCHMARK(BM_HeadlessGather)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The gather a window does every frame, measured headless: the frame is gathered when its
// statistics are read.
void BM_Gather(benchmark::State& state) {
    Log::SetStderr(false);
    World world(1);
    Renderer* r = world.AddSubsystem(std::make_unique<Renderer>(nullptr));
    BuildBoxes(world, static_cast<int>(state.range(0)));
    world.Step(1.0f / 60);
    size_t drawn = 0;
    for (auto _ : state) {
        world.Step(1.0f / 60);
        drawn = r->Stats().meshes;
    }
    state.counters["meshes"] = static_cast<double>(drawn);
}
BENCHMARK(BM_Gather)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same gather after other work has pushed the scene out of the caches, as drawing and the
// rest of a game's frame do: 64 MiB are written between frames, outside the timing.
void BM_GatherCold(benchmark::State& state) {
    Log::SetStderr(false);
    World world(1);
    Renderer* r = world.AddSubsystem(std::make_unique<Renderer>(nullptr));
    BuildBoxes(world, static_cast<int>(state.range(0)));
    world.Step(1.0f / 60);
    std::vector<char> other(64u << 20);
    double gather = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (size_t i = 0; i < other.size(); i += 64) other[i] = static_cast<char>(i);
        benchmark::ClobberMemory();
        state.ResumeTiming();
        world.Step(1.0f / 60);
        gather += r->Stats().gatherMicroseconds;
    }
    state.counters["gather_us"] = gather / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GatherCold)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_GlFrame(benchmark::State& state) {
    Log::SetStderr(false);
    WindowSettings settings;
    settings.vsync = false;
    std::string error;
    auto window = Window::Open(settings, error);
    if (!window) {
        state.SkipWithError(("no window: " + error).c_str());
        return;
    }
    World world(1);
    Window* w = world.AddSubsystem(std::move(window));
    Renderer* r = world.AddSubsystem(std::make_unique<Renderer>(w));
    BuildBoxes(world, static_cast<int>(state.range(0)));
    world.Step(1.0f / 60);
    double gather = 0;
    for (auto _ : state) {
        world.Step(1.0f / 60);
        gather += r->Stats().gatherMicroseconds;
    }
    state.counters["meshes"] = static_cast<double>(r->Stats().meshes);
    state.counters["drawCalls"] = r->Stats().drawCalls;
    state.counters["gather_us"] = gather / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GlFrame)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
