// Character cost: N characters from the shipped template walking short routes on the test
// area's ground, each full frame (one physics step with the core's gravity and movement, the
// core's frame work with its four rays, ground sphere cast and forward probes, the animator
// evaluation and the IK pass, the physics world step). Beside it, the same crowd with the cores
// and drivers switched off (bodies, colliders and animators only), so the core's own share is
// the difference. Figures: µs per character per frame.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Facilities.h"
#include "bench/BenchGame.h"
#include "bots/LocomotionTestDriver.h"
#include "framework/core/HumanoidCore.h"
#include "platform/assets/Resources.h"
#include "platform/core/AssetRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsLayers.h"

using namespace Engine;
using Gaitwork::Player::HumanoidCore;

namespace {

constexpr float kStep = 0.02f;

// One measured frame, kept out of line so that a profile can tell it from the warm-up frames
// (valgrind --toggle-collect, perf report --parent).
[[gnu::noinline]] void MeasuredFrame(World& world) {
    world.RunFrames(1, kStep);
}

void RunCrowd(benchmark::State& state, bool withCore) {
    BenchGame game;
    if (!game.Start(state, "ProvingGround")) return;
    World& world = game.world;
    // The area's own characters stay; the crowd walks on a field of its own beside the area.
    Object* field = world.CreateObject("Crowd Field");
    field->GetTransform().SetPosition(Vec3(70, -0.5f, 12));
    field->SetLayer(PhysicsLayers::NameToLayer("Ground"));
    field->AddComponent<BoxCollider>()->SetSize(Vec3(100, 1, 100));
    Object* original = Resources::LoadTemplate(world, "Characters/Humanoid");
    const int n = static_cast<int>(state.range(0));
    constexpr int kColumns = 40;
    // Rows 3 m apart and legs of 2 m, so nobody walks into the character ahead.
    constexpr float kSpacingX = 1.5f, kSpacingZ = 3.0f;
    for (int i = 0; i < n; ++i) {
        const float x = 40.0f + kSpacingX * static_cast<float>(i % kColumns);
        const float z = -25.0f + kSpacingZ * static_cast<float>(i / kColumns);
        Object* c = world.Instantiate(*original, Vec3(x, 0, z), Identity());
        auto* driver = c->AddComponent<LocomotionTestDriver>();
        driver->route = {Vec3(x, 0, z + 2.0f), Vec3(x, 0, z)};
        driver->gaits = {i % 3 == 0 ? LocomotionTestDriver::Gait::Run
                                    : LocomotionTestDriver::Gait::Walk};
    }
    // Start everything, bind the animators and let the capsules reach their standing size (a
    // resize rebuilds a body in the physics world, which is a cost of the first seconds only).
    world.RunFrames(300, kStep);
    // Switched off once started, so that their start-up has switched off the contacts between
    // each capsule and its ragdoll's bones, as in the full crowd.
    if (!withCore)
        for (LocomotionTestDriver* driver : world.FindObjectsOfType<LocomotionTestDriver>()) {
            driver->SetEnabled(false);
            if (auto* core = driver->GetComponent<HumanoidCore>()) core->SetEnabled(false);
        }
    for (auto _ : state) MeasuredFrame(world);
    state.counters["us_per_character"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(n) / 1e6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_CharacterFrame(benchmark::State& state) {
    RunCrowd(state, true);
}
void BM_CrowdWithoutCore(benchmark::State& state) {
    RunCrowd(state, false);
}

BENCHMARK(BM_CharacterFrame)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrowdWithoutCore)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
