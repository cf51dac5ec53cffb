// Rigid bodies: drag, forces, explosions, kinematic pushing, teleports, bodies added and
// removed while running, the collision matrix, materials, joints and determinism.
#include <gtest/gtest.h>

#include "platform/physics/ConeTwistJoint.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/RegisterPhysicsTypes.h"
#include "tests/platform/physics/PhysicsFixture.h"

using namespace Engine;

namespace Testing {
namespace {

TEST_F(PhysicsTest, DragSlowsByTheStepFormula) {
    struct Case {
        float drag;
        bool below;  // expect below 0.1 m/s after 1 s, else above 9.8 m/s
    };
    for (const Case c : {Case{20.0f, true}, Case{0.01f, false}}) {
        SCOPED_TRACE(c.drag);
        Object* o = Sphere("Ball" + std::to_string(c.drag), Vec3(c.drag * 100.0f, 0, 0), 0.5f);
        Rigidbody* rb = Body(o, 1.0f, false);
        rb->SetDrag(c.drag);
        rb->SetVelocity(Vec3(10, 0, 0));
        Steps(50);  // 1 s
        if (c.below)
            EXPECT_LT(rb->Speed(), 0.1f);
        else
            EXPECT_GT(rb->Speed(), 9.8f);
        // One step of drag is exactly the formula.
        rb->SetVelocity(Vec3(10, 0, 0));
        Steps(1);
        EXPECT_NEAR(rb->Velocity().x, 10.0f / (1.0f + c.drag * kStep), 1e-4f);
    }
}

TEST_F(PhysicsTest, ForceModes) {
    struct Case {
        ForceMode mode;
        float mass;
        float expect;  // velocity after one step from a 10-unit push
    };
    const Case cases[] = {
        {ForceMode::VelocityChange, 2.0f, 10.0f},
        {ForceMode::Impulse, 2.0f, 5.0f},
        {ForceMode::Acceleration, 2.0f, 10.0f * kStep},
        {ForceMode::Force, 2.0f, 5.0f * kStep},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Object* o = Sphere("B" + std::to_string(i), Vec3(i * 10.0f, 0, 0), 0.5f);
        ++i;
        Rigidbody* rb = Body(o, c.mass, false);
        rb->SetAngularDrag(0.0f);
        rb->AddForce(Vec3(10, 0, 0), c.mode);
        Steps(1);
        EXPECT_NEAR(rb->Velocity().x, c.expect, 1e-4f);
    }
    // A relative force acts along the body's own axes; a push off centre turns it.
    Object* o = Box("Turned", Vec3(0, 20, 0));
    o->GetTransform().SetRotation(AngleAxis(90.0f, Axis::Up));  // local +Z is world +X
    Rigidbody* rb = Body(o, 1.0f, false);
    rb->AddRelativeForce(Vec3(0, 0, 1), ForceMode::VelocityChange);
    rb->AddForceAtPosition(Vec3(0, 1, 0), Vec3(0.5f, 20, 0), ForceMode::Impulse);
    rb->AddRelativeTorque(Vec3(0, 0, 0), ForceMode::VelocityChange);
    Steps(1);
    EXPECT_NEAR(rb->Velocity().x, 1.0f, 1e-3f);
    EXPECT_GT(Length(rb->AngularVelocity()), 0.1f);
}

TEST_F(PhysicsTest, ExplosionPushesNearerHarderAndNothingOutside) {
    Rigidbody* nearBody = Body(Box("Near", Vec3(2, 0, 0)), 1.0f, false);
    Rigidbody* farBody = Body(Box("Far", Vec3(0, 0, 6)), 1.0f, false);
    Rigidbody* outside = Body(Box("Outside", Vec3(-12, 0, 0)), 1.0f, false);
    for (Rigidbody* rb : {nearBody, farBody, outside})
        rb->AddExplosionForce(100.0f, Vec3(0), 10.0f, 0.0f, ForceMode::Impulse);
    Steps(1);
    EXPECT_GT(nearBody->Velocity().x, farBody->Velocity().z);
    EXPECT_GT(farBody->Velocity().z, 0.0f);
    // Strength × (1 − d / radius) at the nearest point (d = 1.5 for the near box).
    EXPECT_NEAR(Length(nearBody->Velocity()), 100.0f * (1.0f - 1.5f / 10.0f), 1e-2f);
    EXPECT_EQ(outside->Velocity(), Vec3(0.0f));
}

TEST_F(PhysicsTest, KinematicBodyPushesADynamicBox) {
    Box("Ground", Vec3(0, -0.5f, 0), Vec3(40, 1, 40));
    Object* crate = Box("Crate", Vec3(0, 0.5f, 0));
    Body(crate, 1.0f);
    Object* pusher = Box("Pusher", Vec3(-3, 0.5f, 0), Vec3(1, 1, 3));
    Body(pusher)->SetKinematic(true);
    for (int i = 0; i < 100; ++i) {
        pusher->GetTransform().Translate(Vec3(0.05f, 0, 0));  // 2.5 m/s
        Steps(1);
    }
    // The pusher went from -3 to +2: the crate was shoved ahead of it, never through it.
    EXPECT_GT(crate->GetTransform().Position().x, 2.4f);
    EXPECT_NEAR(pusher->GetTransform().Position().x, 2.0f, 1e-4f);
    EXPECT_NEAR(crate->GetTransform().Position().y, 0.5f, 0.1f);
}

TEST_F(PhysicsTest, TeleportAndPoseWriteBack) {
    Object* ball = Sphere("Ball", Vec3(0, 10, 0), 0.5f);
    Rigidbody* rb = Body(ball);
    Steps(10);
    EXPECT_LT(ball->GetTransform().Position().y, 10.0f);
    EXPECT_NEAR(rb->Position().y, ball->GetTransform().Position().y, 1e-5f);
    ball->GetTransform().SetPosition(Vec3(50, 10, 0));
    Steps(1);
    EXPECT_NEAR(ball->GetTransform().Position().x, 50.0f, 1e-4f);
    EXPECT_LT(ball->GetTransform().Position().y, 10.0f);
    RayHit hit;
    EXPECT_TRUE(physics->Raycast(Vec3(50, 20, 0), Vec3(0, -1, 0), hit));
    EXPECT_EQ(hit.rigidbody.Get(), rb);
}

TEST_F(PhysicsTest, BodiesAddedAndRemovedWhileRunning) {
    Box("Ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
    Object* crate = Box("Crate", Vec3(0, 3, 0));
    Steps(10);
    EXPECT_EQ(crate->GetTransform().Position().y, 3.0f);  // static: stays
    Rigidbody* rb = Body(crate);
    EXPECT_EQ(crate->GetComponent<Collider>()->AttachedRigidbody(), rb);
    Steps(100);
    EXPECT_NEAR(crate->GetTransform().Position().y, 0.5f, 0.05f);
    world->Destroy(rb);
    Steps(1);
    EXPECT_EQ(crate->GetComponent<Collider>()->AttachedRigidbody(), nullptr);
    crate->GetTransform().SetPosition(Vec3(0, 5, 0));  // a static collider follows its transform
    Steps(5);
    EXPECT_EQ(crate->GetTransform().Position().y, 5.0f);
    RayHit hit;
    ASSERT_TRUE(physics->Raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), hit));
    EXPECT_EQ(hit.object.Get(), crate);
    EXPECT_NEAR(hit.point.y, 5.5f, 1e-4f);
}

TEST_F(PhysicsTest, CollisionMatrixAndMaterials) {
    Object* ground = Box("Ground", Vec3(0, -0.5f, 0), Vec3(40, 1, 40));
    ground->GetComponent<Collider>()->Material().SetBounciness(1.0f);
    Object* ghost = Sphere("Ghost", Vec3(0, 1, 0), 0.5f);
    ghost->SetLayer(PhysicsLayers::kUI);
    Body(ghost);
    physics->SetLayerCollision(PhysicsLayers::kUI, PhysicsLayers::kDefault, false);
    EXPECT_FALSE(physics->LayersCollide(PhysicsLayers::kDefault, PhysicsLayers::kUI));
    // Two balls dropped from 2 m: the bouncy one rises again, the dead one stays down.
    Object* bouncy = Sphere("Bouncy", Vec3(5, 2, 0), 0.5f);
    bouncy->GetComponent<Collider>()->Material().SetBounciness(1.0f);
    Body(bouncy);
    Object* dead = Sphere("Dead", Vec3(-5, 2, 0), 0.5f);
    PhysicsMaterial m = dead->GetComponent<Collider>()->Material();
    m.SetBounciness(0.0f);
    EXPECT_EQ(m.Bounciness(), 0.0f);
    m.SetDynamicFriction(0.25f);
    EXPECT_EQ(m.DynamicFriction(), 0.25f);
    EXPECT_EQ(ground->GetComponent<Collider>()->Material().DynamicFriction(), 0.6f);  // its own
    Body(dead);
    float bouncyPeak = 0.0f, deadPeak = 0.0f;
    for (int i = 0; i < 100; ++i) {
        Steps(1);
        if (i > 40) {
            bouncyPeak = std::max(bouncyPeak, bouncy->GetTransform().Position().y);
            deadPeak = std::max(deadPeak, dead->GetTransform().Position().y);
        }
    }
    EXPECT_GT(bouncyPeak, 1.2f);
    EXPECT_LT(deadPeak, 0.7f);
    EXPECT_LT(ghost->GetTransform().Position().y, -5.0f);  // fell through the ground
}

TEST_F(PhysicsTest, HingeJointHoldsAPendulum) {
    Object* bob = Sphere("Bob", Vec3(2, 5, 0), 0.2f);
    Rigidbody* rb = Body(bob);
    auto* hinge = bob->AddComponent<HingeJoint>();
    hinge->anchor = Vec3(-2, 0, 0);  // pivot at (0, 5, 0) in the world
    hinge->axis = Vec3(0, 0, 1);
    hinge->Rebuild();
    Steps(1);
    EXPECT_TRUE(hinge->IsActive());
    float lowest = 5.0f;
    for (int i = 0; i < 60; ++i) {
        Steps(1);
        EXPECT_NEAR(Distance(rb->Position(), Vec3(0, 5, 0)), 2.0f, 0.05f);
        EXPECT_NEAR(rb->Position().z, 0.0f, 1e-3f);
        lowest = std::min(lowest, rb->Position().y);
    }
    EXPECT_LT(lowest, 3.5f);  // it swung down
}

// A joint of a body that is not simulated holds nothing while it is not (an animated ragdoll's
// limbs) and holds as soon as the body is simulated again.
TEST_F(PhysicsTest, AJointOfAKinematicBodyHoldsOnceTheBodyIsSimulated) {
    Object* bob = Sphere("Bob", Vec3(2, 5, 0), 0.2f);
    Rigidbody* rb = Body(bob);
    rb->isKinematic = true;
    auto* hinge = bob->AddComponent<HingeJoint>();
    hinge->anchor = Vec3(-2, 0, 0);  // pivot at (0, 5, 0) in the world
    hinge->axis = Vec3(0, 0, 1);
    hinge->Rebuild();
    Steps(30);
    EXPECT_TRUE(hinge->IsActive());
    EXPECT_NEAR(Distance(rb->Position(), Vec3(2, 5, 0)), 0.0f, 1e-5f);  // held by its animation
    rb->isKinematic = false;
    float lowest = 5.0f;
    for (int i = 0; i < 60; ++i) {
        Steps(1);
        EXPECT_NEAR(Distance(rb->Position(), Vec3(0, 5, 0)), 2.0f, 0.05f) << "step " << i;
        lowest = std::min(lowest, rb->Position().y);
    }
    EXPECT_LT(lowest, 3.5f);  // it swung down on the hinge
    rb->isKinematic = true;   // and out again: the kinematic body stays where it is put
    Steps(1);
    const Vec3 at = rb->Position();
    Steps(30);
    EXPECT_NEAR(Distance(rb->Position(), at), 0.0f, 1e-4f);
}

// Two worlds built alike and stepped alike end in the same state, bit for bit.
TEST(PhysicsDeterminismTest, SameInputsSameResults) {
    RegisterPhysicsTypes();
    auto run = [] {
        World w(7);
        w.AddSubsystem(std::make_unique<PhysicsWorld>());
        Object* g = w.CreateObject("Ground");
        g->GetTransform().SetPosition(Vec3(0, -0.5f, 0));
        g->AddComponent<BoxCollider>()->SetSize(Vec3(30, 1, 30));
        std::vector<Object*> boxes;
        for (int i = 0; i < 30; ++i) {
            Object* o = w.CreateObject("B" + std::to_string(i));
            o->GetTransform().SetPosition(Vec3((i % 3) * 0.3f, 0.5f + i * 1.05f, (i % 5) * 0.2f));
            o->GetTransform().SetRotation(AngleAxis(i * 7.0f, Vec3(1, 1, 0)));
            o->AddComponent<BoxCollider>();
            o->AddComponent<Rigidbody>();
            boxes.push_back(o);
        }
        w.RunFrames(200, 0.02f);
        std::vector<float> out;
        for (Object* o : boxes) {
            const Vec3 p = o->GetTransform().Position();
            const Quat q = o->GetTransform().Rotation();
            out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
        }
        return out;
    };
    const auto a = run(), b = run();
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << i;
    ASSERT_NE(TypeRegistry::Find("BoxCollider"), nullptr);
    ASSERT_NE(TypeRegistry::Find("HingeJoint"), nullptr);
}

}  // namespace
}  // namespace Testing

