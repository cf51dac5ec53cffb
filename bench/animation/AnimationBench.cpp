// Animation cost: a crowd of humanoid mannequins evaluated in one frame (2D locomotion blend
// of the aiming tree, two foot IK goals and look-at per character), and one two-bone solve.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/animation/AnimationSystem.h"
#include "platform/animation/AnimationTypes.h"
#include "platform/animation/Animator.h"
#include "platform/animation/TwoBoneIK.h"
#include "platform/animation/content/Mannequin.h"
#include "platform/core/AssetRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"

using namespace Engine;

namespace {

// Plants both feet 3 cm above their animated place and looks at a point ahead.
class BenchFeetIK : public Behaviour {
    SW_COMPONENT(BenchFeetIK, Behaviour)
public:
    void OnIK(int) override {
        Animator* a = GetComponent<Animator>();
        for (AvatarIKGoal g : {AvatarIKGoal::LeftFoot, AvatarIKGoal::RightFoot}) {
            a->SetIKPosition(g, a->GetIKPosition(g) + Vec3(0, 0.03f, 0));
            a->SetIKPositionWeight(g, 1.0f);
        }
        a->SetLookAtPosition(GetTransform().Position() + Vec3(1, 1.6f, 4));
        a->SetLookAtWeight(0.5f);
    }
};
SW_REFLECT(BenchFeetIK) {}

// The crowd evaluated animator by animator (`crowd` 0), or by the animation subsystem's
// frame loop (`crowd` 1), which asks for the next animator's memory while one evaluates.
void EvaluateCrowd(benchmark::State& state, bool bySystem) {
    Log::SetStderr(false);
    AssetRegistry::SetRoot(SW_BENCH_ASSETS);
    RegisterAnimationLoaders();
    World world(1);
    AnimationSystem* system = world.AddSubsystem(std::make_unique<AnimationSystem>());
    std::vector<Animator*> animators;
    const int n = static_cast<int>(state.range(0));
    const int32_t stateHash = Animator::StringToHash("State");
    const int32_t ax = Animator::StringToHash("AxisX"), ay = Animator::StringToHash("AxisY");
    for (int i = 0; i < n; ++i) {
        Object* m = BuildMannequin(world, "Man", nullptr);
        m->GetTransform().SetPosition(Vec3(float(i % 40), 0, float(i / 40)));
        m->AddComponent<BenchFeetIK>();
        Animator* a = m->GetComponent<Animator>();
        a->SetFloat(stateHash, 2.0f);  // the aiming tree: 2D over AxisX/AxisY, five clips
        a->SetFloat(ax, 0.3f + 0.001f * float(i % 50));
        a->SetFloat(ay, 0.6f);
        animators.push_back(a);
    }
    for (Animator* a : animators) a->Evaluate(0.0f);  // bind before timing
    for (auto _ : state) {
        if (bySystem) {
            system->Evaluate(1.0f / 60.0f);
        } else {
            for (Animator* a : animators) a->Evaluate(1.0f / 60.0f);
        }
        benchmark::ClobberMemory();
    }
    state.counters["us_per_animator"] =
        benchmark::Counter(double(n) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                           benchmark::Counter::OneK::kIs1000);
    state.counters["bones"] = MannequinBoneCount();
    state.counters["evaluated"] = static_cast<double>(system->Count());
}

void BM_EvaluateHumanoids(benchmark::State& state) {
    EvaluateCrowd(state, false);
}
BENCHMARK(BM_EvaluateHumanoids)->Arg(1000)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_AnimateCrowd(benchmark::State& state) {
    EvaluateCrowd(state, true);
}
BENCHMARK(BM_AnimateCrowd)->Arg(1000)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_TwoBoneIK(benchmark::State& state) {
    const Vec3 a{0, 1, 0}, b{0, 0.55f, 0.03f}, c{0, 0.1f, 0};
    Vec3 target{0.05f, 0.3f, 0.2f};
    for (auto _ : state) {
        Quat dA, dB;
        TwoBoneIK::Solve(a, b, c, target, Vec3(0), false, Vec3(0, 0, 1), dA, dB);
        benchmark::DoNotOptimize(dA);
        benchmark::DoNotOptimize(dB);
        target.x = -target.x;
    }
}
BENCHMARK(BM_TwoBoneIK);

}  // namespace

BENCHMARK_MAIN();
