// Contact event sequences: trigger and collision enter once, stay every step, exit once;
// enters when a trigger is switched on over a body, exits when a body's object is switched
// off, and callbacks that destroy or switch objects.
#include <gtest/gtest.h>

#include "tests/platform/physics/PhysicsFixture.h"

using namespace Engine;

namespace Testing {
namespace {

// A trigger volume at the origin and a kinematic probe that the test moves by its transform.
class TriggerTest : public PhysicsTest {
protected:
    TriggerTest() {
        volume = Box("Volume", Vec3(0), Vec3(2.0f));
        volume->GetComponent<Collider>()->SetTrigger(true);
        Record(volume);
        probe = Sphere("Probe", Vec3(-5, 0, 0), 0.25f);
        probeBody = Body(probe, 1.0f, false);
        probeBody->SetKinematic(true);
        Record(probe);
    }
    void MoveProbe(float x) { probe->GetTransform().SetPosition(Vec3(x, 0, 0)); }

    Object *volume, *probe;
    Rigidbody* probeBody;
};

TEST_F(TriggerTest, EnterOnceStayEveryStepExitOnce) {
    Steps(2);
    EXPECT_TRUE(events.empty());
    MoveProbe(0.0f);
    Steps(1);
    EXPECT_EQ(events, (std::vector<std::string>{"Volume>Trigger:Enter:Probe",
                                                "Probe>Trigger:Enter:Volume"}));
    events.clear();
    Steps(3);
    EXPECT_EQ(Count("Volume>Trigger:Stay:Probe"), 3u);
    EXPECT_EQ(Count("Probe>Trigger:Stay:Volume"), 3u);
    EXPECT_EQ(events.size(), 6u);
    events.clear();
    MoveProbe(5.0f);
    Steps(3);
    EXPECT_EQ(events,
              (std::vector<std::string>{"Volume>Trigger:Exit:Probe", "Probe>Trigger:Exit:Volume"}));
}

// A kinematic body that meets only triggers still enters the trigger, passes through a
// dynamic body without a contact or a push, and is found by rays; turned dynamic, it collides.
TEST_F(TriggerTest, AKinematicBodyMeetingOnlyTriggersPassesThroughBodies) {
    probeBody->SetKinematicMeetsOnlyTriggers(true);
    Object* crate = Box("Crate", Vec3(5, 0, 0));
    Body(crate, 1.0f, false);
    Record(crate);
    MoveProbe(0.0f);
    Steps(1);
    EXPECT_EQ(Count("Probe>Trigger:Enter:Volume"), 1u);
    RayHit hit;
    ASSERT_TRUE(physics->Raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), hit, 10.0f));
    EXPECT_EQ(hit.collider->GetObject().Name(), "Probe");
    events.clear();
    for (float x : {4.0f, 4.5f, 5.0f, 5.5f, 6.0f, 5.0f}) {
        MoveProbe(x);
        Steps(1);
    }
    EXPECT_EQ(Count("Crate>Collision:Enter:Probe"), 0u);
    EXPECT_EQ(crate->GetTransform().Position(), Vec3(5, 0, 0));
    // Dynamic, it meets the crate it stands in.
    probeBody->SetKinematic(false);
    Steps(2);
    EXPECT_EQ(Count("Crate>Collision:Enter:Probe"), 1u);
}

TEST_F(TriggerTest, SwitchingTheTriggerOnOverABodyEnters) {
    volume->SetActive(false);
    MoveProbe(0.0f);
    Steps(2);
    EXPECT_TRUE(events.empty());
    volume->SetActive(true);
    Steps(1);
    EXPECT_EQ(Count("Volume>Trigger:Enter:Probe"), 1u);
    EXPECT_EQ(Count("Probe>Trigger:Enter:Volume"), 1u);
}

TEST_F(TriggerTest, SwitchingTheBodyOffExitsAndNothingReachesIt) {
    MoveProbe(0.0f);
    Steps(2);
    events.clear();
    probe->SetActive(false);
    Steps(2);
    // The volume hears the exit; the switched-off object hears nothing.
    EXPECT_EQ(events, (std::vector<std::string>{"Volume>Trigger:Exit:Probe"}));
    events.clear();
    probe->SetActive(true);
    Steps(1);
    EXPECT_EQ(Count("Volume>Trigger:Enter:Probe"), 1u);
}

