// The shipped animation content: every clip and controller loads, the mannequin carries the
// humanoid bone map, and the controller provides the names the character code relies on.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "AnimTestSupport.h"
#include "platform/animation/AnimationSystem.h"
#include "platform/animation/AnimationTypes.h"
#include "platform/animation/content/Mannequin.h"
#include "platform/assets/Resources.h"
#include "platform/core/Object.h"
#include "platform/render/RenderTypes.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

// Base for tests that read the real asset folder rather than clips made in memory.
class AnimationContentTest : public Testing::EngineTest {
protected:
    void SetUp() override {
        RegisterAnimationLoaders();
        // Asset names in the tests, such as "animations/Weapon.controller.json", are relative to
        // this root.
        AssetRegistry::SetRoot(Testing::SourceDir() + "/assets");
    }
};

TEST_F(AnimationContentTest, EveryClipAndControllerLoads) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(Testing::SourceDir()) / "assets";
    int clips = 0, controllers = 0;
    // The walk is recursive, so content added in a subfolder is covered without touching the test.
    for (const auto& e : fs::recursive_directory_iterator(root / "animations")) {
        if (e.path().extension() != ".json") continue;
        // Made relative to the assets folder, not to the animations folder, because the registry's
        // names keep the "animations/" prefix.
        const std::string rel = fs::relative(e.path(), root).string();
        std::string error;
        // extension() returns only the last part, so "Weapon.controller.json" passes the ".json"
        // filter above like a clip does, and this substring tells the two apart.
        if (rel.find(".controller.") != std::string::npos) {
            EXPECT_TRUE(AssetRegistry::Load<AnimatorController>(rel, error)) << error;
            ++controllers;
        } else {
            EXPECT_TRUE(AssetRegistry::Load<AnimationClip>(rel, error)) << error;
            ++clips;
        }
    }
    // Lower bounds keep the test from passing when the walk finds few or no files, yet let content
    // grow freely.
    EXPECT_GE(clips, 20);
    EXPECT_GE(controllers, 4);
}

TEST_F(AnimationContentTest, MannequinControllerProvidesTheCharacterNames) {
    std::string error;
    auto c = AssetRegistry::Load<AnimatorController>(kMannequinController, error);
    ASSERT_TRUE(c) << error;
    // Parameters and states are found by hash, so a renamed entry would just stop matching. A
    // result of 0 or more is an index; a negative one means not found.
    for (const char* p : {"Move", "Climb", "AxisX", "AxisY", "Grounded", "Speed", "HoldingWeapon",
                          "State", "Jump Forward", "Jump Standing", "CanAttack", "CanAttackCombo",
                          "CanAttackComboFinish", "Swimming"})
        EXPECT_GE(c->FindParameter(Animator::StringToHash(p)), 0) << p;
    for (const char* s : {"Grounded", "Get Up Front", "Get Up Back", "Climb"})
        EXPECT_GE(c->FindState(0, Animator::StringToHash(s)), 0) << s;
    auto w = AssetRegistry::Load<AnimatorController>("animations/Weapon.controller.json", error);
    ASSERT_TRUE(w) << error;
    for (const char* s : {"Shoot", "Reload"})
        EXPECT_GE(w->FindState(0, Animator::StringToHash(s)), 0) << s;
}

TEST_F(AnimationContentTest, MannequinRunsItsClipsWithEventsAndFootCurves) {
    world->AddSubsystem(std::make_unique<AnimationSystem>());
    Object* model = BuildMannequin(*world, "Man");
    // Only the recorder's presence on the model matters here. Its calls are not examined, and the
    // cast below silences the unused-variable warning.
    auto* rec = model->AddComponent<AnimTest::EventRecorder>();
    (void)rec;
    auto* animator = model->GetComponent<Animator>();
    ASSERT_TRUE(animator->controller);
    // The loop runs over the whole enum, so a bone added to it must also be mapped on the
    // mannequin.
    for (int b = 0; b < kHumanBoneCount; ++b)
        EXPECT_TRUE(animator->GetBoneTransform(static_cast<HumanBone>(b)))
            << EnumInfoOf<HumanBone>().Name(b);
    Frames(2);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Grounded"));
    animator->SetFloat(Animator::StringToHash("State"), 1);
    animator->SetFloat(Animator::StringToHash("Move"), 2);
    // The starting values are the wrong way round on purpose: if the curve never moved the
    // parameter, neither bound below could be met by accident.
    float minL = 1, maxL = 0;
    for (int i = 0; i < 120; ++i) {
        Frames(1);
        // The clip's curve is read back as a float parameter of the same name.
        const float l = animator->GetFloat(Animator::StringToHash("LeftFootCurve"));
        minL = std::min(minL, l);
        maxL = std::max(maxL, l);
    }
    EXPECT_LT(minL, 0.2f);  // the foot lifts during the run
    EXPECT_GT(maxL, 0.8f);  // and plants
    // The feet stay near the ground while running in place.
    const float footY = animator->GetBoneTransform(HumanBone::LeftFoot)->Position().y;
    EXPECT_GT(footY, -0.05f);
    EXPECT_LT(footY, 0.6f);

    // A jump trigger plays the jump and lands back in "Grounded".
    animator->SetTrigger(Animator::StringToHash("Jump Standing"));
    // While a transition blends, the current state is still the one being left. The check below
    // therefore accepts either a new current state or a transition in progress.
    Frames(2);
    EXPECT_FALSE(animator->GetCurrentAnimatorStateInfo(0).IsName("Grounded") &&
                 !animator->IsInTransition(0));
    Frames(120);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Grounded"));
    EXPECT_EQ(log.ErrorCount(), 0u);
}

