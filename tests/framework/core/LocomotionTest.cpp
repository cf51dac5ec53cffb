// Locomotion: the animator drive, the movement step's speeds and obstacles, the crouch posture
// with its capsule, and the jump.
#include <cmath>
#include <vector>

#include "framework/core/RagdollHelper.h"
#include "platform/animation/Animator.h"
#include "platform/core/Object.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "tests/framework/core/CharacterFixture.h"

using namespace Engine;
using Gaitwork::Player::HumanoidCore;

namespace {

class LocomotionTest : public Testing::CharacterTest {
protected:
    /// A grounded character standing still on the floor, its capsule and speed level settled.
    HumanoidCore* Standing(const Vec3& at = Vec3(0.0f)) {
        if (!floor_) floor_ = Floor();
        HumanoidCore* core = Spawn(at);
        Frames(60);
        EXPECT_TRUE(core->grounded);
        EXPECT_TRUE(core->inMoveState);
        return core;
    }
    /// Pushes the stick fully forward along +Z.
    static void Forward(HumanoidCore& core) {
        core.moveAxis = Vec3(0, 0, 1);
        core.SetXAxis(0);
        core.SetYAxis(1);
    }
    static float HorizontalSpeed(HumanoidCore& core) {
        const Vec3 v = core.rb->Velocity();
        return std::sqrt(v.x * v.x + v.z * v.z);
    }
    Object* floor_ = nullptr;
};

// ---- animator drive -------------------------------------------------------------------------

TEST_F(LocomotionTest, DriveWritesTheStateParametersEveryFrame) {
    HumanoidCore* core = Standing();
    Animator& anim = AnimatorOf(*core);
    EXPECT_TRUE(anim.GetBool(HumanoidCore::Grounded));
    EXPECT_NEAR(anim.GetFloat(HumanoidCore::Speed), core->runKeyPressed, 1e-6f);
    core->equippedWeapon = true;
    core->isSwimming = true;
    Frames(1);
    EXPECT_TRUE(anim.GetBool(HumanoidCore::HoldingWeapon));
    EXPECT_TRUE(anim.GetBool(HumanoidCore::Swimming));
    core->equippedWeapon = false;
    core->isSwimming = false;
    Frames(1);
    EXPECT_FALSE(anim.GetBool(HumanoidCore::HoldingWeapon));
    EXPECT_FALSE(anim.GetBool(HumanoidCore::Swimming));
}

// The ground check comes before the animator drive in the same frame: the drive writes the
// "Grounded" the check has just found.
TEST_F(LocomotionTest, GroundCheckFeedsTheDriveOfTheSameFrame) {
    HumanoidCore* core = Standing();
    floor_->SetActive(false);
    Frames(1);
    EXPECT_FALSE(core->grounded);
    EXPECT_FALSE(AnimatorOf(*core).GetBool(HumanoidCore::Grounded));
    EXPECT_EQ(core->CapsuleMaterial().StaticFriction(), 0.0f);
}

// "State" eases at rate 5 toward 0 crouched, 1 upright, 2 aiming with a weapon or without melee,
// 3 aiming unarmed with melee; currentMovementState is the value read before the ease.
TEST_F(LocomotionTest, StateEasesTowardThePostureValue) {
    struct Case {
        bool crouch, aiming, weapon, melee;
        float target;
    };
    const std::vector<Case> cases = {{true, true, true, true, 0},
                                     {false, false, true, true, 1},
                                     {false, true, true, true, 2},
                                     {false, true, false, true, 3},
                                     {false, true, false, false, 2}};
    HumanoidCore* core = Standing();
    Animator& anim = AnimatorOf(*core);
    for (const Case& c : cases) {
        anim.SetFloat(HumanoidCore::State, 1.5f);
        core->crouch = c.crouch;
        core->isAiming = c.aiming;
        core->equippedWeapon = c.weapon;
        core->playerFeatures.canMeleeAttack = c.melee;
        Frames(1);
        EXPECT_FLOAT_EQ(core->currentMovementState, 1.5f);
        EXPECT_FLOAT_EQ(anim.GetFloat(HumanoidCore::State), 1.5f + (c.target - 1.5f) * 0.1f)
            << "target " << c.target;
    }
}

TEST_F(LocomotionTest, MoveEasesTowardTheSpeedLevel) {
    HumanoidCore* core = Standing();
    Animator& anim = AnimatorOf(*core);
    // Standing still: "Move" eases toward 0.
    anim.SetFloat(HumanoidCore::Move, 0.5f);
    Frames(1);
    EXPECT_FLOAT_EQ(anim.GetFloat(HumanoidCore::Move), 0.5f - 0.5f * 0.2f);

    // Full stick: toward runKeyPressed at rate 10 (the speed level the drive saw this frame).
    Forward(*core);
    for (int i = 0; i < 5; ++i) {
        const float move = anim.GetFloat(HumanoidCore::Move);
        const float level = core->runKeyPressed;  // the drive runs before this frame's steps
        Frames(1);
        EXPECT_FLOAT_EQ(anim.GetFloat(HumanoidCore::Move), move + (level - move) * 0.2f);
    }
    core->PlayerRun(true);
    Frames(60);
    EXPECT_GT(core->runKeyPressed, 1.99f);
    EXPECT_NEAR(anim.GetFloat(HumanoidCore::Move), 2.0f, 0.02f);
}

// A diagonal stick gives the same "Move" as straight ahead; axes ease toward their inputs.
TEST_F(LocomotionTest, DiagonalInputEqualsStraightAhead) {
    const std::vector<std::pair<float, float>> sticks = {{0, 1}, {1, 1}, {-1, 1}, {0.6f, 0.8f}};
    std::vector<HumanoidCore*> cores;
    for (size_t i = 0; i < sticks.size(); ++i) {
        HumanoidCore* core = Standing(Vec3(5.0f * static_cast<float>(i), 0, 0));
        cores.push_back(core);
    }
    for (size_t i = 0; i < sticks.size(); ++i) {
        cores[i]->SetXAxis(sticks[i].first);
        cores[i]->SetYAxis(sticks[i].second);
    }
    Frames(30);
    const float straight = AnimatorOf(*cores[0]).GetFloat(HumanoidCore::Move);
    for (size_t i = 1; i < sticks.size(); ++i) {
        EXPECT_FLOAT_EQ(AnimatorOf(*cores[i]).GetFloat(HumanoidCore::Move), straight);
        EXPECT_NEAR(AnimatorOf(*cores[i]).GetFloat(HumanoidCore::AxisX), sticks[i].first, 0.01f);
    }
}

// ---- movement -------------------------------------------------------------------------------

TEST_F(LocomotionTest, SpeedFollowsPostureAndRunLevel) {
    struct Case {
        const char* what;
        bool run, crouch, aim;
        float speed;
    };
    const std::vector<Case> cases = {{"walk", false, false, false, 2.3f},
                                     {"run", true, false, false, 4.6f},
                                     {"crouch", false, true, false, 1.0f},
                                     {"crouch, run asked", true, true, false, 1.0f},
                                     {"aim", false, false, true, 1.5f}};
    std::vector<HumanoidCore*> cores;
    for (size_t i = 0; i < cases.size(); ++i)
        cores.push_back(Standing(Vec3(4.0f * static_cast<float>(i), 0, -15)));
    for (size_t i = 0; i < cases.size(); ++i) {
        Forward(*cores[i]);
        cores[i]->PlayerRun(cases[i].run);
        cores[i]->crouch = cases[i].crouch;
        cores[i]->isAiming = cases[i].aim;
    }
    Frames(60);
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_NEAR(HorizontalSpeed(*cores[i]), cases[i].speed, 1e-3f) << cases[i].what;
        EXPECT_NEAR(cores[i]->rb->Velocity().x, 0.0f, 1e-3f) << cases[i].what;
    }
}

