// The arm rig: rates, limits, the followers' conditions, several buttons at once and the two
// sound groups, driven through the pressed flags and the engine's physics steps.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "excavator/ButtonsInfo.h"
#include "excavator/ExcivtorControllar.h"
#include "excavator/SwingView.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

// All 8000 samples hold the same value, since the tests compare clips by pointer and playing
// state, not by sound.
std::shared_ptr<AudioClip> Clip(const char* name) {
    return std::make_shared<AudioClip>(name, 8000, 1, std::vector<int16_t>(8000, 100));
}

// The angle of a joint's local rotation from the pure X turn (acc, 0, 0), in degrees.
float OffPure(const Object& joint, float acc) {
    // Being the angle of the whole difference, it grows with a wrong X angle and also with any
    // turn left about Y or Z.
    return Angle(joint.GetTransform().LocalRotation(), Euler(acc, 0, 0));
}

// Gives each test an upper body with eight child joints, a sound source and a rig wired to all of
// them. Tests press buttons with Hold, let time pass with Steps, then read the rig's accumulators,
// the joints' rotations or the plays the audio system recorded.
class ArmRigTest : public Testing::EngineTest {
protected:
    ArmRigTest() {
        // The pressed flags are reached through static calls and outlive a fixture, so they are
        // cleared here and again in the destructor. A button left down by one test would otherwise
        // move the next test's rig.
        ButtonsInfo::ReleaseAll();
        audio = world->AddSubsystem(std::make_unique<AudioSystem>(AudioSystem::Output::Silent));
        // At 0.02 s a step, 50 steps make one second, which is how the tests turn rates into step
        // counts.
        world->SetFixedDeltaTime(kStep);
        body = Make("Upper");
        // The order matters: the assignments below and several tests pick joints by index, such as
        // 2 for secondArm, 4 for armShaftHolder and 6 for bucketShafit.
        for (const char* name : {"firstArm", "firstArmShaftHolder", "secondArm", "armShaft",
                                 "armShaftHolder", "bucket", "bucketShafit", "bucketHolder"})
            joints.push_back(Make(name, body));
        source = body->AddComponent<AudioSource>();
        rig = body->AddComponent<ExcivtorControllar>();
        rig->mainBody = body;
        rig->firstArm = joints[0];
        rig->firstArmShaftHolder = joints[1];
        rig->secondArm = joints[2];
        rig->armShaft = joints[3];
        rig->armShaftHolder = joints[4];
        rig->bucket = joints[5];
        rig->bucketShafit = joints[6];
        rig->bucketHolder = joints[7];
        rig->speed = 1;
        rig->audioSource = source;
        rig->armRotateClip = motor;
        rig->endClip = endClip;
    }
    ~ArmRigTest() override { ButtonsInfo::ReleaseAll(); }

    /// Runs n physics steps (one per frame).
    void Steps(int n) { Frames(n, world->GetTime().fixedDeltaTime); }
    // The flag stays as set until it is changed again, so a button counts as held through all the
    // steps that follow.
    void Hold(ButtonType b, bool on = true) { *ButtonsInfo::Flag(b) = on; }
    // The angle comes back in 0..360: a left turn of 10 degrees reads 350, not -10. Tests that
    // expect turns either way pass it through DeltaAngle.
    float BodyYaw() const { return EulerAngles(body->GetTransform().LocalRotation()).y; }

    static constexpr float kStep = 0.02f;
    AudioSystem* audio = nullptr;
    Object* body = nullptr;
    std::vector<Object*> joints;
    AudioSource* source = nullptr;
    ExcivtorControllar* rig = nullptr;
    std::shared_ptr<AudioClip> motor = Clip("motor"), endClip = Clip("end");
};

