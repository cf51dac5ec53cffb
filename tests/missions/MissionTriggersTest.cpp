// The mission triggers in a headless physics world: a kinematic probe moved by its transform
// enters and leaves each trigger's volume, and the test reads which objects are on, which
// animators run, and the drag of the active player vehicle, frame by frame.
#include <gtest/gtest.h>

#include "missions/AnimationEnable.h"
#include "missions/DropRock.h"
#include "missions/L2Trigger.h"
#include "missions/L4.h"
#include "missions/ManControl.h"
#include "missions/MissionsModule.h"
#include "missions/RockDropAnimation.h"
#include "missions/RockPick.h"
#include "platform/animation/Animator.h"
#include "platform/render/Camera.h"
#include "platform/vehicle/VehicleController.h"
#include "tests/platform/physics/PhysicsFixture.h"

using namespace Engine;

namespace Testing {
namespace {

// A kinematic sphere plays whoever enters a volume, and a separate vehicle is there only to have
// its drag read. The probe rests at x = -5, clear of the boxes that Trigger puts at the origin, so
// nothing overlaps until Enter moves it. Tests wire a trigger's fields by hand, call Enter or
// Leave, and then step the world with Seconds to get past the trigger's waits.
class MissionTest : public PhysicsTest {
protected:
    MissionTest() {
        // The test framework builds a new fixture for every test, so a plain call here would
        // register the module again each time; a function-local static runs its initialiser on the
        // first construction only.
        static const bool registered = [] {  // once per program, as the app does
            RegisterMissionsModule();
            return true;
        }();
        (void)registered;
        probe = Sphere("Probe", Vec3(-5, 0, 0), 0.25f);
        Body(probe, 1.0f, false)->SetKinematic(true);
        vehicleObject = Make("Vehicle");
        // Parked at z = 50, away from every trigger volume, so a change of its drag comes from a
        // trigger's action and not from the vehicle itself entering.
        vehicleObject->GetTransform().SetPosition(Vec3(0, 0, 50));
        vehicleBody = Body(vehicleObject, 1000.0f, false);
        vehicleObject->AddComponent<VehicleController>();
        Steps(1);
    }

    /// A trigger volume carrying mission component T, at the origin unless given a place.
    template <class T>
    T* Trigger(const std::string& name, const Vec3& at = Vec3(0)) {
        Object* o = Box(name, at, Vec3(2.0f));
        // Trigger mode makes the box report overlaps instead of pushing the probe out. The pointer
        // returned below is bare and goes stale once a trigger destroys its own object.
        o->GetComponent<Collider>()->SetTrigger(true);
        return o->AddComponent<T>();
    }
    /// A scene object in the given state.
    Ref<Object> Thing(const std::string& name, bool active) {
        Object* o = Make(name);
        o->SetActive(active);
        return o;
    }
    /// A switched-on object with a switched-off animator.
    Ref<Object> Animated(const std::string& name) {
        Object* o = Make(name);
        o->AddComponent<Animator>()->SetEnabled(false);
        return o;
    }
    // A destroyed or unset object counts as off, so a false result does not prove that the object
    // still exists.
    static bool On(const Ref<Object>& o) { return o.Get() && o->ActiveSelf(); }
    // Needs a living object with an animator, as Animated makes; neither is checked here.
    static bool Playing(const Ref<Object>& o) { return o->GetComponent<Animator>()->Enabled(); }
    // The jump needs one physics step to be noticed. By the time this returns the entry has been
    // handled, so tests check immediate effects right after it.
    void Enter(const Vec3& at = Vec3(0)) {
        probe->GetTransform().SetPosition(at);
        Steps(1);
    }
    void Leave() {
        probe->GetTransform().SetPosition(Vec3(-5, 0, 0));
        Steps(1);
    }
    /// Runs physics-step frames for about `seconds` of game time.
    void Seconds(float seconds) { Steps(static_cast<int>(seconds / kStep + 0.5f)); }
    // No trigger is handed this vehicle; triggers reach it as the world's active player vehicle,
    // which is why the fixture gives it a VehicleController.
    float Drag() const { return vehicleBody->drag; }

