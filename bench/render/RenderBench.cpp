// Frame cost of boxes: a headless frame (nothing drawn, so nothing need be gathered), the
// gather alone (asked for after each frame, as a window would gather it), and full frames with
// OpenGL (software GL under Xvfb here; the CPU column is the main thread's time per frame).
// Every gather is checked against a straightforward one done beside it in the same run: each
// renderer in creation order, its placement and bounds computed afresh, tested plane by plane
// and appended to its shape's list. Both must give the same instances in the same order.
#include <benchmark/benchmark.h>

#include <glm/gtc/matrix_inverse.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/BenchCheck.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/Renderer.h"
#include "platform/window/Window.h"

using namespace Engine;

namespace {

struct Scene {
    Object* camera = nullptr;
    std::vector<MeshRenderer*> meshes;  // in creation order (the order both gathers keep)
};

Scene BuildBoxes(World& world, int count) {
    Scene scene;
    scene.camera = world.CreateObject("Camera");
    scene.camera->GetTransform().SetPosition({0, 30, -60});
    scene.camera->GetTransform().LookAt({0, 0, 0});
    scene.camera->AddComponent<Camera>();
    Object* sun = world.CreateObject("Sun");
    sun->GetTransform().SetLocalEulerAngles({50, 30, 0});
    sun->AddComponent<Light>();
    Object* ground = world.CreateObject("Ground");
    ground->GetTransform().SetLocalScale({120, 1, 120});
    MeshRenderer* plane = ground->AddComponent<MeshRenderer>();
    plane->shape = PrimitiveShape::Plane;
    scene.meshes.push_back(plane);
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
        scene.meshes.push_back(m);
    }
    return scene;
}

// ---- the reference gather ------------------------------------------------------------------

struct ReferenceLists {
    std::array<std::vector<MeshInstance>, kPrimitiveShapeCount> meshes;
    std::array<std::vector<Mat4>, kPrimitiveShapeCount> casters;
};

struct Planes {
    Vec4 p[6];
};

// The planes of a clip volume, each scaled so that distances are in metres.
Planes PlanesOf(const Mat4& m) {
    Planes out;
    for (int i = 0; i < 6; ++i) {
        const int axis = i / 2;
        const float sign = i % 2 == 0 ? 1.0f : -1.0f;
        const Vec4 raw(m[0][3] + sign * m[0][axis], m[1][3] + sign * m[1][axis],
                       m[2][3] + sign * m[2][axis], m[3][3] + sign * m[3][axis]);
        const float len = Length(Vec3(raw));
        out.p[i] = len > 0 ? raw / len : Vec4(0, 0, 0, 1);
    }
    return out;
}

bool Inside(const Planes& planes, const Vec3& c, float r) {
    for (const Vec4& p : planes.p)
        if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -r) return false;
    return true;
}

// The frame the renderer gathered gives the view, the light's box and whether shadows are on.
void ReferenceGather(const std::vector<MeshRenderer*>& renderers, const RenderFrame& f,
                     ReferenceLists& out) {
    for (auto& list : out.meshes) list.clear();
    for (auto& list : out.casters) list.clear();
    const Planes view = PlanesOf(f.projection * f.view);
    const Planes light = PlanesOf(f.lightViewProjection);
    for (const MeshRenderer* m : renderers) {
        if (!m->IsActiveAndEnabled()) continue;
        MeshInstance inst;
        inst.model = m->LocalToWorld();
        const glm::mat3 linear(inst.model);
        inst.scale =
            Vec4(glm::length(linear[0]), glm::length(linear[1]), glm::length(linear[2]), 0);
        const Vec3 centre(inst.model[3]);
        const float radius = PrimitiveBoundingRadius(m->shape) *
                             std::max(inst.scale.x, std::max(inst.scale.y, inst.scale.z));
        const bool inView = !f.hasCamera || Inside(view, centre, radius);
        const bool inShadow =
            f.hasCamera && f.shadows && m->castShadows && Inside(light, centre, radius);
        if (!inView && !inShadow) continue;
        const glm::mat3 normal = glm::inverseTranspose(linear);
        for (int k = 0; k < 3; ++k) inst.normal[k] = Vec4(normal[k], 0.0f);
        inst.color = m->color;
        inst.patternColor = m->patternColor;
        inst.params = Vec4(static_cast<float>(m->pattern), m->patternScale,
                           m->receiveShadows ? 1.0f : 0.0f, m->unlit ? 1.0f : 0.0f);
        const int shape = static_cast<int>(m->shape);
        if (inView) out.meshes[shape].push_back(inst);
        if (inShadow) out.casters[shape].push_back(inst.model);
    }
}

