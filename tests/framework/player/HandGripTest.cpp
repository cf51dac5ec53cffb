// The hands on the grips: the player, with its controller and orbit camera, draws each weapon
// template and holds it in each posture. Once the hand weights have settled, the wrist of each
// gripping hand lies on its anchor ("LeftHand", "RightHand" of the weapon), so the anchors are
// within the arms' reach in every pose; a hand that does not grip lets go.
#include <algorithm>
#include <cmath>
#include <string>

#include "framework/core/IKControl.h"
#include "framework/items/HumanoidInventory.h"
#include "framework/weapon/WeaponBase.h"
#include "platform/animation/Animator.h"
#include "platform/assets/Resources.h"
#include "tests/framework/player/PlayerFixture.h"

using namespace Engine;
using Gaitwork::Weapon::WeaponBase;

namespace {

enum class Pose { Idle, Walk, Crouch, Aim, AimLeftShoulder, CrouchAim, WalkAim, AimUp, AimDown };

struct Case {
    const char* weapon;
    bool leftRelaxed;  // the left hand grips while not aiming too
};

const Case kWeapons[] = {{"Pistol", false}, {"Rifle", true}, {"RocketLauncher", true}};
const Pose kPoses[] = {
    Pose::Idle,      Pose::Walk,    Pose::Crouch, Pose::Aim,    Pose::AimLeftShoulder,
    Pose::CrouchAim, Pose::WalkAim, Pose::AimUp,  Pose::AimDown};

std::string Name(Pose p) {
    static const char* const names[] = {
        "Idle",      "Walk",    "Crouch", "Aim",    "AimLeftShoulder",
        "CrouchAim", "WalkAim", "AimUp",  "AimDown"};
    return names[static_cast<int>(p)];
}

bool Aiming(Pose p) {
    return p == Pose::Aim || p == Pose::AimLeftShoulder || p == Pose::CrouchAim ||
           p == Pose::WalkAim || p == Pose::AimUp || p == Pose::AimDown;
}

class HandGripTest : public Testing::PlayerControllerTest,
                     public ::testing::WithParamInterface<std::tuple<Case, Pose>> {
protected:
    HandGripTest() {
        controller->aimMode = Gaitwork::Player::PlayerController::AimMode::Toggle;
        Settle();
    }
    /// Draws a copy of "Weapons/NAME" through the inventory.
    void Draw(const char* name) {
        Object* original = Resources::LoadTemplate(*world, std::string("Weapons/") + name);
        ASSERT_NE(original, nullptr) << name;
        core->humanoidInventory->AddWeapon(
            world->Instantiate(*original, Vec3(0, 5, 3), Identity())->GetComponent<WeaponBase>());
        core->ToggleWeapon();
        ASSERT_TRUE(core->equippedWeapon);
    }
    /// m from the wrist bone to its anchor.
    float Gap(HumanBone hand, const Ref<Object>& anchor) const {
        return Distance(core->playerAnimator->GetBoneTransform(hand)->Position(),
                        anchor->GetTransform().Position());
    }
};

TEST_P(HandGripTest, GrippingHandsReachTheirAnchors) {
    const auto& [weapon, pose] = GetParam();
    Draw(weapon.weapon);
    if (pose == Pose::AimLeftShoulder) Tap(KeyCode::T);
    if (pose == Pose::Crouch || pose == Pose::CrouchAim) core->SetCrouch();
    if (Aiming(pose)) core->SetAim(true);
    if (pose == Pose::Walk || pose == Pose::WalkAim) Key(KeyCode::W, true);
    // The view 30 degrees up or down (negative pitches up).
    if (pose == Pose::AimUp) camera->SetCameraZ(-30.0f - camera->CameraZAxis());
    if (pose == Pose::AimDown) camera->SetCameraZ(30.0f - camera->CameraZAxis());
    Frames(100);  // the weights and the weapon's pose ease in
    ASSERT_EQ(core->isAiming, Aiming(pose));
    ASSERT_EQ(core->crouch, pose == Pose::Crouch || pose == Pose::CrouchAim);
    if (pose == Pose::AimLeftShoulder) {
        ASSERT_LT(camera->targetOffset.x, 0.0f);
    }
    if (pose == Pose::AimUp || pose == Pose::AimDown) {
        ASSERT_NEAR(std::abs(camera->CameraZAxis()), 30.0f, 1e-3f);
    }
    const bool left = Aiming(pose) || weapon.leftRelaxed;
    ASSERT_EQ(core->currentWeapon->usingLeftHand, left);

    // The worst gaps over a second: more than a walk cycle.
    float right = 0.0f, leftGap = 0.0f;
    for (int i = 0; i < 50; ++i) {
        Frames(1);
        right = std::max(right, Gap(HumanBone::RightHand, core->rightHandInWeapon));
        leftGap = std::max(leftGap, Gap(HumanBone::LeftHand, core->leftHandInWeapon));
    }
    EXPECT_LT(right, 0.02f);
    if (left) {
        EXPECT_LT(leftGap, 0.02f);
    } else {
        EXPECT_NEAR(core->ikControl->LeftHandWeight(), 0.0f, 1e-3f);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryWeaponAndPose, HandGripTest,
                         ::testing::Combine(::testing::ValuesIn(kWeapons),
                                            ::testing::ValuesIn(kPoses)),
                         [](const auto& param) {
                             return std::string(std::get<0>(param.param).weapon) +
                                    Name(std::get<1>(param.param));
                         });

}  // namespace