TEST_F(ArmRigTest, JointsKeepTheScenePoseUntilTheyFirstMoveThenTurnAboutXOnly) {
    const Quat scenePose = Euler(7, 25, -4);
    // The pose has turns about Y and Z as well, so a joint that snaps to its pure X turn can be
    // told from one left alone.
    for (Object* j : joints) j->GetTransform().SetLocalRotation(scenePose);
    // With no button down, five steps must not write to the joints at all, hence the exact
    // comparison.
    Steps(5);
    for (Object* j : joints) EXPECT_EQ(j->GetTransform().LocalRotation(), scenePose);

    // The first arm1up on a fresh rig: both joints already sit at their lower limits, stay
    // there and snap to the pure X turn; the other joints keep the scene pose.
    Hold(ButtonType::arm1up);
    Steps(1);
    EXPECT_EQ(rig->FirstArmRotation(), -20.0f);
    EXPECT_EQ(rig->FirstArmShaftHolderRotation(), -19.0f);
    EXPECT_LT(OffPure(*joints[0], -20), 1e-3f);
    EXPECT_LT(OffPure(*joints[1], -19), 1e-3f);
    for (size_t i = 2; i < joints.size(); ++i)
        EXPECT_EQ(joints[i]->GetTransform().LocalRotation(), scenePose) << joints[i]->Name();
}

// Checks the rates by running one button at a time for 50 steps of 0.02 s. Every row also lists
// the joints that must stay at their starting values: -20, -19 and 4.75 for three of them, 0 for
// the others.
TEST_F(ArmRigTest, OneSecondOfEachButtonMovesItsJointsAtTheirRates) {
    struct Case {
        ButtonType button;
        int speed;
        // expected accumulators after 1 s from a fresh rig
        float firstArm, firstHolder, secondArm, armShaft, armHolder, bucket, bucketShaft,
            bucketHolder;
    };
    // Each value is start + rate x speed x 1 s. For arm1down at speed 2 that is -20 + 5 x 2 = -10
    // for the arm and -19 + 5.2 x 2 = -8.6 for its holder. In the arm2up row at speed 2 the bucket
    // reaches 19 x 2 = 38 degrees, short of the bend at 47.5, so the shaft keeps its slower rate
    // and the bucket holder stays at 0.
    const Case cases[] = {
        {ButtonType::arm1down, 2, -10.0f, -8.6f, 0, 0, 0, 0, 4.75f, 0},
        {ButtonType::arm1down, 1, -15.0f, -13.8f, 0, 0, 0, 0, 4.75f, 0},
        {ButtonType::bucketdown, 1, -20, -19, -6.0f, 5.2f, -1.5f, 0, 4.75f, 0},
        {ButtonType::bucketdown, 2, -20, -19, -12.0f, 10.4f, -3.0f, 0, 4.75f, 0},
        {ButtonType::arm2up, 1, -20, -19, 0, 0, 0, -19.0f, 4.75f + 16.865f, 0},
        {ButtonType::arm2up, 2, -20, -19, 0, 0, 0, -38.0f, 4.75f + 33.73f, 0},
        // Already at their limits: nothing moves.
        {ButtonType::arm1up, 3, -20, -19, 0, 0, 0, 0, 4.75f, 0},
        {ButtonType::bucketup, 3, -20, -19, 0, 0, 0, 0, 4.75f, 0},
        {ButtonType::arm2down, 3, -20, -19, 0, 0, 0, 0, 4.75f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EnumInfoOf<ButtonType>().Name(static_cast<int>(c.button)));
        SCOPED_TRACE(c.speed);
        // A new component per row starts from the initial accumulators. It is given no joints or
        // source, so only its numbers are checked.
        auto* fresh = body->AddComponent<ExcivtorControllar>();
        fresh->speed = c.speed;
        // The fixture's rig reads the same flags, so it is switched off and only the new one
        // answers the button.
        rig->SetEnabled(false);
        Hold(c.button);
        Steps(50);
        Hold(c.button, false);
        // Fifty float additions gather a little rounding error, so the sums are not compared
        // exactly.
        constexpr float tol = 2e-4f;
        EXPECT_NEAR(fresh->FirstArmRotation(), c.firstArm, tol);
        EXPECT_NEAR(fresh->FirstArmShaftHolderRotation(), c.firstHolder, tol);
        EXPECT_NEAR(fresh->secondArmRotation, c.secondArm, tol);
        EXPECT_NEAR(fresh->ArmShaftRotation(), c.armShaft, tol);
        EXPECT_NEAR(fresh->ArmShaftHolderRotation(), c.armHolder, tol);
        EXPECT_NEAR(fresh->bucketRotation, c.bucket, tol);
        EXPECT_NEAR(fresh->BucketShafitRotation(), c.bucketShaft, tol);
        EXPECT_NEAR(fresh->BucketHolderRotation(), c.bucketHolder, tol);
        // The row's rig is removed before the next row adds its own; the step after it runs with
        // the button already up.
        world->Destroy(fresh);
        Steps(1);
    }
}

