// The per-frame cost of a level-sized scene, by subsystem: a scene file generated with
// 2,500 to 40,000 objects (meshes, half of them with static colliders, a few dynamic bodies,
// lights, a terrain) is parsed and loaded as a level is, then frames are stepped headless and in a
// window; the worst frame of the first second after the build is reported too. Markers between the
// subsystems split each frame's time among them; what is left is the world's own work (components,
// sequences, destroys).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/animation/AnimationSystem.h"
#include "platform/assets/SceneFile.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/input/InputService.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RegisterPhysicsTypes.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Renderer.h"
#include "platform/terrain/TerrainTypes.h"
#include "platform/ui/UiSystem.h"
#include "platform/window/Window.h"

using namespace Engine;

namespace {

using Clock = std::chrono::steady_clock;

// Time stamps taken between the subsystems: marker k charges the time since the previous
// marker of the same hook to the subsystem just before it.
struct Timeline {
    std::vector<std::string> names;
    std::vector<double> seconds;
    Clock::time_point last;
};

class Marker : public Subsystem {
public:
    Marker(Timeline& t, int index) : t_(t), index_(index) {}
    void FrameBegin(World&) override { Mark(); }
    void PhysicsStep(World&, float) override { Mark(); }
    void Animate(World&) override { Mark(); }
    void Render(World&) override { Mark(); }
    void Present(World&) override { Mark(); }
    void FrameEnd(World&) override { Mark(); }

private:
    void Mark() {
        const Clock::time_point now = Clock::now();
        if (index_ > 0)
            t_.seconds[index_ - 1] += std::chrono::duration<double>(now - t_.last).count();
        t_.last = now;
    }
    Timeline& t_;
    int index_;
};

template <class S>
S* AddTimed(World& world, Timeline& t, std::unique_ptr<S> s, const char* name) {
    S* added = world.AddSubsystem(std::move(s));
    t.names.push_back(name);
    t.seconds.push_back(0.0);
    world.AddSubsystem(std::make_unique<Marker>(t, static_cast<int>(t.names.size())));
    return added;
}

// A level of `count` objects in rows of 100, 4 m apart (10,000 fill a 400 m square, more go on
// beyond it): boxes, cylinders and cones, every other one with a static box collider; 20 balls
// falling onto the open ground before the first row, so that what moves is the same at any
// count; three lights and a terrain.
std::string LevelText(int count) {
    std::string s = R"({"objects": [
  {"name": "Sun", "transform": {"rotation": [50, 30, 0]}, "components": [{"type": "Light"}]},
  {"name": "Lamp A", "components": [{"type": "Light", "enabled": false}]},
  {"name": "Lamp B", "components": [{"type": "Light", "enabled": false}]},
  {"name": "Camera", "transform": {"position": [0, 25, -120], "rotation": [15, 0, 0]},
   "components": [{"type": "Camera", "fields": {"farPlane": 300}}]},
  {"name": "Ground", "components": [{"type": "Terrain", "fields": {"size": [420, 420],
   "resolution": 129, "features": ["noise 0.5 20"]}}]})";
    const char* shapes[] = {"Box", "Cylinder", "Cone"};
    const int side = 100;
    for (int i = 0; i < count; ++i) {
        const float x = static_cast<float>(i % side) * 4.0f - 200.0f;
        const float z = static_cast<float>(i / side) * 4.0f - 200.0f;
        s += ",\n  {\"name\": \"Prop " + std::to_string(i) + "\", \"transform\": {\"position\": [" +
             std::to_string(x) + ", 1, " + std::to_string(z) + "], \"rotation\": [0, " +
             std::to_string(i * 7 % 90) +
             ", 0]}, \"components\": [{\"type\": \"MeshRenderer\", "
             "\"fields\": {\"shape\": \"" +
             shapes[i % 3] + "\", \"color\": [0.6, 0.5, 0.4]}}";
        if (i % 2 == 0) s += R"(, {"type": "BoxCollider"})";
        s += "]}";
    }
    for (int i = 0; i < 20; ++i)
        s += ",\n  {\"name\": \"Ball " + std::to_string(i) + "\", \"transform\": {\"position\": [" +
             std::to_string(i * 3 - 30) +
             ", 12, -212]}, \"components\": [{\"type\": \"MeshRenderer\", "
             "\"fields\": {\"shape\": \"Sphere\"}}, {\"type\": \"SphereCollider\"}, "
             "{\"type\": \"Rigidbody\", \"fields\": {\"mass\": 1}}]}";
    s += "\n]}";
    return s;
}