TEST_F(LocomotionTest, RunningNeedsTheSpeedLevelAboveOneAndAHalf) {
    HumanoidCore* core = Standing();
    Forward(*core);
    core->PlayerRun(true);
    // The first step of a start still has the grip of standing (the ground check comes after
    // the physics steps of a frame), so look from the second on.
    Frames(2);
    EXPECT_LT(core->runKeyPressed, 1.5f);
    EXPECT_NEAR(HorizontalSpeed(*core), 2.3f, 1e-3f);  // still walking speed
    Frames(10);
    EXPECT_GT(core->runKeyPressed, 1.5f);
    EXPECT_NEAR(HorizontalSpeed(*core), 4.6f, 1e-3f);
    // The level only rises while there is travel.
    core->moveAxis = Vec3(0.0f);
    Frames(30);
    EXPECT_NEAR(core->runKeyPressed, 1.0f, 0.01f);
}

TEST_F(LocomotionTest, WallInFrontStopsMovementWithoutAim) {
    HumanoidCore* core = Standing();
    Box(Vec3(0, 1, 0.7f), Vec3(4, 2, 0.2f), "Default");  // face 0.6 ahead: ahead of the capsule
    Forward(*core);
    Frames(20);
    // Walk up to it; the probe reaches 0.5 ahead.
    Frames(60);
    ASSERT_TRUE(core->SomethingInFront());
    Animator& anim = AnimatorOf(*core);
    anim.SetFloat(HumanoidCore::Move, 1.0f);
    anim.SetFloat(HumanoidCore::AxisX, 1.0f);
    anim.SetFloat(HumanoidCore::AxisY, 1.0f);
    core->SetXAxis(1);
    core->rb->SetVelocity(Vec3(0.0f));
    const float level = core->runKeyPressed;
    const float z = ModelOf(*core).Position().z;
    Frames(1);
    EXPECT_FLOAT_EQ(anim.GetFloat(HumanoidCore::Move), 1.0f - 0.1f);   // rate 5
    EXPECT_FLOAT_EQ(anim.GetFloat(HumanoidCore::AxisX), 1.0f - 0.2f);  // rate 10
    EXPECT_FLOAT_EQ(anim.GetFloat(HumanoidCore::AxisY), 1.0f - 0.2f);
    EXPECT_EQ(core->runKeyPressed, level);
    EXPECT_EQ(core->YAxis(), 1.0f);  // not aiming: the input stays
    Frames(10);
    EXPECT_NEAR(HorizontalSpeed(*core), 0.0f, 1e-3f);
    EXPECT_NEAR(ModelOf(*core).Position().z, z, 1e-3f);
}