TEST_F(TriggerTest, StaticTriggerMeetsOnlyBodies) {
    // A static collider inside a static trigger reports nothing.
    Box("Scenery", Vec3(0.5f, 0, 0), Vec3(0.5f));
    Steps(2);
    EXPECT_TRUE(events.empty());
}

TEST_F(TriggerTest, DestroyingInsideACallbackIsSafe) {
    Object* other = Sphere("Second", Vec3(0, 0, 0), 0.25f);
    Body(other, 1.0f, false)->SetKinematic(true);
    Record(other);
    // The volume destroys whatever enters it, and switches itself off on the second enter.
    int enters = 0;
    volume->GetComponent<ContactRecorder>()->onEvent = [&](ContactRecorder& self,
                                                           const std::string& line) {
        if (line.find(":Enter:") == std::string::npos) return;
        ++enters;
        self.GetWorld().Destroy(line.ends_with("Probe") ? probe : other);
        if (enters == 2) self.GetObject().SetActive(false);
    };
    MoveProbe(0.0f);
    Steps(1);
    // Both enter the volume; neither destroyed object hears its own enter.
    EXPECT_EQ(enters, 2);
    EXPECT_EQ(events.size(), 2u);
    for (const auto& e : events) EXPECT_TRUE(e.starts_with("Volume>Trigger:Enter:")) << e;
    events.clear();
    Steps(3);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(world->Find("Probe"), nullptr);
    EXPECT_EQ(world->Find("Second"), nullptr);
    EXPECT_FALSE(volume->ActiveSelf());
}