void RunLevel(benchmark::State& state, bool windowed) {
    Log::SetStderr(false);
    RegisterRenderTypes();
    RegisterPhysicsTypes();
    RegisterTerrainTypes();
    World world(1);
    Timeline t;
    world.AddSubsystem(std::make_unique<Marker>(t, 0));
    Window* window = nullptr;
    if (windowed) {
        WindowSettings settings;
        settings.vsync = false;
        std::string error;
        auto w = Window::Open(settings, error);
        if (!w) {
            state.SkipWithError(("no window: " + error).c_str());
            return;
        }
        window = AddTimed(world, t, std::move(w), "window");
    }
    InputService* input = AddTimed(world, t, std::make_unique<InputService>(), "input");
    AddTimed(world, t, std::make_unique<UiSystem>(input, nullptr), "ui");
    AddTimed(world, t, std::make_unique<PhysicsWorld>(), "physics");
    AddTimed(world, t, std::make_unique<AnimationSystem>(), "animation");
    Renderer* renderer = AddTimed(world, t, std::make_unique<Renderer>(window), "render");

    const int count = static_cast<int>(state.range(0));
    SceneFileContext context;
    context.templates = [](std::string_view, std::string& error) {
        error = "no templates here";
        return std::shared_ptr<const SceneFile>();
    };
    context.settings = [](std::string_view) -> const std::string* { return nullptr; };
    context.layers = [](std::string_view) { return -1; };
    std::vector<std::string> errors;
    auto file = SceneFile::Parse(LevelText(count), "level.json", context, errors);
    if (!file) {
        state.SkipWithError(errors.empty() ? "the level does not parse" : errors.front().c_str());
        return;
    }
    // Loaded as a scene, as a level is: what the loading panel covers (the build, then what
    // each subsystem prepares once the scene is in) happens here.
    world.RegisterScene("Level", [&](World& w) { file->Build(w, false); });
    if (!world.LoadSceneNow("Level")) {
        state.SkipWithError("the level does not load");
        return;
    }
    // The first second after the load, frame by frame: what a player sees as the loading
    // panel goes (balls land, caches warm).
    double worstFirstSecond = 0;
    for (int i = 0; i < 60; ++i) {
        const Clock::time_point f0 = Clock::now();
        world.Step(1.0f / 60.0f);
        worstFirstSecond = std::max(
            worstFirstSecond, std::chrono::duration<double, std::milli>(Clock::now() - f0).count());
    }
    state.counters["worst_first_second_ms"] = worstFirstSecond;
    for (double& s : t.seconds) s = 0;
    const Clock::time_point start = Clock::now();
    int64_t frames = 0;
    double gather = 0;
    for (auto _ : state) {
        world.Step(1.0f / 60.0f);
        ++frames;
        // In a window every frame is gathered; its share of the render figure is kept apart
        // (reading it headless would gather a frame that was never drawn).
        if (windowed) gather += renderer->Stats().gatherMicroseconds;
    }
    if (windowed) state.counters["render_gather_us"] = gather / static_cast<double>(frames);
    const double total = std::chrono::duration<double>(Clock::now() - start).count();
    double charged = 0;
    for (size_t i = 0; i < t.names.size(); ++i) {
        state.counters[t.names[i] + "_us"] = t.seconds[i] / static_cast<double>(frames) * 1e6;
        charged += t.seconds[i];
    }
    state.counters["world_us"] = (total - charged) / static_cast<double>(frames) * 1e6;
    state.counters["drawn"] = static_cast<double>(renderer->Stats().meshes);
    state.counters["objects"] = static_cast<double>(file->ObjectCount());
}

void BM_LevelFrameHeadless(benchmark::State& state) {
    RunLevel(state, false);
}
// 2,500 objects (a level of the game holds about as many), then 4 and 16 times as many: what
// moves stays the same (the 20 balls, asleep after the first seconds), so the frame should not
// grow with the idle statics.
BENCHMARK(BM_LevelFrameHeadless)->Arg(2500)->Arg(10000)->Arg(40000)->Unit(benchmark::kMicrosecond);

void BM_LevelFrameWindow(benchmark::State& state) {
    RunLevel(state, true);
}
BENCHMARK(BM_LevelFrameWindow)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
