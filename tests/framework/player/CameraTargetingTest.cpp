// The camera targeting of the player controller: the shoulder flip while aiming and its
// restore, blocked shoulders and the switch key, the distance modifiers, the ragdoll follow,
// the late step's look target, aim, spine and lean, and the characters it leaves alone.
#include "framework/core/IKControl.h"
#include "framework/core/RagdollHelper.h"
#include "platform/physics/Rigidbody.h"
#include "tests/framework/player/PlayerFixture.h"

using namespace Engine;
using Gaitwork::Player::HumanoidCore;

namespace {

// The camera looks along +Z from behind the man, its shoulder 0.5 m to the right.
class CameraTargetingTest : public Testing::PlayerControllerTest {
protected:
    // The tests set the aim directly: in the hold mode the controller would set it from the
    // aim key every frame.
    CameraTargetingTest() {
        controller->aimMode = Gaitwork::Player::PlayerController::AimMode::Toggle;
        Settle();
    }
    /// A post beside the camera's way back from its yaw pivot, on the side `side` (+1 right).
    void PostBehind(float side) {
        Box(Vec3(0.7f * side, 1.5f, -0.6f), Vec3(0.4f, 3, 0.4f), "Default");
    }
    Vec3 Forward() const { return camera->cameraObject->GetTransform().Forward(); }
};

TEST_F(CameraTargetingTest, AimingFlipsToTheFreeShoulderAndReleasingRestoresTheSide) {
    PostBehind(1);
    Frames(1);
    EXPECT_TRUE(controller->CurrentSideCollision());
    EXPECT_FALSE(controller->OppositeSideCollision());
    EXPECT_FLOAT_EQ(camera->targetOffset.x, 0.5f) << "not aiming: the side stays";
    core->isAiming = true;
    Frames(1);
    EXPECT_FLOAT_EQ(camera->targetOffset.x, -0.5f);
    EXPECT_FLOAT_EQ(controller->originalSide, 0.5f);
    Frames(10);  // now the blocked side is the other one: no flip back
    EXPECT_FLOAT_EQ(camera->targetOffset.x, -0.5f);
    core->isAiming = false;
    Frames(1);
    EXPECT_FLOAT_EQ(camera->targetOffset.x, 0.5f);
}

TEST_F(CameraTargetingTest, BothShouldersBlockedTheCameraStaysAndTheSwitchKeyNeedsAFreeSide) {
    Tap(KeyCode::T);  // free: switches, and the new side is the one to keep
    EXPECT_FLOAT_EQ(camera->targetOffset.x, -0.5f);
    EXPECT_FLOAT_EQ(controller->originalSide, -0.5f);
    Tap(KeyCode::T);
    EXPECT_FLOAT_EQ(camera->targetOffset.x, 0.5f);
    PostBehind(1);
    PostBehind(-1);
    Frames(1);
    EXPECT_TRUE(controller->CurrentSideCollision());
    EXPECT_TRUE(controller->OppositeSideCollision());
    core->isAiming = true;
    Frames(5);
    EXPECT_FLOAT_EQ(camera->targetOffset.x, 0.5f);
    for (const bool aiming : {true, false}) {
        core->isAiming = aiming;
        Tap(KeyCode::T);
        EXPECT_FLOAT_EQ(camera->targetOffset.x, 0.5f) << (aiming ? "aiming" : "relaxed");
    }
}

TEST_F(CameraTargetingTest, DistanceModifierForAimingAndSwimming) {
    struct Case {
        bool aiming, swimming;
        float modifier;
    };
    const Case cases[] = {
        {true, false, 0.3f}, {true, true, 0.3f}, {false, true, -0.3f}, {false, false, 0.0f}};
    for (const Case& c : cases) {
        core->isAiming = c.aiming;
        core->isSwimming = c.swimming;
        Frames(1);
        EXPECT_FLOAT_EQ(camera->targetDistanceModifier, c.modifier)
            << "aiming " << c.aiming << ", swimming " << c.swimming;
    }
}

TEST_F(CameraTargetingTest, TheLimpBodyIsFollowedAtItsRootBoneWithoutOffsets) {
    Object& model = ModelOf(*core).GetObject();
    EXPECT_EQ(camera->GetTarget(), &model);
    core->ToggleRagdoll();
    Frames(1);
    EXPECT_EQ(camera->GetTarget(), &core->boneRb[0]->GetObject());
    EXPECT_FALSE(camera->useTargetOffset);
    Frames(100);
    core->isSwimming = true;  // gets up whatever the bones still do
    core->ToggleRagdoll();
    core->isSwimming = false;
    Frames(30);
    ASSERT_FALSE(core->ragdollHelper->ragdolled());
    EXPECT_EQ(camera->GetTarget(), &model);
    EXPECT_TRUE(camera->useTargetOffset);
}

TEST_F(CameraTargetingTest, RelaxedLateStepLooksAlongTheViewAndEasesTheCameraHeight) {
    camera->targetOffset.y = 3.0f;
    core->lean = 0.4f;
    Frames(1);
    EXPECT_EQ(core->lean, 0.0f);
    const Vec3 head = core->ikControl->head->GetTransform().Position();
    EXPECT_NEAR(Distance(core->ikControl->lookAtPosition, head + Forward()), 0.0f, 1e-4f);
    EXPECT_NEAR(camera->targetOffset.y, 3.0f + (1.5f - 3.0f) * 0.02f * 6.0f, 1e-5f);
    core->isSwimming = true;
    Frames(200);
    EXPECT_NEAR(camera->targetOffset.y, 2.5f, 1e-3f);
}

TEST_F(CameraTargetingTest, AnUnarmedMeleeAimerTurnsTheAimButNotTheSpine) {
    const Quat spineAux = Euler(Vec3(0, 40, 0));
    for (const bool melee : {true, false}) {
        SCOPED_TRACE(melee ? "melee" : "no melee");
        core->playerFeatures.canMeleeAttack = melee;
        core->isAiming = true;
        core->aimRotationAux = Euler(Vec3(0, -90, 0));
        core->aimRotationSpineAux = spineAux;
        Frames(1);
        EXPECT_LT(std::abs(glm::dot(core->aimRotationAux, Euler(Vec3(0, -90, 0)))), 0.9999f);
        const bool spineKept = std::abs(glm::dot(core->aimRotationSpineAux, spineAux)) > 0.99999f;
        EXPECT_EQ(spineKept, melee);
    }
}

TEST_F(CameraTargetingTest, LeaningAroundAWallNeedsADrawnWeaponAndAutoLean) {
    // A wall 1 m ahead that ends 0.3 m right of the man: blocked straight ahead, clear from
    // 0.75 m toward the camera's (right) shoulder.
    Box(Vec3(-1.2f, 1.5f, 1.2f), Vec3(3, 3, 0.4f), "Default");
    Frames(1);
    EXPECT_TRUE(controller->SomethingInFrontAim(2.0f));
    core->isAiming = true;
    struct Case {
        bool autoLean, weapon;
        float lean;
    };
    const Case cases[] = {{true, true, -0.2f}, {true, false, 0.0f}, {false, true, 0.7f}};
    for (const Case& c : cases) {
        controller->autoLean = c.autoLean;
        core->equippedWeapon = c.weapon;
        core->lean = 0.7f;
        Frames(1);
        EXPECT_FLOAT_EQ(core->lean, c.lean) << "autoLean " << c.autoLean << ", weapon " << c.weapon;
    }
    camera->targetOffset.x = -0.5f;  // the left shoulder: the wall is in the way there
    controller->originalSide = -0.5f;
    EXPECT_FALSE(controller->SomethingInFrontAim(2.0f));
}

TEST_F(CameraTargetingTest, ADeadCharacterOrAnNpcGetsNoLateStepChanges) {
    for (const bool dead : {true, false}) {
        SCOPED_TRACE(dead ? "dead" : "npc");
        if (dead)
            core->humanoidStatus = HumanoidCore::Status::Dead;
        else
            core->humanoidType = HumanoidCore::HumanoidType::Npc;
        const Quat aim = Euler(Vec3(0, 70, 0));
        core->aimRotationAux = aim;
        core->aimRotationSpineAux = aim;
        core->lean = 0.7f;
        core->ikControl->lookAtPosition = Vec3(1, 2, 3);
        camera->targetOffset.y = 9.0f;
        Frames(3);
        EXPECT_EQ(core->aimRotationAux, aim);
        EXPECT_EQ(core->aimRotationSpineAux, aim);
        EXPECT_EQ(core->lean, 0.7f);
        EXPECT_EQ(core->ikControl->lookAtPosition, Vec3(1, 2, 3));
        EXPECT_EQ(camera->targetOffset.y, 9.0f);
        core->humanoidStatus = HumanoidCore::Status::Active;
        core->humanoidType = HumanoidCore::HumanoidType::Player;
    }
}

}  // namespace