TEST_F(LocomotionTest, WallInFrontWhileAimingCutsOnlyForwardInput) {
    HumanoidCore* core = Standing();
    Box(Vec3(0, 1, 0.7f), Vec3(4, 2, 0.2f), "Default");
    Forward(*core);
    Frames(80);
    ASSERT_TRUE(core->SomethingInFront());
    core->isAiming = true;
    AnimatorOf(*core).SetFloat(HumanoidCore::State, 2.0f);
    core->moveAxis = Vec3(1, 0, 0);  // strafing along the wall
    core->SetYAxis(1);
    Frames(1);
    EXPECT_EQ(core->YAxis(), 0.0f);
    core->SetYAxis(-0.5f);
    Frames(1);
    EXPECT_EQ(core->YAxis(), -0.5f);
    EXPECT_NEAR(core->rb->Velocity().x, 1.5f, 1e-3f);  // aim-walk speed along moveAxis
}

TEST_F(LocomotionTest, AirborneCharacterKeepsItsHorizontalVelocity) {
    Floor();
    HumanoidCore* core = Spawn(Vec3(0, 20, 0));
    Forward(*core);
    core->rb->SetVelocity(Vec3(2, 0, 0));
    Frames(10);
    EXPECT_FALSE(core->grounded);
    EXPECT_NEAR(core->rb->Velocity().x, 2.0f, 1e-4f);
    EXPECT_NEAR(core->rb->Velocity().z, 0.0f, 1e-4f);
}

