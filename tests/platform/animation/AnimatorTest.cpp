// The Animator's state machine, blending, curves, events and enable switch, driven through
// the frame loop by the AnimationSystem.
#include <gtest/gtest.h>

#include <functional>

#include "AnimTestSupport.h"
#include "platform/animation/AnimationSystem.h"
#include "platform/core/Object.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;
using AnimTest::EventRecorder;

namespace {

// These hashes must be made from the same spelling as the names in kController and the clips.
const int32_t kMove = Animator::StringToHash("Move");
const int32_t kGrounded = Animator::StringToHash("Grounded");
const int32_t kJump = Animator::StringToHash("Jump");
const int32_t kMode = Animator::StringToHash("Mode");
// Not a parameter in kController: the name comes from the curve in the walk clip.
const int32_t kFoot = Animator::StringToHash("LeftFootCurve");

// Each clip holds the arm at a place of its own, so the arm's position tells the blend: x is 0 for
// Idle, 1 for Walk and 2 for Run, and y is 1 for Jump. C, R, L, F and B sit at the centre and the
// four sides of the x-z plane.
void PutClips() {
    AnimTest::PutClip("t/Idle.json", R"({"length": 1, "loop": true,
        "tracks": [{"path": "Arm", "position": [[0, 0,0,0]]}],
        "events": [{"time": 0.5, "op": "Step"}]})");
    AnimTest::PutClip("t/Walk.json", R"({"length": 1, "loop": true,
        "tracks": [{"path": "Arm", "position": [[0, 1,0,0]]}],
        "curves": [{"name": "LeftFootCurve", "keys": [[0, 0.2], [1, 0.2]]}]})");
    AnimTest::PutClip("t/Run.json", R"({"length": 2, "loop": true,
        "tracks": [{"path": "Arm", "position": [[0, 2,0,0]]}]})");
    // Does not loop, and has one event at its very start and one at its very end.
    AnimTest::PutClip("t/Jump.json", R"({"length": 0.5,
        "tracks": [{"path": "Arm", "position": [[0, 0,1,0]]}, {"path": "Arm/Hand", "rotation": [[0, 0,0,0], [0.5, 0,90,0]]}],
        "events": [{"time": 0, "op": "Count", "arg": 1}, {"time": 0.5, "op": "Count", "arg": 2}]})");
    AnimTest::PutClip("t/C.json",
                      R"({"length": 1, "tracks": [{"path": "Arm", "position": [[0, 0,0,0]]}]})");
    AnimTest::PutClip("t/R.json",
                      R"({"length": 1, "tracks": [{"path": "Arm", "position": [[0, 1,0,0]]}]})");
    AnimTest::PutClip("t/L.json",
                      R"({"length": 1, "tracks": [{"path": "Arm", "position": [[0, -1,0,0]]}]})");
    AnimTest::PutClip("t/F.json",
                      R"({"length": 1, "tracks": [{"path": "Arm", "position": [[0, 0,0,1]]}]})");
    AnimTest::PutClip("t/B.json",
                      R"({"length": 1, "tracks": [{"path": "Arm", "position": [[0, 0,0,-1]]}]})");
}

// Grounded blends three clips by Move and is left by the Jump trigger or by clearing the Grounded
// flag. Jump returns by itself at the end of its clip. Special is entered from any state when Mode
// is 2. No transition leads to Plane, so tests reach it with Play.
const char* kController = R"({
  "parameters": [
    {"name": "Move", "type": "float"}, {"name": "Grounded", "type": "bool", "default": true},
    {"name": "Jump", "type": "trigger"}, {"name": "Mode", "type": "int"},
    {"name": "X", "type": "float"}, {"name": "Y", "type": "float"}],
  "layers": [{
    "name": "Base", "defaultState": "Grounded",
    "states": [
      {"name": "Grounded", "motion": {"blend1d": "Move", "children": [
          {"threshold": 0, "motion": "t/Idle.json"}, {"threshold": 1, "motion": "t/Walk.json"},
          {"threshold": 2, "motion": "t/Run.json"}]},
       "transitions": [
          {"to": "Jump", "conditions": [{"parameter": "Jump", "mode": "if"}], "duration": 0},
          {"to": "Air", "conditions": [{"parameter": "Grounded", "mode": "ifNot"}], "duration": 0.2}]},
      {"name": "Jump", "motion": "t/Jump.json", "transitions": [{"to": "Grounded", "exitTime": 1, "duration": 0}]},
      {"name": "Air", "motion": "t/Walk.json",
       "transitions": [{"to": "Grounded", "conditions": [{"parameter": "Grounded", "mode": "if"}], "duration": 0}]},
      {"name": "Special", "motion": "t/Run.json"},
      {"name": "Plane", "motion": {"blend2d": ["X", "Y"], "children": [
          {"position": [0, 0], "motion": "t/C.json"}, {"position": [1, 0], "motion": "t/R.json"},
          {"position": [-1, 0], "motion": "t/L.json"}, {"position": [0, 1], "motion": "t/F.json"},
          {"position": [0, -1], "motion": "t/B.json"}]}}],
    "anyState": [{"to": "Special", "conditions": [{"parameter": "Mode", "mode": "equals", "threshold": 2}], "duration": 0}]
  }]
})";