namespace Testing {
namespace {

// A ragdoll-like chain: three bodies nested in the hierarchy (each a child of the one above)
// hang from a fixed point by cone-twist joints. The nested poses are written back parents
// first, so each link stays where its body is.
TEST_F(PhysicsTest, NestedBodiesOnConeTwistJointsHang) {
    Object* parent = nullptr;
    std::vector<Rigidbody*> links;
    for (int i = 0; i < 3; ++i) {
        Object* o = Make("Link" + std::to_string(i), parent);
        o->GetTransform().SetPosition(Vec3(0.5f + i * 1.0f, 10, 0));
        auto* cap = o->AddComponent<CapsuleCollider>();
        cap->SetDirection(0);
        cap->SetRadius(0.1f);
        cap->SetHeight(0.8f);
        links.push_back(Body(o));
        auto* j = o->AddComponent<ConeTwistJoint>();
        j->anchor = Vec3(-0.5f, 0, 0);
        j->axis = Vec3(1, 0, 0);
        j->swingLimit1 = j->swingLimit2 = 120.0f;
        if (parent) j->connectedBody = parent->GetComponent<Rigidbody>();
        parent = o;
    }
    float lowest = 10.0f;
    for (int step = 0; step < 150; ++step) {
        Steps(1);
        lowest = std::min(lowest, links[2]->Position().y);
        // The joints hold: the first pivot stays put and each link's start stays at the end
        // of the link above (read from the transforms, so the write-back is checked too).
        auto point = [&](int i, float x) {
            return links[i]->GetTransform().TransformPoint(Vec3(x, 0, 0));
        };
        ASSERT_NEAR(Distance(point(0, -0.5f), Vec3(0, 10, 0)), 0.0f, 0.1f) << step;
        ASSERT_NEAR(Distance(point(1, -0.5f), point(0, 0.5f)), 0.0f, 0.1f) << step;
        ASSERT_NEAR(Distance(point(2, -0.5f), point(1, 0.5f)), 0.0f, 0.1f) << step;
    }
    EXPECT_LT(lowest, 8.0f);  // the chain swung down
    for (size_t i = 0; i < links.size(); ++i) {
        SCOPED_TRACE(i);
        // The transform shows the body's pose, even below a moving parent body.
        EXPECT_NEAR(Distance(links[i]->GetTransform().Position(), links[i]->Position()), 0.0f,
                    1e-4f);
        EXPECT_TRUE(links[i]->GetComponent<ConeTwistJoint>()->IsActive());
    }
    // Each link's capsule belongs to its own body, not to the body above it.
    EXPECT_EQ(links[2]->GetComponent<Collider>()->AttachedRigidbody(), links[2]);
    // Switching the chain off and on again rebuilds bodies and joints.
    links[0]->GetObject().SetActive(false);
    EXPECT_EQ(physics->BodyCount(), 0);
    links[0]->GetObject().SetActive(true);
    Steps(1);
    EXPECT_EQ(physics->BodyCount(), 3);
    EXPECT_TRUE(links[2]->GetComponent<ConeTwistJoint>()->IsActive());
}

}  // namespace
}  // namespace Testing