// ---- crouch -----------------------------------------------------------------------------------

TEST_F(LocomotionTest, FirstCrouchStepsGrowTheCapsuleFromZeroWithItsBottomFixed) {
    Floor();
    HumanoidCore* core = Spawn(Vec3(0, 0, 0), false);
    CapsuleCollider& capsule = *ModelOf(*core).GetObject().GetComponent<CapsuleCollider>();
    // The movement step (and so the crouch step) waits until an animator drive has seen the
    // locomotion state, which the animator enters at its first evaluation; until then the
    // capsule keeps the template's size.
    int frames = 0;
    for (; frames < 5; ++frames) {
        world->RunFrames(1, kStep);
        if (core->CapsuleSize() > 0.0f) break;
        EXPECT_FLOAT_EQ(capsule.height, 1.8f);
    }
    EXPECT_LE(frames, 3);
    float expected = 0.1f;
    for (int i = 0; i < 30; ++i) {
        if (i > 0) {
            Frames(1);
            expected = expected + (1.0f - expected) * 0.1f;
        }
        ASSERT_FLOAT_EQ(core->CapsuleSize(), expected) << "step " << i;
        EXPECT_FLOAT_EQ(capsule.height, expected * 1.8f);
        // The bottom of the capsule stays at the model origin (a short capsule is one sphere).
        const float halfExtent = std::max(capsule.height, 2.0f * capsule.radius) * 0.5f;
        EXPECT_NEAR(capsule.center.y - halfExtent, 0.0f, 1e-5f) << "step " << i;
    }
    EXPECT_NEAR(ModelOf(*core).Position().y, 0.0f, 0.02f);
}

TEST_F(LocomotionTest, CrouchShrinksTheCapsuleAndStandingGrowsItBack) {
    HumanoidCore* core = Standing();
    CapsuleCollider& capsule = *core->capsuleCollider;
    EXPECT_NEAR(capsule.height, 1.8f, 0.01f);
    core->SetCrouch();
    EXPECT_TRUE(core->crouch);
    Frames(100);
    EXPECT_NEAR(core->CapsuleSize(), 0.75f, 1e-4f);
    EXPECT_NEAR(capsule.center.y, 0.675f, 1e-4f);
    EXPECT_NEAR(capsule.height, 1.35f, 1e-4f);
    core->SetCrouch();  // nothing above: toggles back
    EXPECT_FALSE(core->crouch);
    Frames(100);
    EXPECT_NEAR(capsule.height, 1.8f, 1e-4f);
    core->playerFeatures.canCrouch = false;
    core->SetCrouch();
    EXPECT_FALSE(core->crouch);
    core->playerFeatures.canCrouch = true;
    core->isSwimming = true;
    core->SetCrouch();
    EXPECT_FALSE(core->crouch);
}

TEST_F(LocomotionTest, CrouchUnderAThreeMetreCeilingStaysCrouchedUntilStand) {
    HumanoidCore* core = Standing();
    Box(Vec3(0, 3.25f, 0), Vec3(4, 0.5f, 4), "Default");  // underside 3 m above the origin
    core->SetCrouch();
    EXPECT_TRUE(core->crouch);
    core->SetCrouch();  // the 5.4 m test hits the ceiling: stays crouched
    EXPECT_TRUE(core->crouch);
    Frames(5);
    EXPECT_TRUE(core->crouch);  // 3 m is above the crouch step's reach
    core->SetStand();           // the 1.4 m test is clear
    EXPECT_FALSE(core->crouch);
}