class AnimatorTest : public Testing::EngineTest {
protected:
    // The clips are put in the registry before the controller text that names their paths is
    // parsed. The object names Arm and Hand must match the track paths "Arm" and "Arm/Hand", which
    // are relative to the rig.
    void SetUp() override {
        PutClips();
        world->AddSubsystem(std::make_unique<AnimationSystem>());
        rig = Make("Rig");
        arm = Make("Arm", rig);
        hand = Make("Hand", arm);
        // The recorder sits on the animator's own object, where events look for their operations.
        recorder = rig->AddComponent<EventRecorder>();
        animator = rig->AddComponent<Animator>();
        animator->controller = AnimTest::MakeController(kController);
    }
    // Tries each state name of kController against layer 0. During a cross-fade this gives the
    // state being left; "?" means that none matched, as with a controller of the test's own.
    std::string State() const {
        const auto info = animator->GetCurrentAnimatorStateInfo(0);
        for (const char* n : {"Grounded", "Jump", "Air", "Special", "Plane"})
            if (info.IsName(n)) return n;
        return "?";
    }
    Vec3 ArmPos() const { return arm->GetTransform().LocalPosition(); }

    Object* rig = nullptr;
    Object* arm = nullptr;
    Object* hand = nullptr;
    EventRecorder* recorder = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, TransitionsAndTriggersTable) {
    struct Case {
        const char* what;
        std::function<void(Animator&)> act;
        int frames;
        const char* state;
        bool inTransition;
    };
    // Frames are 1/60 s. The jump lasts 0.5 s, so 40 frames (0.67 s) see it end. The cross-fade
    // lasts 0.2 s, so 3 frames (0.05 s) are inside it and 14 (0.23 s) are past it.
    const Case cases[] = {
        {"nothing set stays in the default state", [](Animator&) {}, 10, "Grounded", false},
        {"a trigger fires its transition", [](Animator& a) { a.SetTrigger(kJump); }, 1, "Jump",
         false},
        {"a non-looping state leaves at exit time 1", [](Animator& a) { a.SetTrigger(kJump); }, 40,
         "Grounded", false},
        {"a cross-fade keeps the source current", [](Animator& a) { a.SetBool(kGrounded, false); },
         3, "Grounded", true},
        {"the cross-fade completes after its duration",
         [](Animator& a) { a.SetBool(kGrounded, false); }, 14, "Air", false},
        {"an any-state transition on an int", [](Animator& a) { a.SetInteger(kMode, 2); }, 1,
         "Special", false},
        {"a float below a condition changes nothing", [](Animator& a) { a.SetFloat(kMove, 2); }, 5,
         "Grounded", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the parameters and the state back to their defaults, so that a case does not
        // inherit Mode or a cleared Grounded from the one before.
        animator->Rebind();
        Frames(1);
        c.act(*animator);
        Frames(c.frames);
        EXPECT_EQ(State(), c.state);
        EXPECT_EQ(animator->IsInTransition(0), c.inTransition);
    }
}

TEST_F(AnimatorTest, CrossFadeBlendsTheTwoStates) {
    Frames(1);
    animator->SetBool(kGrounded, false);  // to "Air" (the walk pose, x = 1) over 0.2 s
    Frames(1, 0.1f);                      // the fade starts
    Frames(1, 0.1f);                      // half way
    EXPECT_TRUE(animator->IsInTransition(0));
    // Half of Idle at x = 0 and half of Walk at x = 1.
    EXPECT_NEAR(ArmPos().x, 0.5f, 1e-4f);
    EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).IsName("Air"));
}