    Object* probe = nullptr;
    Object* vehicleObject = nullptr;
    Rigidbody* vehicleBody = nullptr;
};

// Every piece starts in the state opposite to the one expected after the entry, so a trigger that
// did nothing would fail on each check. The second pass shows that the trigger does not use itself
// up.
TEST_F(MissionTest, ManControlHandsOverOnEveryEntry) {
    auto* t = Trigger<ManControl>("HandOver");
    t->manControl = Thing("Man", true);
    t->TouchControlPanel = Thing("TouchPanel", true);
    t->UI = Thing("VehicleUI", false);
    t->Vehicle1 = Thing("Truck", false);
    t->Vehicle2 = Thing("ParkedTruck", true);
    Object* cameraObject = Make("VehicleCamera");
    auto* camera = cameraObject->AddComponent<Camera>();
    // Only the component is off while its object stays on, so the check below sees the camera
    // itself being enabled and not its object being switched on.
    camera->SetEnabled(false);
    t->VehicleCamera = cameraObject;
    t->Arrow = Thing("Arrow", true);
    t->NextArrow = Thing("NextArrow", false);

    for (int entry = 0; entry < 2; ++entry) {
        SCOPED_TRACE(entry);
        Enter();
        EXPECT_FALSE(On(t->manControl));
        EXPECT_FALSE(On(t->TouchControlPanel));
        EXPECT_TRUE(On(t->UI));
        EXPECT_TRUE(On(t->Vehicle1));
        EXPECT_FALSE(On(t->Vehicle2));
        EXPECT_TRUE(camera->Enabled());
        EXPECT_FALSE(On(t->Arrow));
        EXPECT_TRUE(On(t->NextArrow));
        // Put everything back; the next entry must make the same switches again.
        Leave();
        // The reset comes after Leave, when the probe is already outside, so the next Enter counts
        // as a new entry.
        t->manControl->SetActive(true);
        t->TouchControlPanel->SetActive(true);
        t->UI->SetActive(false);
        t->Vehicle2->SetActive(true);
        camera->SetEnabled(false);
        t->Arrow->SetActive(true);
        t->NextArrow->SetActive(false);
    }
}

TEST_F(MissionTest, L2TriggerBrakesAtOnceAndHandsOverTwoAndAHalfSecondsLater) {
    auto* t = Trigger<L2Trigger>("L2");
    // Local references outlive the trigger. It destroys its object at the hand-over, after which
    // its own fields can no longer be read through t.
    const Ref<Object> ui = Thing("TruckUI", true), panel = Thing("ArmPanel", false),
                      next = Thing("Excavator", false), driven = Thing("Truck", true),
                      truck = Thing("TruckProp", true), truckF = Thing("LoadingTruck", false),
                      arrow = Thing("Arrow", true), transition = Thing("Transition", false),
                      pick = Thing("RockPick", false);
    t->UI = ui;
    t->CraneControlPanel = panel;
    t->VehicleActivePlayer = next;
    t->VehicleInactivePlayer = driven;
    t->Truck = truck;
    t->TruckF = truckF;
    t->Arrow = arrow;
    t->TransitionPanel = transition;
    t->RockPickTrigger = pick;

    Enter();
    EXPECT_FLOAT_EQ(Drag(), 20.0f);
    EXPECT_FALSE(On(ui));
    // The driven vehicle goes off in the entry step, while its successor comes on only with the
    // hand-over; the transition panel is on just for the time between.
    EXPECT_FALSE(On(driven));
    EXPECT_FALSE(On(arrow));
    EXPECT_TRUE(On(transition));
    // Leaving and entering again during the wait starts no second hand-over.
    Leave();
    Enter();
    Seconds(2.3f);
    EXPECT_FALSE(On(truckF));
    EXPECT_TRUE(On(truck));
    EXPECT_NE(world->Find("L2"), nullptr);
    // The two waits add up to 2.6 s, so the checks before and after this line bracket the 2.5 s
    // delay from both sides.
    Seconds(0.3f);
    EXPECT_TRUE(On(truckF));
    EXPECT_FALSE(On(truck));
    EXPECT_TRUE(On(panel));
    EXPECT_TRUE(On(next));
    EXPECT_FALSE(On(transition));
    EXPECT_TRUE(On(pick));
    // Looked up by name because t points into the destroyed object by now.
    EXPECT_EQ(world->Find("L2"), nullptr);
}

TEST_F(MissionTest, RockPickRunsOneSecondAfterTheColliderLeaves) {
    auto* t = Trigger<RockPick>("Pick");
    t->PickAnimation = Animated("PileRock");
    t->Rock = Thing("BucketRock", false);
    t->NextTrigger = Thing("Drop", false);
    // The trigger is wired to switch off its own object. It is switched off and not destroyed, so
    // t can still be read in the last checks.
    t->pTrigger = &t->GetObject();

    Enter();
    // Two seconds inside is twice the delay, which shows that the clock starts on leaving and not
    // on entering.
    Seconds(2.0f);
    EXPECT_FALSE(Playing(t->PickAnimation));
    EXPECT_FALSE(On(t->Rock));
    Leave();
    Seconds(0.9f);
    EXPECT_FALSE(On(t->Rock));
    Seconds(0.2f);
    EXPECT_TRUE(Playing(t->PickAnimation));
    EXPECT_TRUE(On(t->Rock));
    EXPECT_TRUE(On(t->NextTrigger));
    EXPECT_FALSE(t->GetObject().ActiveSelf());
}

TEST_F(MissionTest, RockDropAnimationStillRunsItsLastStepsAfterDestroyingItself) {
    auto* t = Trigger<RockDropAnimation>("Drop");
    // The falling rock and the resting one share the name "BedRock", so a lookup by name could not
    // tell them apart; the references can.
    const Ref<Object> falling = Animated("BedRock"), dust = Animated("Dust"),
                      bedRock = Thing("BedRock", false), carried = Thing("CarriedRock", true),
                      next = Thing("Final", false);
    t->AnimationTrue = falling;
    t->Animationoff = dust;
    t->RockDrop = bedRock;
    t->LodRock = carried;
    t->NextTrigger = next;

    Enter();
    EXPECT_FLOAT_EQ(Drag(), 20.0f);
    EXPECT_TRUE(Playing(falling));
    EXPECT_FALSE(Playing(dust));
    Seconds(1.9f);
    EXPECT_TRUE(On(carried));
    // 1.9 s and then 2.1 s after the entry bracket a delay of two seconds. The dust animator,
    // still off right after the entry, must be running by the second reading.
    Seconds(0.2f);
    EXPECT_FALSE(On(carried));
    EXPECT_TRUE(On(bedRock));
    EXPECT_TRUE(On(next));
    EXPECT_TRUE(Playing(dust));
    // The brake of 20 set on entry is released here to 0.01, so the vehicle can roll again even
    // though the trigger is gone.
    EXPECT_FLOAT_EQ(Drag(), 0.01f);
    EXPECT_EQ(world->Find("Drop"), nullptr);
}

TEST_F(MissionTest, TriggerSwitchedOffDuringItsWaitDoesNoMore) {
    auto* t = Trigger<RockDropAnimation>("Drop");
    t->AnimationTrue = Animated("BucketRock");
    t->Animationoff = Animated("Bed");
    t->RockDrop = Thing("BedRock", false);
    t->LodRock = Thing("CarriedRock", true);
    t->NextTrigger = Thing("Final", false);

    // Kept to show at the end that the trigger was only switched off, since a destroyed trigger
    // would also leave the later steps undone.
    const Ref<Object> self = &t->GetObject();
    Enter();
    Seconds(1.0f);
    t->GetObject().SetActive(false);
    // Three seconds in all, well past the two-second wait, so the steps have been dropped and are
    // not merely late.
    Seconds(2.0f);
    EXPECT_TRUE(On(t->LodRock));
    EXPECT_FALSE(On(t->RockDrop));
    EXPECT_FALSE(On(t->NextTrigger));
    EXPECT_FALSE(Playing(t->Animationoff));
    // The entry's braking stays in force because releasing it belongs to the part after the wait,
    // which never ran.
    EXPECT_FLOAT_EQ(Drag(), 20.0f);
    EXPECT_TRUE(self.Get());
}

TEST_F(MissionTest, DropRockHidesTheRockAfterOneSecondAndShowsTheMarkerAfterTwo) {
    auto* t = Trigger<DropRock>("LastDrop");
    t->RockAnimation = Animated("Bed");
    t->Rock = Thing("BedRock", true);
    t->pTrigger = Thing("PickVolume", true);
    t->CompleteTrigger = Thing("Marker", false);
    t->AganePickTrigger = Thing("Pick", false);

    Enter();
    Seconds(0.9f);
    EXPECT_TRUE(On(t->Rock));
    Seconds(0.2f);
    EXPECT_FALSE(On(t->Rock));
    EXPECT_FALSE(On(t->pTrigger));
    EXPECT_TRUE(Playing(t->RockAnimation));
    EXPECT_TRUE(On(t->AganePickTrigger));
    EXPECT_FALSE(On(t->CompleteTrigger));
    // 0.9 + 0.2 + 0.8 = 1.9 s since the entry, and the next 0.2 s reaches 2.1 s, so the marker's
    // delay counts from the entry as two seconds in total.
    Seconds(0.8f);
    EXPECT_FALSE(On(t->CompleteTrigger));
    Seconds(0.2f);
    EXPECT_TRUE(On(t->CompleteTrigger));
}

// Both waits run on the trigger's own component: a trigger whose pTrigger is its own object
// switches itself off after one second, and the marker never shows. Levels wire pTrigger to
// another object for that reason.
TEST_F(MissionTest, DropRockHidingItselfStopsTheMarker) {
    auto* t = Trigger<DropRock>("LastDrop");
    t->RockAnimation = Animated("Bed");
    t->Rock = Thing("BedRock", true);
    t->pTrigger = &t->GetObject();
    t->CompleteTrigger = Thing("Marker", false);
    t->AganePickTrigger = Thing("Pick", false);

    Enter();
    Seconds(3.0f);
    // The hidden rock proves that the entry was noticed and the first wait ended, so the absent
    // marker is due to the trigger switching itself off.
    EXPECT_FALSE(On(t->Rock));
    EXPECT_FALSE(On(t->CompleteTrigger));
}

TEST_F(MissionTest, L4AndAnimationEnableActOnEveryEntry) {
    auto* hoist = Trigger<L4>("Hoist");
    hoist->palan1 = Thing("Palan", false);
    hoist->Rock = Thing("Rock", true);
    // Ten metres along Z keeps the volumes apart, so the probe in one cannot set off the other;
    // the animator check between the two entries relies on this.
    const Vec3 further(0, 0, 10);
    auto* start = Trigger<AnimationEnable>("Start", further);
    start->ObJect = Animated("Hook");

    for (int entry = 0; entry < 2; ++entry) {
        SCOPED_TRACE(entry);
        // Cleared before each entry. Otherwise the second pass would find the 1.0 left by the
        // first and pass even if nothing were written.
        vehicleBody->SetDrag(0.0f);
        Enter();
        EXPECT_FLOAT_EQ(Drag(), 1.0f);
        EXPECT_TRUE(On(hoist->palan1));
        EXPECT_FALSE(On(hoist->Rock));
        EXPECT_FALSE(Playing(start->ObJect));
        Leave();
        Enter(further);
        EXPECT_TRUE(Playing(start->ObJect));
        Leave();
        hoist->palan1->SetActive(false);
        hoist->Rock->SetActive(true);
        start->ObJect->GetComponent<Animator>()->SetEnabled(false);
    }
}

TEST_F(MissionTest, MissingPiecesAreLoggedAndSkipped) {
    auto* t = Trigger<AnimationEnable>("Start");
    t->ObJect = Thing("NoAnimator", true);
    // With the only vehicle switched off there is no active player vehicle, which is the missing
    // piece for L4. Both triggers stand at the origin, so a single Enter sets off both.
    vehicleObject->SetActive(false);
    auto* hoist = Trigger<L4>("Hoist");
    hoist->palan1 = Thing("Palan", false);
    hoist->Rock = Thing("Rock", true);
    Enter();
    EXPECT_TRUE(log.ContainsError("AnimationEnable: \"NoAnimator\" has no animator component"));
    EXPECT_TRUE(log.Contains("L4: no active player vehicle to set the drag of"));
    // The missing vehicle costs only the drag step; the object switches of the same entry are
    // still made.
    EXPECT_TRUE(On(hoist->palan1));
}

}  // namespace
}  // namespace Testing