namespace Testing {
namespace {

// A template with two bodies and a hinge between them: each copy's joint binds the copy's own
// bodies, and the dormant template takes no part in the simulation.
TEST_F(PhysicsTest, JointsInTemplatesBindTheCopies) {
    RegisterPhysicsTypes();
    Object* tmpl = world->CreateDormant("Door");
    tmpl->AddComponent<BoxCollider>()->size = Vec3(0.2f, 2, 0.2f);
    Rigidbody* frame = tmpl->AddComponent<Rigidbody>();
    frame->isKinematic = true;
    Object* leaf = world->CreateDormant("Leaf", tmpl);
    leaf->GetTransform().SetLocalPosition(Vec3(0.6f, 0, 0));
    leaf->AddComponent<BoxCollider>()->size = Vec3(1, 2, 0.1f);
    leaf->AddComponent<Rigidbody>();
    auto* hinge = leaf->AddComponent<HingeJoint>();
    hinge->connectedBody = frame;
    hinge->anchor = Vec3(-0.5f, 0, 0);
    hinge->axis = Vec3(0, 1, 0);
    EXPECT_EQ(physics->BodyCount(), 0);
    Object* a = world->Instantiate(*tmpl, Vec3(0, 5, 0), Identity());
    Object* b = world->Instantiate(*tmpl, Vec3(10, 5, 0), Identity());
    Steps(30);
    EXPECT_EQ(physics->BodyCount(), 4);
    for (Object* copy : {a, b}) {
        Object* l = copy->FindChild("Leaf");
        auto* j = l->GetComponent<HingeJoint>();
        EXPECT_TRUE(j->IsActive());
        EXPECT_EQ(j->connectedBody.Get(), copy->GetComponent<Rigidbody>());
        // Held at its hinge: it neither fell nor left its frame.
        EXPECT_NEAR(l->GetTransform().Position().y, 5.0f, 0.05f);
        EXPECT_NEAR(Distance(l->GetTransform().Position(), copy->GetTransform().Position()), 0.6f,
                    0.05f);
    }
}

TEST_F(PhysicsTest, DebugLinesOutlineTheColliders) {
    Box("Crate", Vec3(0, 0, 0));
    int lines = 0;
    bool nearCrate = true;
    physics->DrawDebugLines([&](const Vec3& from, const Vec3& to, const Color&) {
        ++lines;
        nearCrate = nearCrate && Length(from) < 1.0f && Length(to) < 1.0f;
    });
    EXPECT_GE(lines, 12);  // at least the box's edges
    EXPECT_TRUE(nearCrate);
}

}  // namespace
}  // namespace Testing