// Exact comparisons show that a joint lands on its limit instead of passing it by part of a step.
TEST_F(ArmRigTest, HeldButtonsStopEveryJointExactlyAtItsLimits) {
    rig->speed = 3;
    for (ButtonType b : {ButtonType::arm1down, ButtonType::bucketdown, ButtonType::arm2up}) Hold(b);
    // These 1000 steps are 20 s. At speed 3 the first arm needs only 50 / 15 = 3.3 s for its whole
    // range, so every joint has long been pressed against its limit.
    Steps(1000);
    EXPECT_EQ(rig->FirstArmRotation(), 30.0f);
    EXPECT_EQ(rig->FirstArmShaftHolderRotation(), 32.5f);
    EXPECT_EQ(rig->secondArmRotation, -60.0f);
    EXPECT_EQ(rig->ArmShaftRotation(), 52.0f);
    EXPECT_EQ(rig->ArmShaftHolderRotation(), -9.5f);
    EXPECT_EQ(rig->bucketRotation, -95.0f);
    EXPECT_EQ(rig->BucketShafitRotation(), 100.0f);
    EXPECT_EQ(rig->BucketHolderRotation(), 3.0f);
    EXPECT_LT(OffPure(*joints[0], 30), 1e-3f);
    EXPECT_LT(OffPure(*joints[6], 100), 1e-3f);

    // The first three buttons must be up before their opposites go down, or both directions would
    // be held together.
    ButtonsInfo::ReleaseAll();
    for (ButtonType b : {ButtonType::arm1up, ButtonType::bucketup, ButtonType::arm2down}) Hold(b);
    Steps(1000);
    EXPECT_EQ(rig->FirstArmRotation(), -20.0f);
    EXPECT_EQ(rig->FirstArmShaftHolderRotation(), -19.0f);
    EXPECT_EQ(rig->secondArmRotation, 0.0f);
    EXPECT_EQ(rig->ArmShaftRotation(), 0.0f);
    EXPECT_EQ(rig->ArmShaftHolderRotation(), 0.0f);
    EXPECT_EQ(rig->bucketRotation, 0.0f);
    EXPECT_EQ(rig->BucketShafitRotation(), 4.75f);
    // The holder sinks only in the steps that leave the bucket below the bend, so the steps'
    // length decides how much of its travel comes back (41 steps of 0.072 here).
    EXPECT_NEAR(rig->BucketHolderRotation(), 3.0f - 41 * 0.072f, 1e-4f);
}