TEST_F(AnimatorTest, UpperLayerOverridesInsideItsMaskByItsWeight) {
    AnimTest::PutClip("t/Wave.json", R"({"length": 1, "loop": true, "tracks": [
        {"path": "Arm", "position": [[0, 9,9,9]]}, {"path": "Arm/Hand", "rotation": [[0, 0,90,0]]}]})");
    // The wave clip also moves the arm to (9, 9, 9); that track lies outside the mask, so any
    // trace of it in the arm's position means the mask leaks.
    animator->controller = AnimTest::MakeController(R"({"layers": [
        {"name": "Base", "states": [{"name": "S", "motion": "t/Walk.json"}]},
        {"name": "Upper", "weight": 0.5, "mask": ["Arm/Hand"], "states": [{"name": "W", "motion": "t/Wave.json"}]}]})");
    Frames(1);
    EXPECT_NEAR(ArmPos().x, 1.0f, 1e-5f);  // outside the mask: the base layer alone
    // A weight of 0.5 takes the hand half way from no rotation to 90 degrees.
    EXPECT_NEAR(Angle(hand->GetTransform().LocalRotation(), Euler(0, 45, 0)), 0.0f, 0.05f);
    // The index is the layer, and the full state name starts with the layer's name.
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(1).IsName("Upper.W"));
    animator->SetLayerWeight(1, 1.0f);
    Frames(1);
    EXPECT_NEAR(Angle(hand->GetTransform().LocalRotation(), Euler(0, 90, 0)), 0.0f, 0.05f);
    animator->SetLayerWeight(1, 0.0f);
    Frames(1);
    // With no weight the hand goes back to its rest rotation and does not keep the last one
    // blended.
    EXPECT_NEAR(Angle(hand->GetTransform().LocalRotation(), Identity()), 0.0f, 0.05f);
}

TEST_F(AnimatorTest, TriggersAreConsumedOnlyByTheTransitionThatTestsThem) {
    Frames(1);
    animator->SetTrigger(kJump);
    Frames(1);
    EXPECT_EQ(State(), "Jump");
    // A trigger is read like a bool: true while it waits, false once a transition has used it.
    EXPECT_FALSE(animator->GetBool(kJump));

    // In the air nothing tests the trigger: it stays set until back on the ground.
    animator->Play("Air");
    // Without this the flag's default of true would take Air straight back to Grounded.
    animator->SetBool(kGrounded, false);
    animator->SetTrigger(kJump);
    Frames(5);
    EXPECT_EQ(State(), "Air");
    EXPECT_TRUE(animator->GetBool(kJump));
    animator->SetBool(kGrounded, true);
    // Two steps: one leads from Air to Grounded, and the next lets the waiting trigger start the
    // jump.
    Frames(2);
    EXPECT_EQ(State(), "Jump");
    EXPECT_FALSE(animator->GetBool(kJump));
}

TEST_F(AnimatorTest, AnyStateTransitionDoesNotRestartItsOwnTarget) {
    // Mode stays at 2, so the any-state condition holds in each later frame as well. A restart
    // each time would keep the normalised time near 0.
    animator->SetInteger(kMode, 2);
    // One frame takes the transition and 30 more play 0.5 s.
    Frames(31);
    EXPECT_EQ(State(), "Special");
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f,
                0.01f);  // 0.5 s of 2 s
}

TEST_F(AnimatorTest, OneDimensionalBlendWeightsAndCurves) {
    struct Case {
        float move;
        float armX;
        float footCurve;
    };
    // At 1.5 Walk and Run share equally: x is 0.5 * 1 + 0.5 * 2 = 1.5, and the curve, which Walk
    // alone has, is 0.5 * 0.2 = 0.1. The values 7 and -3 lie outside the thresholds 0 to 2 and
    // give the nearest end.
    for (const Case c : {Case{0, 0, 0}, Case{0.5f, 0.5f, 0.1f}, Case{1, 1, 0.2f},
                         Case{1.5f, 1.5f, 0.1f}, Case{2, 2, 0}, Case{7, 2, 0}, Case{-3, 0, 0}}) {
        SCOPED_TRACE(c.move);
        animator->SetFloat(kMove, c.move);
        Frames(1);
        EXPECT_NEAR(ArmPos().x, c.armX, 1e-5f);
        EXPECT_NEAR(animator->GetFloat(kFoot), c.footCurve, 1e-5f);
    }
    // A name that comes only from a clip's curve still answers as a parameter.
    EXPECT_TRUE(animator->HasParameter(kFoot));
}