namespace Testing {
namespace {

// Fields written directly on a running body or its capsule act from the next step.
TEST_F(PhysicsTest, DirectFieldWritesOnMovingBodiesAreTakenIn) {
    Object* man = Make("Man");
    man->GetTransform().SetPosition(Vec3(0, 10, 0));
    auto* capsule = man->AddComponent<CapsuleCollider>();
    Rigidbody* rb = Body(man);
    Steps(5);
    EXPECT_LT(man->GetTransform().Position().y, 10.0f);
    rb->isKinematic = true;  // held in place from now on
    Steps(1);
    const float y = man->GetTransform().Position().y;
    Steps(10);
    EXPECT_EQ(man->GetTransform().Position().y, y);
    EXPECT_TRUE(rb->IsKinematic());
    capsule->height = 4.0f;  // tips now 2 m from the centre
    capsule->radius = 0.25f;
    Steps(1);
    RayHit hit;
    ASSERT_TRUE(physics->Raycast(Vec3(0, y + 10, 0), Vec3(0, -1, 0), hit));
    EXPECT_NEAR(hit.point.y, y + 2.0f, 1e-4f);
    capsule->bounciness = 0.5f;
    rb->useGravity = false;
    rb->isKinematic = false;
    Steps(10);
    EXPECT_NEAR(man->GetTransform().Position().y, y, 1e-4f);  // no gravity, so it floats
    EXPECT_EQ(capsule->Material().Bounciness(), 0.5f);
}

}  // namespace
}  // namespace Testing