TEST_F(ArmRigTest, BucketShaftSpeedsUpAndHolderRisesOnceTheBucketPassesTheBend) {
    Hold(ButtonType::arm2up);
    bool passed = false;
    for (int i = 0; i < 400; ++i) {
        // Both values are taken before the step, so each step's gain is checked by itself and
        // errors do not add up over the loop.
        const float shaft = rig->BucketShafitRotation(), holder = rig->BucketHolderRotation();
        Steps(1);
        // The angle after the step picks the expected rate, because the rig moves the bucket first
        // and then looks at where it is. At 0.38 degrees a step, step 125 comes out at about
        // -47.5, so the rig's own value is used here, not a computed one.
        const float b = rig->bucketRotation;
        passed = passed || b < -47.5f;
        const float rate = b > -47.5f ? 16.865f : 21.2f;
        EXPECT_NEAR(rig->BucketShafitRotation(), std::min(100.0f, shaft + kStep * rate), 1e-4f)
            << "step " << i << ", bucket " << b;
        // At exactly -47.5 the shaft already has the faster rate while the holder does not rise
        // yet: one comparison above is strict the other way.
        const float rise = b < -47.5f ? kStep * 1.2f : 0.0f;
        EXPECT_NEAR(rig->BucketHolderRotation(), std::min(3.0f, holder + rise), 1e-5f)
            << "step " << i << ", bucket " << b;
    }
    // Without this the loop could pass while checking the slow rate alone.
    EXPECT_TRUE(passed);
    EXPECT_EQ(rig->bucketRotation, -95.0f);
    // The shaft goes on after the bucket stops, up to its own limit.
    EXPECT_EQ(rig->BucketShafitRotation(), 100.0f);
    EXPECT_EQ(rig->BucketHolderRotation(), 3.0f);

    // Back down: the holder sinks while the bucket is below the bend, then stays.
    ButtonsInfo::ReleaseAll();
    Hold(ButtonType::arm2down);
    Steps(50);  // bucket -76, holder 3 - 1.2
    EXPECT_NEAR(rig->bucketRotation, -76.0f, 1e-3f);
    EXPECT_NEAR(rig->BucketHolderRotation(), 1.8f, 1e-4f);
    // On the way back too the shaft uses the faster rate while the bucket is below the bend.
    EXPECT_NEAR(rig->BucketShafitRotation(), 100.0f - 21.2f, 1e-3f);
    Steps(400);
    EXPECT_EQ(rig->bucketRotation, 0.0f);
    EXPECT_EQ(rig->BucketShafitRotation(), 4.75f);
    // The bucket spends 47.5 / 19 = 2.5 s below the bend, and 2.5 x 1.2 gives back the full 3.
    EXPECT_NEAR(rig->BucketHolderRotation(), 0.0f, 1e-4f);
}

TEST_F(ArmRigTest, ArmShaftHolderRatesFollowTheHolderAndTheShaftAngle) {
    // Out: 1.5 per second while the holder is above -7.5, then 0.95.
    Hold(ButtonType::bucketdown);
    Steps(250);  // 5 s
    // 5 s x 1.5 = 7.5. The tolerance is just over one step's travel, 1.5 x 0.02 = 0.03, as
    // rounding decides which rate the step at the threshold uses.
    EXPECT_NEAR(rig->ArmShaftHolderRotation(), -7.5f, 0.031f);
    Steps(50);
    EXPECT_NEAR(rig->ArmShaftHolderRotation(), -7.5f - 0.95f, 0.031f);
    Steps(200);
    EXPECT_EQ(rig->ArmShaftHolderRotation(), -9.5f);
    // The 500 steps so far make 10 s, and 10 x 5.2 is just the shaft's full 52.
    EXPECT_EQ(rig->ArmShaftRotation(), 52.0f);

    // In, in steps of 13 degrees of shaft: at 39 (at least 37) the holder stays, at 26 it
    // rises by speed x dt.
    ButtonsInfo::ReleaseAll();
    // Steps reads the world's step length, so a frame still runs one physics step, now of 0.25 s.
    // At speed 10 the shaft moves 5.2 x 10 x 0.25 = 13 degrees in it.
    world->SetFixedDeltaTime(0.25f);
    rig->speed = 10;
    Hold(ButtonType::bucketup);
    Steps(1);
    EXPECT_NEAR(rig->ArmShaftRotation(), 39.0f, 1e-4f);
    EXPECT_EQ(rig->ArmShaftHolderRotation(), -9.5f);
    Steps(1);
    EXPECT_NEAR(rig->ArmShaftRotation(), 26.0f, 1e-4f);
    // The rise is 10 x 0.25 = 2.5, from -9.5 to -7.
    EXPECT_NEAR(rig->ArmShaftHolderRotation(), -7.0f, 1e-5f);
}

TEST_F(ArmRigTest, ShaftLeftAtExactlyThirteenLeavesTheHolderAlone) {
    // 0.25 s steps at speed 30 move the shaft by exactly 39 degrees per step.
    world->SetFixedDeltaTime(0.25f);
    rig->speed = 30;
    Hold(ButtonType::bucketdown);
    Steps(2);
    // The case rests on this exact start: two steps of 39 would pass 52 and stop there, and 52 -
    // 39 is then exactly 13.
    ASSERT_EQ(rig->ArmShaftRotation(), 52.0f);
    ASSERT_EQ(rig->ArmShaftHolderRotation(), -9.5f);
    Hold(ButtonType::bucketdown, false);
    Hold(ButtonType::bucketup);
    Steps(1);
    ASSERT_EQ(rig->ArmShaftRotation(), 13.0f);
    EXPECT_EQ(rig->ArmShaftHolderRotation(), -9.5f);
    EXPECT_LT(OffPure(*joints[4], -9.5f), 1e-3f);
    // Below 13 it rises at twice the speed (and stops at its limit).
    Steps(1);
    // Both overshoot and are held at 0: the shaft would reach 13 - 39 = -26, the holder -9.5 + 2 x
    // 30 x 0.25 = 5.5.
    EXPECT_EQ(rig->ArmShaftRotation(), 0.0f);
    EXPECT_EQ(rig->ArmShaftHolderRotation(), 0.0f);
}