TEST_F(AnimatorTest, TwoDimensionalBlendWeights) {
    const int32_t x = Animator::StringToHash("X"), y = Animator::StringToHash("Y");
    // No transition leads here, so the state has to be played by name.
    animator->Play("Plane");
    struct Case {
        Vec2 p;
        Vec3 arm;
    };
    // Blend Y appears as the arm's z, because the clips for the Y directions move the arm along z.
    for (const Case c :
         {Case{{0, 0}, {0, 0, 0}}, Case{{1, 0}, {1, 0, 0}}, Case{{0, -1}, {0, 0, -1}},
          Case{{0.5f, 0}, {0.5f, 0, 0}}, Case{{-0.5f, 0}, {-0.5f, 0, 0}}}) {
        animator->SetFloat(x, c.p.x);
        animator->SetFloat(y, c.p.y);
        Frames(1);
        EXPECT_NEAR(Distance(ArmPos(), c.arm), 0.0f, 1e-5f) << c.p.x << "," << c.p.y;
    }
    // A diagonal mixes the two neighbouring directions equally, the centre taking a share.
    animator->SetFloat(x, 0.5f);
    animator->SetFloat(y, 0.5f);
    Frames(1);
    EXPECT_NEAR(ArmPos().x, ArmPos().z, 1e-5f);
    EXPECT_GT(ArmPos().x, 0.1f);
    // Right and forward each add their weight to one axis. Without a share for the centre both
    // would weigh 0.5, so a value below that shows the centre's part.
    EXPECT_LT(ArmPos().x, 0.5f);
}

TEST_F(AnimatorTest, NormalisedTimeAndNameTest) {
    Frames(15);  // 0.25 s of the 1 s idle loop
    auto info = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Grounded"));
    // Both the short name and the one with the layer in front match; the layer's name alone,
    // tested below, does not.
    EXPECT_TRUE(info.IsName("Base.Grounded"));
    EXPECT_FALSE(info.IsName("Jump"));
    EXPECT_FALSE(info.IsName("Base"));
    EXPECT_NEAR(info.normalizedTime, 0.25f, 0.01f);
    EXPECT_TRUE(info.loop);

    animator->SetFloat(kMove, 2);  // the 2 s run: normalised time advances at half the rate
    Frames(60);
    info = animator->GetCurrentAnimatorStateInfo(0);
    // One second of a clip of two seconds adds 0.5 to the 0.25 reached before.
    EXPECT_NEAR(info.normalizedTime, 0.75f, 0.01f);
    EXPECT_NEAR(info.length, 2.0f, 1e-5f);
    // With no transition running there is no next state, and its hash is 0.
    EXPECT_EQ(animator->GetNextAnimatorStateInfo(0).nameHash, 0);
}

TEST_F(AnimatorTest, ResetToTheInitialState) {
    animator->SetFloat(kMove, 1.5f);
    animator->SetBool(kGrounded, false);
    animator->SetTrigger(kJump);
    Frames(30);
    // Starts layer 0 half way through the jump, so the reset has both a foreign state and a time
    // other than 0 to undo.
    animator->Play("Jump", 0, 0.5f);
    Frames(1);
    animator->Rebind();
    // Read without a frame in between: Rebind has done its work when it returns.
    EXPECT_EQ(State(), "Grounded");
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
    EXPECT_FLOAT_EQ(animator->GetFloat(kMove), 0.0f);
    // The default from the controller is true, so a reset that merely cleared the flags would fail
    // here.
    EXPECT_TRUE(animator->GetBool(kGrounded));
    EXPECT_FALSE(animator->GetBool(kJump));
    EXPECT_EQ(ArmPos(), Vec3(0));  // the rest pose

    // Reset, then play a state from the start: the weapon's shot sequence.
    animator->Play("Jump");
    // Dropped here so that the count below sees just the events of the replayed jump.
    recorder->calls.clear();
    Frames(1);
    EXPECT_EQ(State(), "Jump");
    // The event at time 0 fires in the first frame after Play.
    EXPECT_EQ(recorder->CountOf("Count 1"), 1u);
}

TEST_F(AnimatorTest, EventsFireOncePerCrossing) {
    Frames(180);  // 3 s of a 1 s loop with its event at 0.5 s
    // The crossings are at 0.5, 1.5 and 2.5 s.
    EXPECT_EQ(recorder->CountOf("Step"), 3u);
    EXPECT_EQ(log.ErrorCount(), 0u);
}

TEST_F(AnimatorTest, EventsFireAcrossASkippedFrame) {
    Frames(1, 0.3f);
    EXPECT_EQ(recorder->CountOf("Step"), 0u);
    Frames(1, 0.3f);  // 0.3 -> 0.6 jumps over 0.5
    EXPECT_EQ(recorder->CountOf("Step"), 1u);
    // One very long step crosses 1.5 and 2.5: two calls, not one.
    animator->Evaluate(2.2f);
    // The clock runs from 0.6 s to 2.8 s in one call, which adds two calls to the one already
    // counted.
    EXPECT_EQ(recorder->CountOf("Step"), 3u);
}