TEST_F(PhysicsTest, CollisionEnterStayExitWithContactPoints) {
    Object* ground = Box("Ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
    Record(ground);
    Object* crate = Box("Crate", Vec3(0, 2, 0));
    Rigidbody* rb = Body(crate, 2.0f);
    auto* rec = Record(crate);
    for (int i = 0; i < 100 && Count("Crate>Collision:Enter:Ground") == 0; ++i) Steps(1);
    ASSERT_EQ(Count("Crate>Collision:Enter:Ground"), 1u);
    EXPECT_EQ(Count("Ground>Collision:Enter:Crate"), 1u);
    ASSERT_GT(rec->last.contactCount, 0);
    EXPECT_EQ(rec->last.collider, ground->GetComponent<Collider>());
    EXPECT_EQ(rec->last.rigidbody, nullptr);
    EXPECT_EQ(rec->last.thisCollider, crate->GetComponent<Collider>());
    EXPECT_NEAR(rec->last.contacts[0].normal.y, 1.0f, 1e-3f);  // from the ground toward the crate
    EXPECT_NEAR(rec->last.contacts[0].point.y, 0.0f, 0.15f);
    EXPECT_GT(rec->last.impulse, 0.0f);
    EXPECT_GT(rec->last.relativeVelocity.y, 3.0f);  // the ground meets the falling crate
    events.clear();
    Steps(5);
    EXPECT_EQ(Count("Crate>Collision:Stay:Ground"), 5u);
    EXPECT_EQ(Count("Ground>Collision:Stay:Crate"), 5u);
    events.clear();
    rb->SetVelocity(Vec3(0, 10, 0));
    Steps(10);
    EXPECT_EQ(Count("Crate>Collision:Exit:Ground"), 1u);
    EXPECT_EQ(Count("Ground>Collision:Exit:Crate"), 1u);
    EXPECT_EQ(Count("Crate>Collision:Enter:Ground"), 0u);
}

TEST_F(PhysicsTest, ChildCollidersReportToTheBodyObjectToo) {
    Object* ground = Box("Ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
    (void)ground;
    Object* cart = Make("Cart");
    cart->GetTransform().SetPosition(Vec3(0, 2, 0));
    Body(cart);
    Record(cart);
    Object* wheel = Sphere("Wheel", Vec3(0, 1.6f, 0), 0.4f);
    wheel->GetTransform().SetParent(&cart->GetTransform());
    Object* sensor = Box("Sensor", Vec3(0, 2, 0), Vec3(3.0f), cart);
    sensor->GetComponent<Collider>()->SetTrigger(true);
    Record(wheel);
    for (int i = 0; i < 100 && Count("Wheel>Collision:Enter:Ground") == 0; ++i) Steps(1);
    EXPECT_EQ(Count("Wheel>Collision:Enter:Ground"), 1u);
    EXPECT_EQ(Count("Cart>Collision:Enter:Ground"), 1u);
    // The trigger rides on the cart: it meets the ground, never its own body.
    EXPECT_EQ(Count("Cart>Trigger:Enter:Ground"), 1u);
    EXPECT_EQ(Count("Cart>Trigger:Enter:Wheel"), 0u);
    EXPECT_EQ(wheel->GetComponent<Collider>()->AttachedRigidbody(),
              cart->GetComponent<Rigidbody>());
    Steps(50);
    EXPECT_NEAR(cart->GetTransform().Position().y, 0.8f, 0.05f);  // rests on its wheel
}

TEST_F(PhysicsTest, NoEventsWithoutListenersOrWhenIgnored) {
    Box("Ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
    Object* a = Box("A", Vec3(0, 1, 0));
    Body(a);
    Steps(60);
    EXPECT_TRUE(events.empty());
    Object* b = Box("B", Vec3(3, 1, 0));
    Body(b);
    Record(b);
    physics->IgnoreCollision(*b->GetComponent<Collider>(),
                             *world->Find("Ground")->GetComponent<Collider>());
    Steps(60);
    EXPECT_TRUE(events.empty());
    EXPECT_LT(b->GetTransform().Position().y, -1.0f);  // fell through
    EXPECT_NEAR(a->GetTransform().Position().y, 0.5f, 0.05f);
}

// Handle slots are reused: what was set for a destroyed collider must not reach the next
// collider that takes its slot.
TEST_F(PhysicsTest, IgnoredPairsAndContactsDoNotPassToALaterCollider) {
    Collider* ground = Box("Ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20))->GetComponent<Collider>();
    Object* old = Box("Old", Vec3(0, 1, 0));
    Body(old);
    Record(old);
    physics->IgnoreCollision(*old->GetComponent<Collider>(), *ground);
    Steps(5);
    world->Destroy(old);
    Steps(1);
    for (int i = 0; i < 3; ++i) {
        Object* crate = Box("Crate" + std::to_string(i), Vec3(3.0f * i, 0.6f, 0));
        Body(crate);
        Record(crate);
        EXPECT_FALSE(physics->IsIgnored(*crate->GetComponent<Collider>(), *ground)) << i;
    }
    Steps(60);
    for (int i = 0; i < 3; ++i) {
        Object* crate = world->Find("Crate" + std::to_string(i));
        EXPECT_NEAR(crate->GetTransform().Position().y, 0.5f, 0.05f) << i;
        EXPECT_EQ(Count("Crate" + std::to_string(i) + ">Collision:Enter:Ground"), 1u) << i;
    }
}

}  // namespace
}  // namespace Testing

namespace Testing {
namespace {

// A resting crate whose collider becomes a trigger: the collision ends, a trigger contact
// begins, and the crate sinks through the ground it no longer stands on.
TEST_F(PhysicsTest, BecomingATriggerWhileTouchingSwitchesTheKindOfContact) {
    Box("Ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
    Object* crate = Box("Crate", Vec3(0, 0.5f, 0));
    Body(crate);
    Record(crate);
    Steps(5);
    ASSERT_EQ(Count("Crate>Collision:Enter:Ground"), 1u);
    events.clear();
    crate->GetComponent<Collider>()->SetTrigger(true);
    Steps(1);
    EXPECT_EQ(events, (std::vector<std::string>{"Crate>Collision:Exit:Ground",
                                                "Crate>Trigger:Enter:Ground"}));
    Steps(30);
    EXPECT_LT(crate->GetTransform().Position().y, 0.0f);
}

}  // namespace
}  // namespace Testing

namespace Testing {
namespace {
// A body leaving two triggers that overlap each other leaves both in the same step.
TEST_F(TriggerTest, LeavingTwoOverlappingTriggersExitsBoth) {
    Object* second = Box("Second", Vec3(0), Vec3(2.0f));
    second->GetComponent<Collider>()->SetTrigger(true);
    Record(second);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        MoveProbe(0.0f);
        Steps(1);
        EXPECT_EQ(Count("Probe>Trigger:Enter:Volume"), 1u);
        EXPECT_EQ(Count("Probe>Trigger:Enter:Second"), 1u);
        events.clear();
        MoveProbe(-5.0f);
        Steps(1);
        EXPECT_EQ(Count("Probe>Trigger:Exit:Volume"), 1u);
        EXPECT_EQ(Count("Probe>Trigger:Exit:Second"), 1u);
        EXPECT_EQ(Count("Probe>Trigger:Stay:Second"), 0u);
        events.clear();
    }
}
}  // namespace
}  // namespace Testing