// The root object stays where the character was placed while the body walks; the head room is
// tested above the body.
TEST_F(LocomotionTest, LowCeilingForcesTheCrouchWhereTheBodyIs) {
    HumanoidCore* core = Standing();
    // A low roof from 6 m ahead, its underside 1.7 m above the floor.
    Box(Vec3(0, 1.95f, 9), Vec3(4, 0.5f, 6), "Default");
    core->SetCrouch();
    Forward(*core);
    for (int i = 0; i < 600 && ModelOf(*core).Position().z < 8.0f; ++i) Frames(1);
    ASSERT_GT(ModelOf(*core).Position().z, 8.0f);
    EXPECT_NEAR(core->GetTransform().Position().z, 0.0f, 1e-6f);
    EXPECT_LT(HorizontalSpeed(*core), 1.0f + 1e-3f);  // crouch speed
    core->moveAxis = Vec3(0.0f);
    core->SetYAxis(0);
    core->crouch = false;
    Frames(1);
    EXPECT_TRUE(core->crouch);  // forced by the crouch step
    core->SetStand();           // the 1.4 m test hits: stays crouched
    EXPECT_TRUE(core->crouch);
    Frames(50);
    EXPECT_NEAR(core->CapsuleSize(), 0.75f, 0.01f);
}

// ---- jump -----------------------------------------------------------------------------------

TEST_F(LocomotionTest, StandingJumpReplacesTheWholeVelocity) {
    HumanoidCore* core = Standing();
    core->rb->SetVelocity(Vec3(1.5f, 0, -0.5f));  // sliding
    core->Jump();
    const Vec3 v = core->rb->Velocity();
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
    EXPECT_NEAR(v.z, 0.0f, 1e-6f);
    EXPECT_NEAR(v.y, 7.0f / 1.1f, 1e-5f);
    Frames(10);
    EXPECT_FALSE(core->grounded);
    EXPECT_TRUE(AnimatorOf(*core).GetCurrentAnimatorStateInfo(0).IsName("Jump Standing") ||
                AnimatorOf(*core).IsInTransition(0));
}

TEST_F(LocomotionTest, MovingJumpLaunchesUpAndForward) {
    HumanoidCore* core = Standing();
    Forward(*core);
    ModelOf(*core).SetRotation(Euler(0, 90, 0));  // facing +X
    Frames(1);
    core->Jump();
    const Vec3 v = core->rb->Velocity();
    EXPECT_NEAR(v.y, 7.0f, 1e-5f);
    EXPECT_NEAR(v.x, 4.0f, 1e-5f);
    EXPECT_NEAR(v.z, 0.0f, 1e-5f);
}

TEST_F(LocomotionTest, JumpIsRefusedInTheWrongPosture) {
    struct Case {
        const char* what;
        void (*set)(HumanoidCore&);
    };
    const std::vector<Case> cases = {
        {"crouched", [](HumanoidCore& c) { c.crouch = true; }},
        {"aiming", [](HumanoidCore& c) { c.isAiming = true; }},
        {"climbing", [](HumanoidCore& c) { c.isClimbing = true; }},
        {"ledge found", [](HumanoidCore& c) { c.climbHit = true; }},
        {"not in move state", [](HumanoidCore& c) { c.inMoveState = false; }},
        {"not grounded", [](HumanoidCore& c) { c.grounded = false; }},
        {"feature off", [](HumanoidCore& c) { c.playerFeatures.canJump = false; }},
        {"ragdolled",
         [](HumanoidCore& c) {
             c.ragdollHelper->state = Gaitwork::Player::RagdollHelper::RagdollState::ragdolled;
         }},
    };
    HumanoidCore* core = Standing();
    for (const Case& c : cases) {
        core->rb->SetVelocity(Vec3(0.0f));
        c.set(*core);
        core->Jump();
        EXPECT_NEAR(core->rb->Velocity().y, 0.0f, 1e-6f) << c.what;
        // Back to a posture that jumps.
        core->crouch = core->isAiming = core->isClimbing = core->climbHit = false;
        core->inMoveState = core->grounded = core->playerFeatures.canJump = true;
        core->ragdollHelper->state = Gaitwork::Player::RagdollHelper::RagdollState::animated;
    }
    core->Jump();
    EXPECT_GT(core->rb->Velocity().y, 6.0f);  // the same character jumps once allowed
}

}  // namespace
