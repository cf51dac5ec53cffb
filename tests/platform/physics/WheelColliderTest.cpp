// Wheels: rays that never see their own chassis, suspension that carries the load, the
// contact state readable, and the ray query that leaves one body out.
#include "platform/physics/WheelCollider.h"
#include "tests/platform/physics/PhysicsFixture.h"

using namespace Engine;

namespace Testing {
namespace {

// Stands a sprung cart on boxes and checks what its wheels report and how its body moves. Cart
// builds the chassis body and hangs four wheels on it, keeping them in the wheels list that the
// tests then loop over. Motor, brake and steering values are written directly to the wheels'
// fields, and Steps lets the simulation turn them into forces and contact state. Tests that drive
// or steer let the cart settle on its springs first.
class WheelTest : public PhysicsTest {
protected:
    // A 1000 kg box chassis with four wheels mounted on its top face, so that every wheel ray
    // crosses the chassis on its way down.
    Rigidbody* Cart(const Vec3& at, float stiffness = 40000.0f) {
        Object* cart = Box("Cart", at, {2, 0.5f, 3});
        Rigidbody* rb = Body(cart, 1000.0f);
        // The front pair has positive z, which the steering test uses to tell the axles apart.
        for (float x : {-0.8f, 0.8f})
            for (float z : {-1.2f, 1.2f}) {
                Object* w = Make("Wheel", cart);
                w->GetTransform().SetLocalPosition({x, 0.25f, z});
                auto* wc = w->AddComponent<WheelCollider>();
                // Hanging free, a wheel reaches 0.8 + 0.3 = 1.1 below its mount, and the mount is
                // 0.25 above the cart's position.
                wc->radius = 0.3f;
                wc->suspensionRestLength = 0.8f;
                wc->suspensionTravel = 0.6f;
                wc->suspensionStiffness = stiffness;
                wc->suspensionDamping = 4000.0f;
                wheels.push_back(wc);
            }
        return rb;
    }
    std::vector<WheelCollider*> wheels;
};

TEST_F(WheelTest, WheelsStandOnTheGroundThroughTheirOwnChassis) {
    Object* ground = Box("Ground", {0, -0.5f, 0}, {50, 1, 50});
    // The mounts start at 0.9 + 0.25 = 1.15, just above the reach of 1.1, so the cart drops a
    // little before the springs take its weight.
    Rigidbody* cart = Cart({0, 0.9f, 0});
    Steps(150);
    for (WheelCollider* w : wheels) {
        EXPECT_TRUE(w->IsGrounded());
        EXPECT_EQ(w->GroundCollider(), ground->GetComponent<Collider>());
        EXPECT_NEAR(w->ContactPoint().y, 0.0f, 1e-3f);
        EXPECT_NEAR(w->ContactNormal().y, 1.0f, 1e-4f);
        EXPECT_EQ(w->AttachedBody(), cart);
        // Each spring carries a quarter of the weight: 1000 × 9.81 / 4 / 40000 m.
        EXPECT_NEAR(w->Compression(), 1000.0f * 9.81f / 4.0f / 40000.0f, 0.01f);
        // A quarter of the weight is 2452.5 N, which squeezes a spring of 40000 N/m by about 0.061
        // m. With a rest length of 0.8 the mount comes to stand about 1.039 above the ground.
        EXPECT_NEAR(w->Load(), 1000.0f * 9.81f / 4.0f, 150.0f);
    }
    // The mount stands at the spring's length plus the radius above the ground.
    const float mountY = wheels[0]->GetTransform().Position().y;
    EXPECT_NEAR(mountY, wheels[0]->SuspensionLength() + 0.3f, 1e-3f);
    EXPECT_LT(cart->Speed(), 0.01f);
}

TEST_F(WheelTest, AnotherBodyUnderTheWheelIsGround) {
    Box("Ground", {0, -0.5f, 0}, {50, 1, 50});
    // The plank's top is at 0.1 + 0.1 = 0.2. It has a body of its own, so this shows that a wheel
    // leaves out its own body and not bodies in general.
    Object* plank = Box("Plank", {0, 0.1f, 0}, {4, 0.2f, 4});
    Body(plank, 200.0f);
    Cart({0, 1.2f, 0});
    Steps(100);
    for (WheelCollider* w : wheels) {
        EXPECT_TRUE(w->IsGrounded());
        EXPECT_EQ(w->GroundCollider(), plank->GetComponent<Collider>());
        EXPECT_NEAR(w->ContactPoint().y, 0.2f, 0.01f);
    }
}

TEST_F(WheelTest, AirborneWheelHangsAtRest) {
    Rigidbody* cart = Cart({0, 10, 0});
    cart->SetUseGravity(false);
    Steps(2);
    for (WheelCollider* w : wheels) {
        EXPECT_FALSE(w->IsGrounded());
        EXPECT_EQ(w->GroundCollider(), nullptr);
        EXPECT_EQ(w->Load(), 0.0f);
        EXPECT_EQ(w->SuspensionLength(), 0.8f);
        // With nothing below, the contact point is reported at full reach, rest length plus
        // radius: 0.8 + 0.3 = 1.1 under the mount.
        EXPECT_NEAR(w->ContactPoint().y, w->GetTransform().Position().y - 1.1f, 1e-4f);
    }
}

TEST_F(WheelTest, DrivenWheelsPushAndBrakesHold) {
    Box("Ground", {0, -0.5f, 0}, {200, 1, 200});
    Rigidbody* cart = Cart({0, 0.9f, 0});
    Steps(50);
    for (WheelCollider* w : wheels) {
        w->driven = true;
        // 300 / 0.3 gives 1000 N per wheel, so four wheels push the 1000 kg cart at about 4 m/s².
        // The two seconds that follow give roughly 8 m/s, within the 6 to 9 allowed.
        w->motorTorque = 300.0f;  // 1000 N per wheel
    }
    Steps(100);  // 2 s at about 4 m/s²
    const float v = Dot(cart->Velocity(), Axis::Forward);
    EXPECT_GT(v, 6.0f);
    EXPECT_LT(v, 9.0f);
    for (WheelCollider* w : wheels) {
        EXPECT_NEAR(w->ForwardSpeed(), v, 0.3f);
        EXPECT_GT(w->Rpm(), 0.0f);
    }
    for (WheelCollider* w : wheels) {
        w->motorTorque = 0.0f;
        w->brakeTorque = 3000.0f;
    }
    Steps(100);
    EXPECT_LT(cart->Speed(), 0.05f);
}

TEST_F(WheelTest, SteeredWheelsTurnTheCart) {
    Box("Ground", {0, -0.5f, 0}, {200, 1, 200});
    Rigidbody* cart = Cart({0, 0.9f, 0});
    Steps(50);
    for (WheelCollider* w : wheels) {
        w->driven = true;
        w->motorTorque = 150.0f;
        // Only the front axle is steered, although the angle is set on all four wheels. If the
        // rear wheels followed it too, the cart would move off at a slant without turning its
        // heading.
        w->steered = w->GetTransform().LocalPosition().z > 0.0f;
        w->steerAngle = 20.0f;
    }
    Steps(150);
    const Vec3 f = cart->Rotation() * Axis::Forward;
    // The forward vector has length 1, so x above 0.3 means a heading turned by more than about 17
    // degrees.
    EXPECT_GT(f.x, 0.3f);  // turned right
    EXPECT_GT(cart->Position().x, 0.5f);
}

TEST_F(WheelTest, RaycastIgnoringPassesThroughOneBodyOnly) {
    Object* ground = Box("Ground", {0, -0.5f, 0}, {50, 1, 50});
    Object* crate = Box("Crate", {0, 2, 0});
    Object* lid = Box("Lid", {0, 3, 0}, Vec3(1.0f), crate);  // a second collider of the body
    Rigidbody* rb = Body(crate, 10.0f, false);
    Object* other = Box("Other", {0, 5, 0});
    Body(other, 10.0f, false);
    Steps(1);
    RayHit hit;
    // Other is a body too, but not the one left out, so it still stops the ray.
    ASSERT_TRUE(physics->RaycastIgnoring(rb, {0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider.Get(), other->GetComponent<Collider>());
    // Starts just below Other's underside at 4.5. Both the lid and the crate belong to the ignored
    // body, so the ray goes on to the ground.
    ASSERT_TRUE(physics->RaycastIgnoring(rb, {0, 4.4f, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider.Get(), ground->GetComponent<Collider>());
    // A null body leaves nothing out, so the same ray now stops at the lid.
    ASSERT_TRUE(physics->RaycastIgnoring(nullptr, {0, 4.4f, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider.Get(), lid->GetComponent<Collider>());
}

TEST_F(WheelTest, WheelWithoutBodyDoesNothing) {
    Box("Ground", {0, -0.5f, 0}, {50, 1, 50});
    Object* w = Make("Loose Wheel");
    w->GetTransform().SetPosition({0, 1, 0});
    auto* wc = w->AddComponent<WheelCollider>();
    Steps(5);
    EXPECT_EQ(wc->AttachedBody(), nullptr);
    // There is ground straight below, but a wheel without a body above it does not look for
    // contact.
    EXPECT_FALSE(wc->IsGrounded());
}

}  // namespace
}  // namespace Testing
