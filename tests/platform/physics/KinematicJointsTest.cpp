// A joint between two kinematic bodies leaves the solver and comes back, with the frames it
// was made with, when one of them turns dynamic (a ragdoll carried by its animation).
#include <gtest/gtest.h>

#include "platform/physics/HingeJoint.h"
#include "tests/platform/physics/PhysicsFixture.h"

using namespace Engine;

namespace Testing {
namespace {

TEST_F(PhysicsTest, AJointOfTwoKinematicBodiesHoldsAgainWithItsFramesOnceOneIsDynamic) {
    Object* post = Box("Post", Vec3(0, 5, 0), Vec3(0.2f));
    Body(post)->SetKinematic(true);
    Object* bob = Sphere("Bob", Vec3(2, 5, 0), 0.2f);
    Rigidbody* rb = Body(bob);
    auto* hinge = bob->AddComponent<HingeJoint>();
    hinge->connectedBody = post->GetComponent<Rigidbody>();
    hinge->anchor = Vec3(-2, 0, 0);  // the pivot at the post
    hinge->axis = Vec3(0, 0, 1);
    Steps(1);
    ASSERT_TRUE(hinge->IsActive());

    // Both kinematic: the bob is carried anywhere, the joint pulls at nothing.
    rb->SetKinematic(true);
    bob->GetTransform().SetPosition(Vec3(0, 5, 3));
    Steps(5);
    EXPECT_TRUE(hinge->IsActive());
    EXPECT_NEAR(Distance(rb->Position(), Vec3(0, 5, 3)), 0.0f, 1e-5f);

    // Dynamic again: the joint takes the bob back to 2 m from the post, in the hinge's plane.
    rb->SetKinematic(false);
    Steps(60);
    EXPECT_NEAR(Distance(rb->Position(), Vec3(0, 5, 0)), 2.0f, 0.05f);
    EXPECT_NEAR(rb->Position().z, 0.0f, 0.05f);
}

}  // namespace
}  // namespace Testing