TEST_F(AnimationContentTest, MeleeComboRunsThreeStagesAndClimbDrivesThePath) {
    world->AddSubsystem(std::make_unique<AnimationSystem>());
    Object* model = BuildMannequin(*world, "Man");
    auto* rec = model->AddComponent<AnimTest::EventRecorder>();
    auto* animator = model->GetComponent<Animator>();
    auto is = [&](const char* s) { return animator->GetCurrentAnimatorStateInfo(0).IsName(s); };
    Frames(2);
    // Three presses in quick succession, as the character's attack command sets the flags.
    animator->SetBool(Animator::StringToHash("CanAttack"), true);
    // Ten frames may still fall inside the blend, so the check below accepts Attack1 as the
    // current or the next state.
    Frames(10);
    EXPECT_TRUE(is("Attack1") || animator->GetNextAnimatorStateInfo(0).IsName("Attack1"));
    animator->SetBool(Animator::StringToHash("CanAttackCombo"), true);
    animator->SetBool(Animator::StringToHash("CanAttackComboFinish"), true);
    bool saw2 = false, saw3 = false;
    // Each stage is gone again by the end, so the states are sampled every frame and latched in
    // the two flags.
    for (int i = 0; i < 180; ++i) {
        Frames(1);
        saw2 = saw2 || is("Attack2");
        saw3 = saw3 || is("Attack3");
    }
    EXPECT_TRUE(saw2);
    EXPECT_TRUE(saw3);
    EXPECT_TRUE(is("Grounded"));
    EXPECT_EQ(rec->CountOf("ResetAttackState"), 1u);  // only the last stage ran to its end
    // The test set this flag to true and never clears it, so false here shows that playing the
    // combo reset it.
    EXPECT_FALSE(animator->GetBool(Animator::StringToHash("CanAttack")));

    // Drops the events of the combo, because the comparison below is exact in both order and
    // number.
    rec->calls.clear();
    animator->SetTrigger(Animator::StringToHash("Climb"));
    Frames(150);
    EXPECT_EQ(rec->calls,
              (std::vector<std::string>{"PlayPathMaker", "NextClimbState", "NextClimbState",
                                        "NextClimbState", "ResetPathMaker"}));
    EXPECT_TRUE(is("Grounded"));
}

// The template file and the builder make the same skeleton, so that clips fit both.
TEST_F(AnimationContentTest, MannequinTemplateMatchesTheBuilder) {
    // The types are registered before LoadTemplate, which has to create components such as the
    // Animator checked below from the file.
    RegisterRenderTypes();
    RegisterAnimationTypes();
    world->AddSubsystem(std::make_unique<AnimationSystem>());
    Resources::Install(*world);
    Object* original = Resources::LoadTemplate(*world, "Characters/Mannequin");
    ASSERT_TRUE(original);
    // The offset of 2 keeps the two figures apart. It does not disturb the comparison, which uses
    // local positions and leaves out the roots.
    Object* fromFile = world->Instantiate(*original, Vec3(2, 0, 0), Identity());
    Object* built = BuildMannequin(*world, "Built");
    std::vector<Transform*> a, b;
    // A std::function, because the lambda has to call itself through a captured name.
    std::function<void(Transform&, std::vector<Transform*>&)> walk =
        [&](Transform& t, std::vector<Transform*>& out) {
            for (Transform* c : t.Children()) {
                // Each parent is stored before its children, so equal indices match only if both
                // skeletons have the same hierarchy order.
                out.push_back(c);
                walk(*c, out);
            }
        };
    walk(fromFile->GetTransform(), a);
    walk(built->GetTransform(), b);
    // Asserted because the loop indexes b with the size of a.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i]->GetObject().Name(), b[i]->GetObject().Name());
        EXPECT_LT(Distance(a[i]->LocalPosition(), b[i]->LocalPosition()), 1e-6f)
            << a[i]->GetObject().Name();
    }
    // Beyond the matching bones, the instance made from the file must have its controller and bone
    // map and be able to play.
    auto* animator = fromFile->GetComponent<Animator>();
    ASSERT_TRUE(animator && animator->controller);
    Frames(30);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Grounded"));
    EXPECT_TRUE(animator->GetBoneTransform(HumanBone::RightToes));
    EXPECT_EQ(log.ErrorCount(), 0u);
}

}  // namespace