TEST_F(ArmRigTest, SeveralButtonsAtOnceEachMoveTheirJointsAndOppositeTurnsCancel) {
    rig->speed = 2;
    for (ButtonType b :
         {ButtonType::baseLeft, ButtonType::arm1down, ButtonType::bucketdown, ButtonType::arm2up})
        Hold(b);
    Steps(50);
    // Left is a negative turn, so 10 degrees read as 350. The body's rate does not scale with
    // speed: it is 10 degrees a second at speed 2 here and at speed 0 in the next test.
    EXPECT_NEAR(BodyYaw(), 350.0f, 1e-3f);
    EXPECT_NEAR(rig->FirstArmRotation(), -10.0f, 2e-4f);
    EXPECT_NEAR(rig->secondArmRotation, -12.0f, 2e-4f);
    EXPECT_NEAR(rig->bucketRotation, -38.0f, 2e-4f);

    ButtonsInfo::ReleaseAll();
    const Quat before = body->GetTransform().LocalRotation();
    Hold(ButtonType::baseLeft);
    Hold(ButtonType::baseRight);
    Steps(100);
    EXPECT_LT(Angle(body->GetTransform().LocalRotation(), before), 1e-3f);
}

TEST_F(ArmRigTest, AtSpeedZeroOnlyTheUpperBodyTurnsWhileArmJointsSnapToTheirPose) {
    rig->speed = 0;
    // A turn about Y shows whether the held button rewrites the joint even though its accumulator
    // cannot change at speed 0.
    joints[2]->GetTransform().SetLocalRotation(Euler(0, 40, 0));
    Hold(ButtonType::baseRight);
    Hold(ButtonType::bucketdown);
    Steps(50);
    EXPECT_NEAR(BodyYaw(), 10.0f, 1e-3f);
    EXPECT_EQ(rig->secondArmRotation, 0.0f);
    EXPECT_EQ(rig->ArmShaftHolderRotation(), 0.0f);
    EXPECT_LT(OffPure(*joints[2], 0), 1e-3f);
}

TEST_F(ArmRigTest, SwitchedOffRigNeitherMovesNorSounds) {
    body->SetActive(false);
    Hold(ButtonType::arm1down);
    Steps(50);
    body->SetActive(true);
    // No step runs between switching the body on and letting go, so the active rig never sees the
    // button down.
    Hold(ButtonType::arm1down, false);
    Steps(1);
    EXPECT_EQ(rig->FirstArmRotation(), -20.0f);
    EXPECT_TRUE(audio->RecentPlays().empty());
}

TEST_F(ArmRigTest, WithoutJointsOrSourceTheAccumulatorsStillRun) {
    // The held buttons drive the fixture's rig as well, but that one has its own body and is not
    // read here.
    auto* bare = Make("Bare")->AddComponent<ExcivtorControllar>();
    bare->speed = 1;
    Hold(ButtonType::arm1down);
    Hold(ButtonType::baseLeft);
    Steps(50);
    EXPECT_NEAR(bare->FirstArmRotation(), -15.0f, 2e-4f);
    EXPECT_FALSE(bare->BaseGroupLooping());
}

// ---- sound groups ----

