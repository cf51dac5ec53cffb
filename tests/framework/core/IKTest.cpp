// The inverse kinematics: the look-at weight, the hand weights with a weapon and while
// climbing, the foot targets and the pelvis lowered toward the lower foot.
#include "framework/core/IKControl.h"
#include "framework/items/HumanoidInventory.h"
#include "framework/weapon/WeaponBase.h"
#include "platform/animation/Animator.h"
#include "platform/assets/Resources.h"
#include "platform/core/Object.h"
#include "platform/physics/Rigidbody.h"
#include "tests/framework/core/CharacterFixture.h"

using namespace Engine;
using Gaitwork::Player::HumanoidCore;
using Gaitwork::Player::IKControl;
using Gaitwork::Weapon::WeaponBase;

namespace {

class IKTest : public Testing::CharacterTest {
protected:
    /// A character held still (kinematic body) at `at`, settled into its move state.
    HumanoidCore* Held(const Vec3& at) {
        HumanoidCore* core = Spawn(at);
        core->rb->SetKinematic(true);
        Frames(30);
        return core;
    }
    static IKControl& Ik(HumanoidCore& core) { return *core.ikControl; }
    static constexpr float kDt = kStep;
};

TEST_F(IKTest, LookAtWeightRisesInTheMoveStateUnlessUnarmedWithMelee) {
    Floor();
    HumanoidCore* melee = Held(Vec3(-3, 0, 0));
    HumanoidCore* noMelee = Held(Vec3(3, 0, 0));
    noMelee->playerFeatures.canMeleeAttack = false;
    Frames(1);
    EXPECT_NEAR(Ik(*noMelee).LookAtWeight(), 0.5f * kDt * 5.0f, 1e-5f);
    Frames(100);
    EXPECT_NEAR(Ik(*noMelee).LookAtWeight(), 0.5f, 1e-3f);
    EXPECT_EQ(Ik(*melee).LookAtWeight(), 0.0f);
    melee->equippedWeapon = true;  // armed: the head looks
    Frames(100);
    EXPECT_NEAR(Ik(*melee).LookAtWeight(), 0.5f, 1e-3f);
    noMelee->isSwimming = true;  // out of the move state: the weight falls back
    Frames(100);
    EXPECT_NEAR(Ik(*noMelee).LookAtWeight(), 0.0f, 1e-3f);
}

TEST_F(IKTest, HandWeightsFollowTheWeaponAndTheClimb) {
    Floor();
    HumanoidCore* core = Held(Vec3(0, 0, 0));
    IKControl& ik = Ik(*core);
    core->equippedWeapon = true;
    Frames(1);  // a two-handed weapon: all four rise at rate 10
    for (float w : {ik.LeftHandWeight(), ik.RightHandWeight(), ik.LeftHandRotWeight(),
                    ik.RightHandRotWeight()})
        EXPECT_NEAR(w, kDt * 10.0f, 1e-5f);
    Frames(9);
    core->equippedWeapon = false;
    // A ledge appears in front: the climb starts in the next frame, before its IK pass.
    Box(Vec3(0, 0.7f, 1.35f), Vec3(3, 1.4f, 2), "Default")->SetTag("Climbable");
    const float before = ik.LeftHandWeight();
    Frames(1);
    ASSERT_TRUE(core->isClimbing);
    EXPECT_NEAR(ik.LeftHandWeight(), before + (1.0f - before) * kDt * 4.0f, 1e-5f);
    EXPECT_NEAR(ik.RightHandWeight(), ik.LeftHandWeight(), 1e-6f);
    EXPECT_EQ(ik.LeftHandRotWeight(), 0.0f);  // rate 100: gone in one pass
    EXPECT_EQ(ik.RightHandRotWeight(), 0.0f);
}

// Real weapons, drawn through the inventory: the pistol is held in the right hand alone, so the
// left weights ease to 0 while the right ones rise; the rifle takes both hands, and aimed, the
// right hand is on its grip ("RightHand" of the weapon).
TEST_F(IKTest, DrawnWeaponsTakeTheirHands) {
    Floor();
    HumanoidCore* core = Held(Vec3(0, 0, 0));
    IKControl& ik = Ik(*core);
    for (const char* name : {"Weapons/Pistol", "Weapons/Rifle"}) {
        Object* original = Resources::LoadTemplate(*world, name);
        ASSERT_NE(original, nullptr) << name;
        core->humanoidInventory->AddWeapon(
            world->Instantiate(*original, Vec3(0, 5, 0), Identity())->GetComponent<WeaponBase>());
    }
    ASSERT_EQ(core->WeaponCount(), 2);
    core->ToggleWeapon();
    ASSERT_TRUE(core->equippedWeapon);
    ASSERT_FALSE(core->currentWeapon->usingLeftHand);
    Frames(1);
    EXPECT_NEAR(ik.RightHandWeight(), kDt * 10.0f, 1e-5f);
    EXPECT_NEAR(ik.RightHandRotWeight(), kDt * 10.0f, 1e-5f);
    EXPECT_EQ(ik.LeftHandWeight(), 0.0f);
    EXPECT_EQ(ik.LeftHandRotWeight(), 0.0f);
    Frames(100);
    EXPECT_NEAR(ik.RightHandWeight(), 1.0f, 1e-3f);
    EXPECT_EQ(ik.LeftHandWeight(), 0.0f);

    core->SwitchWeapon(1);
    Frames(100);
    ASSERT_EQ(core->currentWeapon.Get(), core->humanoidInventory->weapons[1].Get());
    ASSERT_TRUE(core->currentWeapon->usingLeftHand);
    EXPECT_NEAR(ik.LeftHandWeight(), 1.0f, 1e-3f);
    EXPECT_NEAR(ik.LeftHandRotWeight(), 1.0f, 1e-3f);
    // Back to the pistol: the left hand lets go at the weapon rate.
    core->SwitchWeapon(0);
    Frames(100);
    EXPECT_NEAR(ik.LeftHandWeight(), 0.0f, 1e-3f);
    EXPECT_NEAR(ik.LeftHandRotWeight(), 0.0f, 1e-3f);

    core->SwitchWeapon(1);
    core->SetAim(true);
    Frames(100);
    ASSERT_TRUE(core->isAiming);
    const Animator& body = *core->playerAnimator;
    EXPECT_LT(Distance(body.GetBoneTransform(HumanBone::RightHand)->Position(),
                       core->rightHandInWeapon->GetTransform().Position()),
              0.03f);
}

TEST_F(IKTest, ThePelvisEasesTowardTheLowerFoot) {
    // The left foot stands at the model's height, the right one over a floor 0.2 m lower.
    Box(Vec3(-5, -0.5f, 0), Vec3(10, 1, 10));
    Object* lower = Box(Vec3(5, -0.7f, 0), Vec3(10, 1, 10));
    HumanoidCore* core = Spawn(Vec3(0, 0, 0));
    core->rb->SetKinematic(true);
    IKControl& ik = Ik(*core);
    ik.enableFeetIkPelvisAdjustment = true;
    Frames(30);
    ASSERT_TRUE(core->grounded);
    EXPECT_NEAR(ik.LeftFootIkPosition().y, 0.0f, 1e-4f);
    EXPECT_NEAR(ik.RightFootIkPosition().y, -0.2f, 1e-4f);
    // Each pass covers 0.28 of the way from the last height toward the animated one - 0.2.
    const float animated = 0.95f;  // the idle clip's hips, within its 1 cm of breathing
    Frames(60);
    const float settled = ik.LastPelvisPositionY();
    EXPECT_NEAR(settled, animated - 0.2f, 0.012f);
    // The lower floor comes up to the other's height: the pelvis rises 0.28 of the way per pass.
    lower->GetTransform().SetPosition(Vec3(5, -0.5f, 0));
    Frames(1);
    const float last = ik.LastPelvisPositionY();
    Frames(1);
    const float next = ik.LastPelvisPositionY();
    EXPECT_NEAR(next - last, (animated - last) * 0.28f, 0.004f);
    Frames(60);
    EXPECT_NEAR(ik.LastPelvisPositionY(), animated, 0.012f);
}

TEST_F(IKTest, AFootWithoutGroundBelowHasNoTarget) {
    Floor();
    HumanoidCore* grounded = Held(Vec3(-3, 0, 0));
    HumanoidCore* high = Held(Vec3(3, 2, 0));
    EXPECT_NE(Ik(*grounded).LeftFootIkPosition(), Vec3(0.0f));
    EXPECT_EQ(Ik(*high).LeftFootIkPosition(), Vec3(0.0f));
    EXPECT_EQ(Ik(*high).RightFootIkPosition(), Vec3(0.0f));
}

}  // namespace
