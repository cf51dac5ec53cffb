// Kinematic bodies that meet only triggers (animated bones) are kept out of the simulation
// and read when something asks: queries find them where their transforms are now, trigger
// contacts arise as for any body, and a body that turns dynamic is simulated from where it is.
#include <gtest/gtest.h>

#include "platform/physics/QuerySkip.h"
#include "tests/platform/physics/PhysicsFixture.h"

using namespace Engine;

namespace Testing {
namespace {

// An arm of quiet bodies: a shoulder box at (0, 1, 0), an elbow object without a body 0.4 m
// out, and a hand sphere (radius 0.1) 0.4 m beyond the elbow, as bones of an animated body.
class QuietBodiesTest : public PhysicsTest {
protected:
    QuietBodiesTest() {
        shoulder_ = Box("Shoulder", Vec3(0, 1, 0), Vec3(0.2f));
        Quiet(shoulder_);
        elbow_ = Make("Elbow", shoulder_);
        elbow_->GetTransform().SetLocalPosition(Vec3(0.4f, 0, 0));
        hand_ = Make("Hand", elbow_);
        hand_->GetTransform().SetLocalPosition(Vec3(0.4f, 0, 0));
        hand_->AddComponent<SphereCollider>()->SetRadius(0.1f);
        Quiet(hand_);
        Steps(1);
    }
    static void Quiet(Object* o) {
        auto* rb = o->AddComponent<Rigidbody>();
        rb->SetUseGravity(false);
        rb->kinematicMeetsOnlyTriggers = true;
        rb->SetKinematic(true);
    }
    // Where a downward ray from 3 m above `xz` meets the hand, if it does.
    bool HandFromAbove(float x, float z, RayHit& hit) const {
        return physics->Raycast(Vec3(x, 3, z), Vec3(0, -1, 0), hit, 5.0f) &&
               hit.collider->GetObject().Name() == "Hand";
    }
    Object *shoulder_, *elbow_, *hand_;
};

TEST_F(QuietBodiesTest, QueriesFindTheBonesWhereTheAnimationPutThemSinceTheStep) {
    RayHit hit;
    ASSERT_TRUE(HandFromAbove(0.8f, 0, hit));
    EXPECT_NEAR(hit.point.y, 1.1f, 1e-4f);

    // Posed between steps: the elbow bends the hand forward, the shoulder lifts the arm.
    elbow_->GetTransform().SetLocalRotation(AngleAxis(-90.0f, Axis::Up));
    shoulder_->GetTransform().SetPosition(Vec3(0, 1.5f, 0));
    const Vec3 at(0.4f, 1.5f, 0.4f);
    EXPECT_NEAR(Distance(hand_->GetTransform().Position(), at), 0.0f, 1e-5f);
    EXPECT_FALSE(HandFromAbove(0.8f, 0, hit)) << "the old pose is gone";
    ASSERT_TRUE(HandFromAbove(at.x, at.z, hit));
    EXPECT_NEAR(hit.point.y, 1.6f, 1e-4f);

    // Every kind of query sees the same pose.
    ASSERT_TRUE(physics->SphereCast(Vec3(at.x, 3, at.z), 0.05f, Vec3(0, -1, 0), hit, 5.0f));
    EXPECT_EQ(hit.collider->GetObject().Name(), "Hand");
    EXPECT_NEAR(hit.distance, 3.0f - 1.6f - 0.05f, 1e-4f);
    Collider* found[4] = {};
    ASSERT_EQ(physics->OverlapSphere(at + Vec3(0.15f, 0, 0), 0.1f, found, 4), 1);
    EXPECT_EQ(found[0]->GetObject().Name(), "Hand");
    EXPECT_EQ(physics->OverlapSphere(Vec3(0.8f, 1, 0), 0.05f, found, 4), 0);
    const std::vector<RayHit> all = physics->RaycastAll(Vec3(-1, 1.5f, 0.4f), Vec3(1, 0, 0), 5.0f);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_NEAR(all[0].point.x, 0.3f, 1e-4f);
    EXPECT_NEAR(Distance(hand_->GetComponent<Rigidbody>()->Position(), at), 0.0f, 1e-5f);
}

TEST_F(QuietBodiesTest, AChainStretchedByTheAnimationIsStillFound) {
    elbow_->GetTransform().SetLocalPosition(Vec3(3.0f, 0, 0));
    Steps(1);
    RayHit hit;
    EXPECT_TRUE(HandFromAbove(3.4f, 0, hit));
}

TEST_F(QuietBodiesTest, WhatACastSkipsAndWhichLayersItWantsDecideAsForAnyBody) {
    RayHit hit;
    // Along the arm from outside the hand: the hand first, the shoulder behind it.
    const Vec3 from(2, 1, 0), left(-1, 0, 0);
    ASSERT_TRUE(physics->Raycast(from, left, hit, 5.0f));
    EXPECT_EQ(hit.collider->GetObject().Name(), "Hand");
    ASSERT_TRUE(physics->Raycast(QuerySkip{hand_}, from, left, hit, 5.0f));
    EXPECT_EQ(hit.collider->GetObject().Name(), "Shoulder");
    EXPECT_FALSE(physics->Raycast(QuerySkip{shoulder_}, from, left, hit, 5.0f));

    // A layer set after the bodies were made is the one the masks see.
    constexpr int kLimb = 9;
    EXPECT_FALSE(physics->Raycast(from, left, hit, 5.0f, PhysicsLayers::Bit(kLimb)));
    hand_->SetLayer(kLimb);
    ASSERT_TRUE(physics->Raycast(from, left, hit, 5.0f, PhysicsLayers::Bit(kLimb)));
    EXPECT_EQ(hit.collider->GetObject().Name(), "Hand");
    EXPECT_FALSE(
        physics->Raycast(from, left, hit, 5.0f, PhysicsLayers::Bit(kLimb), QueryTriggers::Only));
}

TEST_F(QuietBodiesTest, TriggersAloneMeetTheBonesAndHearThemComeAndGo) {
    Object* zone = Box("Zone", Vec3(10, 1, 0), Vec3(1.0f));
    zone->GetComponent<BoxCollider>()->SetTrigger(true);
    Record(zone);
    Record(Box("Wall", Vec3(0, 1, 10), Vec3(1.0f)));
    Steps(2);
    ASSERT_TRUE(events.empty());

    // Carried into the zone in one jump, as a teleported character is, then out again.
    shoulder_->GetTransform().SetPosition(Vec3(9.2f, 1, 0));  // the hand at 10
    Steps(2);
    EXPECT_EQ(Count("Zone>Trigger:Enter:Hand"), 1u);
    EXPECT_EQ(Count("Zone>Trigger:Stay:Hand"), 1u);
    EXPECT_EQ(Count("Zone>Trigger:Enter:Shoulder"), 0u) << "the shoulder stays outside";
    shoulder_->GetTransform().SetPosition(Vec3(0, 1, 0));
    Steps(2);
    EXPECT_EQ(Count("Zone>Trigger:Exit:Hand"), 1u);

    // Through a solid wall: no contact, no push.
    shoulder_->GetTransform().SetPosition(Vec3(0, 1, 10));
    Steps(2);
    EXPECT_EQ(Count("Wall>Collision:Enter:Shoulder"), 0u);
    EXPECT_EQ(Count("Wall>Collision:Enter:Hand"), 0u);
    EXPECT_NEAR(Distance(shoulder_->GetTransform().Position(), Vec3(0, 1, 10)), 0.0f, 1e-6f);
}

TEST_F(QuietBodiesTest, ABoneThatGoesLimpFallsFromWhereTheAnimationLeftIt) {
    Box("Floor", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
    elbow_->GetTransform().SetLocalRotation(AngleAxis(-90.0f, Axis::Up));
    auto* rb = hand_->GetComponent<Rigidbody>();
    rb->SetUseGravity(true);
    rb->SetKinematic(false);
    EXPECT_NEAR(Distance(rb->Position(), Vec3(0.4f, 1, 0.4f)), 0.0f, 1e-5f);
    Steps(100);
    const Vec3 p = rb->Position();
    EXPECT_NEAR(p.y, 0.1f, 0.01f) << "it lies on the floor";
    EXPECT_NEAR(p.x, 0.4f, 0.05f);
    EXPECT_NEAR(p.z, 0.4f, 0.05f);
}

}  // namespace
}  // namespace Testing