TEST_F(ArmRigTest, BaseGroupLoopsWhileHeldAndPlaysTheEndClipOnceWhenLetGo) {
    Hold(ButtonType::arm1down);
    Steps(3);
    EXPECT_EQ(source->clip, motor);
    EXPECT_TRUE(source->loop);
    EXPECT_TRUE(source->IsClipPlaying());
    EXPECT_TRUE(rig->BaseGroupLooping());
    EXPECT_EQ(audio->RecentPlays().size(), 1u);  // held on: not restarted

    // Both flags change between two steps, so in every step at least one button of the group is
    // down and the loop is not ended.
    Hold(ButtonType::arm1down, false);
    Hold(ButtonType::baseLeft);  // another button of the same group keeps the loop going
    Steps(2);
    EXPECT_EQ(audio->RecentPlays().size(), 1u);

    Hold(ButtonType::baseLeft, false);
    Steps(1);
    EXPECT_EQ(source->clip, endClip);
    EXPECT_FALSE(source->loop);
    EXPECT_TRUE(source->IsClipPlaying());
    EXPECT_FALSE(rig->BaseGroupLooping());
    Steps(10);
    EXPECT_EQ(audio->RecentPlays().size(), 2u);  // once
}

TEST_F(ArmRigTest, HingeGroupLoopsWhileHeldAndPlaysTheEndClipOnceWhenLetGo) {
    for (ButtonType b :
         {ButtonType::arm2down, ButtonType::arm2up, ButtonType::bucketdown, ButtonType::bucketup}) {
        SCOPED_TRACE(EnumInfoOf<ButtonType>().Name(static_cast<int>(b)));
        // Clearing the record for each button lets the count below be exactly one loop start and
        // one end clip.
        audio->ClearRecentPlays();
        Hold(b);
        Steps(2);
        EXPECT_EQ(source->clip, motor);
        EXPECT_TRUE(source->loop);
        EXPECT_TRUE(rig->HingeGroupLooping());
        Hold(b, false);
        // The second step would show an end clip that is started again while nothing is held.
        Steps(2);
        EXPECT_EQ(source->clip, endClip);
        EXPECT_FALSE(source->loop);
        EXPECT_FALSE(rig->HingeGroupLooping());
        ASSERT_EQ(audio->RecentPlays().size(), 2u);
        EXPECT_EQ(audio->RecentPlays()[0].clip, motor);
        EXPECT_EQ(audio->RecentPlays()[1].clip, endClip);
    }
}

TEST_F(ArmRigTest, LettingGoOfTheBaseWhileAHingeButtonIsHeldGivesTheLoopBackInTheSameStep) {
    Hold(ButtonType::baseRight);
    Steps(2);
    Hold(ButtonType::arm2up);  // the loop plays already: the hinge group leaves it alone
    Steps(2);
    // The hinge group reports looping only for a loop it started itself, not for the base group's.
    EXPECT_FALSE(rig->HingeGroupLooping());
    audio->ClearRecentPlays();

    Hold(ButtonType::baseRight, false);
    Steps(1);
    const auto plays = audio->RecentPlays();
    // The base group ends its loop with the end clip first; the hinge group then finds no loop
    // running and starts the motor. If the groups ran in the other order, the motor would come
    // back a step later.
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].clip, endClip);
    EXPECT_EQ(plays[1].clip, motor);
    EXPECT_EQ(plays[0].time, plays[1].time);
    EXPECT_EQ(source->clip, motor);
    EXPECT_TRUE(source->loop);
    EXPECT_TRUE(source->IsClipPlaying());
    EXPECT_FALSE(rig->BaseGroupLooping());
    EXPECT_TRUE(rig->HingeGroupLooping());
}

TEST_F(ArmRigTest, AHingeButtonAddedToARunningLoopLeavesNoEndClipOfItsOwn) {
    // Both buttons push joints that already sit at their limits, and the loop starts all the same:
    // the sound follows the buttons, not the movement.
    Hold(ButtonType::arm1up);
    Hold(ButtonType::bucketup);
    Steps(2);
    audio->ClearRecentPlays();
    Hold(ButtonType::bucketup, false);
    Steps(2);
    // The base group started this loop, so the hinge group has nothing to end when its button goes
    // up.
    EXPECT_TRUE(audio->RecentPlays().empty());
    EXPECT_EQ(source->clip, motor);
    Hold(ButtonType::arm1up, false);
    Steps(1);
    ASSERT_EQ(audio->RecentPlays().size(), 1u);
    EXPECT_EQ(audio->RecentPlays()[0].clip, endClip);
}