float MatrixGap(const Mat4& a, const Mat4& b) {
    float gap = 0;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) gap = std::max(gap, std::fabs(a[c][r] - b[c][r]));
    return gap;
}

// Same instances in the same order: placements within 1e-4 (they are built by different
// sequences of float operations), materials equal.
void CheckAgainstReference(benchmark::State& state, const RenderFrame& f,
                           const ReferenceLists& ref) {
    float gap = 0;
    size_t drawn = 0, casters = 0, refDrawn = 0, refCasters = 0, differing = 0;
    for (int s = 0; s < kPrimitiveShapeCount; ++s) {
        const auto& ours = f.meshes[s];
        const auto& theirs = ref.meshes[s];
        drawn += ours.size();
        casters += f.casters[s].size();
        refDrawn += theirs.size();
        refCasters += ref.casters[s].size();
        for (size_t i = 0; i < std::min(ours.size(), theirs.size()); ++i) {
            float g = MatrixGap(ours[i].model, theirs[i].model);
            for (int k = 0; k < 3; ++k)
                g = std::max(g, Length(Vec3(ours[i].normal[k] - theirs[i].normal[k])));
            const bool same = g <= 1e-4f && ours[i].color == theirs[i].color &&
                              ours[i].patternColor == theirs[i].patternColor &&
                              ours[i].params == theirs[i].params;
            differing += same ? 0 : 1;
            gap = std::max(gap, g);
        }
        for (size_t i = 0; i < std::min(f.casters[s].size(), ref.casters[s].size()); ++i) {
            const float g = MatrixGap(f.casters[s][i], ref.casters[s][i]);
            differing += g <= 1e-4f ? 0 : 1;
            gap = std::max(gap, g);
        }
        differing += std::max(ours.size(), theirs.size()) - std::min(ours.size(), theirs.size());
        differing += std::max(f.casters[s].size(), ref.casters[s].size()) -
                     std::min(f.casters[s].size(), ref.casters[s].size());
    }
    if (differing == 0) {
        ReportCheck(state, true,
                    Said("same %zu drawn and %zu casters in the same order as the reference, "
                         "largest difference %.1g",
                         drawn, casters, static_cast<double>(gap)));
    } else {
        ReportCheck(state, false,
                    Said("%zu drawn and %zu casters against the reference's %zu and %zu, %zu "
                         "entries differ",
                         drawn, casters, refDrawn, refCasters, differing));
    }
}

double ReferenceMicroseconds(const Scene& scene, const RenderFrame& f, ReferenceLists& out) {
    const auto started = std::chrono::steady_clock::now();
    ReferenceGather(scene.meshes, f, out);
    benchmark::DoNotOptimize(out.meshes[0].data());
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started)
        .count();
}

// Pushes the scene out of the caches, as drawing and the rest of a game's frame do.
void WriteOtherMemory(std::vector<char>& other) {
    for (size_t i = 0; i < other.size(); i += 64) other[i] = static_cast<char>(i);
    benchmark::ClobberMemory();
}

// Turns the camera a little about the scene's centre: the view's edges sweep over the boxes.
void TurnCamera(const Scene& scene, int frame) {
    const float turn = 0.3f * std::sin(static_cast<float>(frame) * 0.05f);
    scene.camera->GetTransform().SetPosition({60 * std::sin(turn), 30, -60 * std::cos(turn)});
    scene.camera->GetTransform().LookAt({0, 0, 0});
}