TEST_F(AnimatorTest, EventsOfANonLoopingClipFireAtStartAndEndOnce) {
    animator->Play("Jump");
    Frames(1);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"Count 1"}));
    animator->Evaluate(0.49f);  // lands exactly on the end event
    // The jump returns to Grounded at its end; these frames show that the end event is not raised
    // again on the way out.
    Frames(10);
    EXPECT_EQ(recorder->CountOf("Count 2"), 1u);
    EXPECT_EQ(recorder->CountOf("Count 1"), 1u);
}

TEST_F(AnimatorTest, EventsNeverFireWhileTheAnimatorIsOff) {
    // 20 frames are 0.33 s, so the animator is switched off before the event at 0.5 s.
    Frames(20);
    animator->SetEnabled(false);
    // Two seconds, in which a running loop would have passed its event twice.
    Frames(120);
    animator->Evaluate(1.0f);  // an explicit evaluation is refused too
    EXPECT_EQ(recorder->CountOf("Step"), 0u);

    // Switching on plays the default state from the start.
    animator->Play("Special");
    animator->SetEnabled(true);
    // The state played while the animator was off is forgotten, and so is the time reached before
    // it was switched off.
    EXPECT_EQ(State(), "Grounded");
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
    // 29 frames end at 0.48 s and two more at 0.52 s, one on each side of the event.
    Frames(29);
    EXPECT_EQ(recorder->CountOf("Step"), 0u);
    Frames(2);
    EXPECT_EQ(recorder->CountOf("Step"), 1u);
}

TEST_F(AnimatorTest, AnEventThatSwitchesTheAnimatorOffStopsTheRest) {
    AnimTest::PutClip("t/Stop.json", R"({"length": 1, "loop": true, "events": [
        {"time": 0.2, "op": "StopAnimator"}, {"time": 0.2, "op": "Step"}, {"time": 0.3, "op": "Step"}]})");
    animator->controller = AnimTest::MakeController(R"({"layers": [{"name": "Base", "states": [
        {"name": "S", "motion": "t/Stop.json"}]}]})");
    // The single step passes all three events. The first switches the animator off, so neither the
    // Step at the same time nor the later one may be called.
    animator->Evaluate(0.5f);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"StopAnimator"}));
}

TEST_F(AnimatorTest, EventsCallEveryComponentWithTheOperationAndSkipOthers) {
    auto* second = rig->AddComponent<EventRecorder>();
    rig->AddComponent<AnimTest::IKProbe>();  // has no "Step": skipped silently
    // 31 frames are 0.52 s, just past the idle clip's event at 0.5 s.
    Frames(31);
    EXPECT_EQ(recorder->CountOf("Step"), 1u);
    EXPECT_EQ(second->CountOf("Step"), 1u);
    EXPECT_EQ(log.ErrorCount(), 0u);
}

TEST_F(AnimatorTest, UnknownStateIsAnErrorAndChangesNothing) {
    Frames(1);
    animator->Play("Nowhere");
    EXPECT_TRUE(log.ContainsError("no state \"Nowhere\""));
    // A failed Play leaves the running state as it was, besides logging the name that was not
    // found.
    EXPECT_EQ(State(), "Grounded");
}

TEST_F(AnimatorTest, RootMotionMovesTheObjectByTheRootTrack) {
    // The empty path means the animator's own object. The track carries it 2 units along z in one
    // second and then jumps back to 0 when the loop wraps.
    AnimTest::PutClip("t/Stride.json", R"({"length": 1, "loop": true,
        "tracks": [{"path": "", "position": [[0, 0,0,0], [1, 0,0,2]]}]})");
    animator->controller = AnimTest::MakeController(R"({"layers": [{"name": "Base", "states": [
        {"name": "S", "motion": "t/Stride.json"}]}]})");
    rig->GetTransform().SetRotation(Euler(0, 90, 0));  // facing +X
    animator->applyRootMotion = true;
    Frames(90);  // 1.5 s across the loop seam: 3 m along the object's forward axis
    // 1.5 s at 2 units a second make 3, turned from the object's z to the world's +X. If the wrap
    // were taken as movement, the object would be pulled back by 2.
    EXPECT_NEAR(Distance(rig->GetTransform().Position(), Vec3(3, 0, 0)), 0.0f, 1e-3f);

    // Without root motion the track places the object itself.
    animator->applyRootMotion = false;
    // 15 more frames bring the clock to 1.75 s, which is 0.75 s into the second loop.
    Frames(15);
    EXPECT_NEAR(rig->GetTransform().LocalPosition().z, 1.5f, 0.05f);  // the track at 0.75 s
}

}  // namespace