TEST(SwingViewTest, TheButtonsAreMirroredOnlyWhileTheArmFacesTheView) {
    struct Case {
        const char* view;
        Vec3 arm, forward;
        float sign;
    } cases[] = {
        {"from behind the arm", {0, 0, 1}, {0, -0.4f, 1}, 1},
        {"from in front of it", {0, 0, 1}, {0, -0.4f, -1}, -1},
        {"from the front, arm turned right", {1, 0, 0.3f}, {-1, -0.5f, 0}, -1},
        {"from its side, a little behind", {0, 0, 1}, {1, -0.3f, 0.05f}, 1},
        {"straight down", {0, 0, 1}, {0.01f, -1, -0.02f}, 1},
        {"an arm pointing up", {0, 1, 0}, {0, 0, -1}, 1},
    };
    // Seen flat, arm and view point the same way in the first row and opposite ways in the second.
    // In the last two rows one of them is almost or fully vertical, and the sign stays 1, even
    // where the small flat rest of the view points back (-0.02).
    for (const Case& c : cases) EXPECT_EQ(SwingView::Sign(c.arm, c.forward), c.sign) << c.view;
}

// The swing buttons read as the player sees them: with the camera in front of the arm, left
// carries it to the screen's left, which is the machine's right. The way is kept for a press.
TEST_F(ArmRigTest, SwingButtonsTurnAsSeenFromTheCameraForTheWholePress) {
    struct Case {
        const char* view;
        bool camera;
        Vec3 at;
        float yawAfterLeft;  // degrees after 1 s of baseLeft
    } cases[] = {
        {"no camera", false, {}, -10.0f},
        {"from behind", true, {0, 5, -12}, -10.0f},
        {"from in front", true, {0, 5, 12}, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        // Back to no turn, so that every row's yaw is measured from 0 and the arm points along +Z
        // again.
        body->GetTransform().SetLocalRotation(Quat(1, 0, 0, 0));
        Object* cam = nullptr;
        if (c.camera) {
            cam = Make("Camera");
            cam->AddComponent<Camera>();
            cam->GetTransform().SetPositionAndRotation(
                c.at, LookRotation(body->GetTransform().Position() - c.at, Axis::Up));
        }
        Hold(ButtonType::baseLeft);
        Steps(50);
        Hold(ButtonType::baseLeft, false);
        Steps(1);
        EXPECT_NEAR(DeltaAngle(0.0f, BodyYaw()), c.yawAfterLeft, 0.01f);
        // Read a step after the release: the way chosen for a press remains readable once the
        // button is up.
        EXPECT_EQ(rig->SwingMirrored(), c.yawAfterLeft > 0);
        // The camera goes before the next row sets up its own view, so that only one is there to
        // be read.
        if (cam) world->Destroy(cam);
        Steps(1);
    }

    // A camera walking round behind the arm during a press does not turn the press round; the
    // next press reads the new view.
    body->GetTransform().SetLocalRotation(Quat(1, 0, 0, 0));
    Object* cam = Make("Camera");
    cam->AddComponent<Camera>();
    // Aims the camera from the given place at the origin, about which the body turns.
    const auto place = [&](const Vec3& at) {
        cam->GetTransform().SetPositionAndRotation(at, LookRotation(-at, Axis::Up));
    };
    place({0, 5, 12});
    Hold(ButtonType::baseRight);
    Steps(25);
    place({0, 5, -12});
    Steps(25);
    // Unmirrored, a second of baseRight gives +10. Had the way changed at the half, the two parts
    // would cancel to 0.
    EXPECT_NEAR(DeltaAngle(0.0f, BodyYaw()), -10.0f, 0.01f);  // mirrored throughout
    // The rig has to run a step with the button up, or it would take what follows as the same
    // press and keep the old way.
    Hold(ButtonType::baseRight, false);
    Steps(1);
    Hold(ButtonType::baseRight);
    Steps(50);
    // The new press is not mirrored, so its +10 brings the body back from -10 to 0.
    EXPECT_NEAR(DeltaAngle(0.0f, BodyYaw()), 0.0f, 0.01f);
}

}  // namespace