namespace Testing {
namespace {

// A 10 cm ball at 200 m/s covers 4 m per step: it still stops at a 10 cm wall.
TEST_F(PhysicsTest, FastSmallBodiesDoNotPassThinWalls) {
    Object* wall = Box("Wall", Vec3(0, 0, 10), Vec3(4, 4, 0.1f));
    Record(wall);
    Object* shot = Sphere("Shot", Vec3(0, 0, 0), 0.05f);
    Rigidbody* rb = Body(shot, 0.1f, false);
    rb->SetVelocity(Vec3(0, 0, 200));
    Steps(10);
    EXPECT_LT(shot->GetTransform().Position().z, 10.0f);
    EXPECT_EQ(Count("Wall>Collision:Enter:Shot"), 1u);
}

}  // namespace
}  // namespace Testing

// ---- centre of mass ------------------------------------------------------------------------

namespace Testing {
namespace {

class CenterOfMassTest : public PhysicsTest {};

TEST_F(CenterOfMassTest, BodyTurnsAboutItsCentreOfMassAndTheObjectFollows) {
    Object* bar = Box("Bar", {0, 5, 0}, {4, 0.2f, 0.2f});
    Rigidbody* rb = Body(bar, 10.0f, false);
    rb->SetCenterOfMass({1.5f, 0, 0});
    Steps(1);
    EXPECT_NEAR(Length(rb->WorldCenterOfMass() - Vec3(1.5f, 5, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(Length(rb->Position() - Vec3(0, 5, 0)), 0.0f, 1e-5f);
    // A quarter turn about Y: the centre stays, the object's origin swings around it.
    rb->SetAngularVelocity({0, kPi / 2, 0});
    rb->SetAngularDrag(0.0f);
    Steps(50);
    EXPECT_NEAR(Length(rb->WorldCenterOfMass() - Vec3(1.5f, 5, 0)), 0.0f, 1e-3f);
    EXPECT_NEAR(Length(bar->GetTransform().Position() - Vec3(1.5f, 5, 1.5f)), 0.0f, 0.02f);
    EXPECT_NEAR(Length(rb->Position() - bar->GetTransform().Position()), 0.0f, 1e-4f);
}

TEST_F(CenterOfMassTest, PushAtTheCentreMovesWithoutTurning) {
    const struct {
        Vec3 com;
        Vec3 pushAt;  // in the object's space
        bool turns;
    } cases[] = {
        {{1.5f, 0, 0}, {1.5f, 0, 0}, false},
        {{1.5f, 0, 0}, {0, 0, 0}, true},
        {{0, 0, 0}, {0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pushAt.x);
        Object* bar = Box("Bar", {0, 5, 0}, {4, 0.2f, 0.2f});
        Rigidbody* rb = Body(bar, 10.0f, false);
        rb->SetCenterOfMass(c.com);
        Steps(1);
        rb->AddForceAtPosition({0, 0, 100}, bar->GetTransform().TransformPoint(c.pushAt),
                               ForceMode::Impulse);
        Steps(1);
        EXPECT_GT(rb->Velocity().z, 5.0f);
        EXPECT_EQ(Length(rb->AngularVelocity()) > 0.1f, c.turns);
        world->Destroy(bar);
        Steps(1);
    }
}

TEST_F(CenterOfMassTest, ALowCentreKeepsATallBoxStanding) {
    Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    // A tall box on a slope of 20 degrees tips over with its centre in the middle and stands
    // with the centre near its foot.
    const float heights[2] = {0.0f, -0.95f};
    bool standing[2];
    for (int i = 0; i < 2; ++i) {
        Object* ramp = Box("Ramp", {i * 6.0f, 0, 0}, {4, 0.2f, 4});
        ramp->GetTransform().SetRotation(Euler(0, 0, 20));
        Object* tall = Box("Tall", {i * 6.0f, 1.2f, 0}, {0.5f, 2, 0.5f});
        tall->GetTransform().SetRotation(Euler(0, 0, 20));
        Rigidbody* rb = Body(tall, 5.0f);
        rb->centerOfMass = {0, heights[i], 0};  // a field write is taken in at the next step
        Steps(150);
        standing[i] = tall->GetTransform().Up().y > 0.85f;
    }
    EXPECT_FALSE(standing[0]);
    EXPECT_TRUE(standing[1]);
}

}  // namespace
}  // namespace Testing

namespace Testing {
namespace {

// A character's capsule resized as it crouches: the body stands on its new bottom, queries
// see the new shape, and the floor still feels it.
TEST_F(PhysicsTest, AResizedCapsuleStandsOnItsNewShapeAndKeepsItsContact) {
    Object* floor = Box("Floor", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
    Record(floor);
    Object* man = Make("Man");
    auto* cap = man->AddComponent<CapsuleCollider>();
    cap->SetRadius(0.3f);
    cap->SetHeight(1.8f);
    cap->SetCenter(Vec3(0, 0.9f, 0));
    Rigidbody* rb = Body(man, 70);
    rb->SetFreezeRotation(true, true, true);
    Steps(30);
    events.clear();
    // Crouched: shorter and thinner, its bottom still at the origin.
    cap->SetRadius(0.2f);
    cap->SetHeight(1.0f);
    cap->SetCenter(Vec3(0, 0.5f, 0));
    Steps(30);
    EXPECT_NEAR(man->GetTransform().Position().y, 0.0f, 0.02f);
    RayHit hit;
    ASSERT_TRUE(physics->Raycast(Vec3(0, 3, 0), Vec3(0, -1, 0), hit, 5.0f));
    EXPECT_EQ(hit.collider->GetObject().Name(), "Man");
    EXPECT_NEAR(hit.point.y, 1.0f, 0.02f);
    EXPECT_FALSE(physics->Raycast(Vec3(0.25f, 3, 0), Vec3(0, -1, 0), hit, 2.9f));
    events.clear();
    Steps(1);
    EXPECT_EQ(Count("Floor>Collision:Stay:Man"), 1u);
}

}  // namespace
}  // namespace Testing