// ---- benchmarks ----------------------------------------------------------------------------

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
// statistics are read. The reference gathers the same frame after it, untimed by the loop.
void BM_Gather(benchmark::State& state) {
    Log::SetStderr(false);
    World world(1);
    Renderer* r = world.AddSubsystem(std::make_unique<Renderer>(nullptr));
    const Scene scene = BuildBoxes(world, static_cast<int>(state.range(0)));
    world.Step(1.0f / 60);
    ReferenceLists ref;
    double gather = 0, reference = 0;
    for (auto _ : state) {
        world.Step(1.0f / 60);
        gather += r->Stats().gatherMicroseconds;
        state.PauseTiming();
        reference += ReferenceMicroseconds(scene, r->LastFrame(), ref);
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["meshes"] = static_cast<double>(r->Stats().meshes);
    state.counters["gather_us"] = gather / n;
    state.counters["reference_us"] = reference / n;
    CheckAgainstReference(state, r->LastFrame(), ref);
}
BENCHMARK(BM_Gather)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same with the camera turning and a tenth of the boxes moving every frame: the lists are
// filled again each frame and the moved boxes built again.
void BM_GatherMoving(benchmark::State& state) {
    Log::SetStderr(false);
    World world(1);
    Renderer* r = world.AddSubsystem(std::make_unique<Renderer>(nullptr));
    const Scene scene = BuildBoxes(world, static_cast<int>(state.range(0)));
    world.Step(1.0f / 60);
    ReferenceLists ref;
    double gather = 0, reference = 0;
    int frame = 0;
    for (auto _ : state) {
        TurnCamera(scene, ++frame);
        for (size_t i = 1 + frame % 10; i < scene.meshes.size(); i += 10) {
            Transform& t = scene.meshes[i]->GetTransform();
            Vec3 p = t.Position();
            p.y = 0.5f + 0.25f * std::sin(static_cast<float>(frame + i) * 0.1f);
            t.SetPosition(p);
        }
        world.Step(1.0f / 60);
        gather += r->Stats().gatherMicroseconds;
        state.PauseTiming();
        reference += ReferenceMicroseconds(scene, r->LastFrame(), ref);
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["meshes"] = static_cast<double>(r->Stats().meshes);
    state.counters["gather_us"] = gather / n;
    state.counters["reference_us"] = reference / n;
    CheckAgainstReference(state, r->LastFrame(), ref);
}
BENCHMARK(BM_GatherMoving)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The gather after other work has pushed the scene out of the caches: 64 MiB are written
// before each frame, and again before the reference, outside the timing.
void BM_GatherCold(benchmark::State& state) {
    Log::SetStderr(false);
    World world(1);
    Renderer* r = world.AddSubsystem(std::make_unique<Renderer>(nullptr));
    const Scene scene = BuildBoxes(world, static_cast<int>(state.range(0)));
    world.Step(1.0f / 60);
    std::vector<char> other(64u << 20);
    ReferenceLists ref;
    double gather = 0, reference = 0;
    for (auto _ : state) {
        state.PauseTiming();
        WriteOtherMemory(other);
        state.ResumeTiming();
        world.Step(1.0f / 60);
        gather += r->Stats().gatherMicroseconds;
        state.PauseTiming();
        WriteOtherMemory(other);
        reference += ReferenceMicroseconds(scene, r->LastFrame(), ref);
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["gather_us"] = gather / n;
    state.counters["reference_us"] = reference / n;
    CheckAgainstReference(state, r->LastFrame(), ref);
}
BENCHMARK(BM_GatherCold)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Whole frames in a window, the camera still or turning; the reference gathers each drawn
// frame right after it.
void GlFrames(benchmark::State& state, bool turning) {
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
    const Scene scene = BuildBoxes(world, static_cast<int>(state.range(0)));
    world.Step(1.0f / 60);
    ReferenceLists ref;
    double gather = 0, reference = 0;
    int frame = 0;
    for (auto _ : state) {
        if (turning) TurnCamera(scene, ++frame);
        world.Step(1.0f / 60);
        gather += r->Stats().gatherMicroseconds;
        state.PauseTiming();
        reference += ReferenceMicroseconds(scene, r->LastFrame(), ref);
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["meshes"] = static_cast<double>(r->Stats().meshes);
    state.counters["drawCalls"] = r->Stats().drawCalls;
    state.counters["gather_us"] = gather / n;
    state.counters["reference_us"] = reference / n;
    CheckAgainstReference(state, r->LastFrame(), ref);
}

void BM_GlFrame(benchmark::State& state) {
    GlFrames(state, false);
}
BENCHMARK(BM_GlFrame)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// With the camera turning the lists are filled again every frame.
void BM_GlFrameTurning(benchmark::State& state) {
    GlFrames(state, true);
}
BENCHMARK(BM_GlFrameTurning)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
