// Colliders that move without a body of their own: static colliders follow their transform
// (own values or any ancestor), and colliders on child objects of a body follow the child
// when an animation or code moves it, with queries, contacts and triggers at the moved place.
#include <gtest/gtest.h>

#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimationSystem.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/core/AssetRegistry.h"
#include "tests/platform/physics/PhysicsFixture.h"

using namespace Engine;

namespace Testing {
namespace {

// Where a downward ray over x finds the top of something, or -1 for nothing.
float TopAt(PhysicsWorld& physics, float x) {
    RayHit hit;
    if (!physics.Raycast(Vec3(x, 10, 0), Vec3(0, -1, 0), hit, 20.0f)) return -1.0f;
    return hit.point.y;
}

TEST_F(PhysicsTest, StaticCollidersFollowWhatMovesThem) {
    // A unit box at x = 0 on a child of a child; each case moves it to x = 5 another way.
    struct Case {
        const char* name;
        std::function<void(Object& root, Object& mid, Object& box)> move;
    };
    const Case cases[] = {
        {"own position",
         [](Object&, Object&, Object& b) { b.GetTransform().SetPosition(Vec3(5, 0, 0)); }},
        {"grandparent",
         [](Object& r, Object&, Object&) { r.GetTransform().SetPosition(Vec3(5, 0, 0)); }},
        {"parent, read before the step",
         [](Object&, Object& m, Object& b) {
             m.GetTransform().SetPosition(Vec3(5, 0, 0));
             (void)b.GetTransform().Position();  // someone else reads it first
         }},
        {"twice, read between",
         [](Object& r, Object&, Object& b) {
             r.GetTransform().SetPosition(Vec3(9, 0, 0));
             (void)b.GetTransform().Position();
             r.GetTransform().SetPosition(Vec3(5, 0, 0));
         }},
        {"reparented keeping the local place",
         [](Object&, Object&, Object& b) {
             Object* other = b.GetWorld().CreateObject("Other");
             other->GetTransform().SetPosition(Vec3(5, 0, 0));
             b.GetTransform().SetParent(&other->GetTransform(), false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object* root = Make("Root");
        Object* mid = Make("Mid", root);
        Object* box = Box("Box", Vec3(0), Vec3(1.0f), mid);
        Steps(1);
        ASSERT_NEAR(TopAt(*physics, 0.0f), 0.5f, 1e-4f);
        c.move(*root, *mid, *box);
        Steps(1);
        EXPECT_EQ(TopAt(*physics, 0.0f), -1.0f);
        EXPECT_NEAR(TopAt(*physics, 5.0f), 0.5f, 1e-4f);
        // A second move after the step is seen as well.
        box->GetTransform().SetPosition(Vec3(-5, 0, 0));
        Steps(1);
        EXPECT_NEAR(TopAt(*physics, -5.0f), 0.5f, 1e-4f);
        EXPECT_EQ(TopAt(*physics, 5.0f), -1.0f);
        world->Destroy(root);
        world->Destroy(world->Find("Other"));
        Steps(1);
        ASSERT_EQ(physics->BodyCount(), 0);
    }
}

TEST_F(PhysicsTest, MovedStaticSwitchedOffBeforeTheStepIsForgotten) {
    Object* a = Box("A", Vec3(0));
    Object* b = Box("B", Vec3(3, 0, 0));
    Steps(1);
    a->GetTransform().SetPosition(Vec3(1, 0, 0));
    b->GetTransform().SetPosition(Vec3(4, 0, 0));
    a->SetActive(false);
    Steps(1);
    EXPECT_EQ(physics->BodyCount(), 1);
    EXPECT_NEAR(TopAt(*physics, 4.0f), 0.5f, 1e-4f);
}

// A kinematic carrier with no collider of its own drives along X at 5 m/s, from x = -6,
// one physics step per frame; its child "Bucket" carries a unit box collider authored at
// the carrier's height. Two trigger volumes stand across the path: "High" 4 m up, where
// the bucket is lifted to, and "Low" at the authored place.
class CarrierTest : public PhysicsTest {
protected:
    CarrierTest() {
        carrier = Make("Carrier");
        carrier->GetTransform().SetPosition(Vec3(-6, 0, 0));
        Body(carrier, 1.0f, false)->SetKinematic(true);
        pivot = Make("Pivot", carrier);
        bucket = Box("Bucket", Vec3(-6, 0, 0), Vec3(1.0f), pivot);
        for (auto [name, y] : {std::pair{"High", 4.0f}, std::pair{"Low", 0.0f}}) {
            Object* gate = Box(name, Vec3(0, y, 0), Vec3(2.0f));
            gate->GetComponent<Collider>()->SetTrigger(true);
            Record(gate)->onEvent = [this](ContactRecorder&, const std::string& line) {
                at.push_back(line + "@" +
                             std::to_string(static_cast<int>(
                                 std::lround(carrier->GetTransform().Position().x * 10))));
            };
        }
    }
    /// Drives to x = +6 (2.4 s); returns the events seen, each with the carrier's x × 10.
    std::vector<std::string> Drive() {
        for (int i = 0; i < 120; ++i) {
            carrier->GetTransform().Translate(Vec3(0.1f, 0, 0));
            Steps(1);
        }
        std::vector<std::string> enterExit;
        for (const std::string& line : at)
            if (line.find(":Stay:") == std::string::npos) enterExit.push_back(line);
        return enterExit;
    }

    Object *carrier, *pivot, *bucket;
    std::vector<std::string> at;
};

// Enter when the bucket's box first overlaps the high gate (x > -1.5, seen at the step after
// the move to -1.4) and exit when it has left it (x > 1.5).
const std::vector<std::string> kThroughTheHighGate = {"High>Trigger:Enter:Bucket@-14",
                                                      "High>Trigger:Exit:Bucket@16"};

TEST_F(CarrierTest, AnAnimatedChildColliderMeetsTriggersWhereTheAnimationPutsIt) {
    world->AddSubsystem(std::make_unique<AnimationSystem>());
    std::string error;
    auto clip = AnimationClip::Parse(R"({"length": 0.5,
        "tracks": [{"path": "Pivot/Bucket", "position": [[0, 0,0,0], [0.5, 0,4,0]]}]})",
                                     "lift.json", error);
    ASSERT_TRUE(clip) << error;
    AssetRegistry::Put(AnimationClip::kAssetType, "test/Lift.json", clip);
    auto controller = AnimatorController::Parse(
        R"({"layers": [{"name": "Base", "states": [{"name": "Lift", "motion": "test/Lift.json"}]}]})",
        "lift.controller.json", error);
    ASSERT_TRUE(controller) << error;
    carrier->AddComponent<Animator>()->controller = controller;

    EXPECT_EQ(Drive(), kThroughTheHighGate);
    // Queries and contacts find the bucket up there too: a ball dropped over it lands on it.
    RayHit hit;
    ASSERT_TRUE(physics->Raycast(Vec3(6, 10, 0), Vec3(0, -1, 0), hit, 20.0f));
    EXPECT_EQ(hit.collider->GetObject().Name(), "Bucket");
    EXPECT_NEAR(hit.point.y, 4.5f, 1e-4f);
    Object* ball = Sphere("Ball", Vec3(6, 6, 0), 0.25f);
    Body(ball);
    Steps(100);
    EXPECT_NEAR(ball->GetTransform().Position().y, 4.75f, 0.02f);
}

TEST_F(CarrierTest, ChildCollidersMovedByCodeAreFollowed) {
    // Lifted by its own position or tipped up by its parent's rotation; a solid box or a
    // trigger; on a kinematic carrier or on a dynamic one coasting at the same speed.
    struct Case {
        const char* name;
        bool tip, triggerBucket, dynamic;
    };
    const Case cases[] = {
        {"lifted solid box, kinematic", false, false, false},
        {"tipped solid box, kinematic", true, false, false},
        {"lifted trigger, kinematic", false, true, false},
        {"tipped trigger, dynamic", true, true, true},
        {"lifted solid box, dynamic", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        at.clear();
        carrier->GetTransform().SetPosition(Vec3(-6, 0, 0));
        pivot->GetTransform().SetLocalRotation(Identity());
        bucket->GetTransform().SetLocalPosition(c.tip ? Vec3(0, 0, 4) : Vec3(0));
        bucket->GetComponent<Collider>()->SetTrigger(c.triggerBucket);
        // A trigger bucket is seen by solid gates.
        for (const char* g : {"High", "Low"})
            world->Find(g)->GetComponent<Collider>()->SetTrigger(!c.triggerBucket);
        Steps(1);
        if (c.tip)
            pivot->GetTransform().SetLocalRotation(AngleAxis(-90.0f, Vec3(1, 0, 0)));
        else
            bucket->GetTransform().SetLocalPosition(Vec3(0, 4, 0));
        if (c.dynamic) {
            carrier->GetComponent<Rigidbody>()->SetKinematic(false);
            carrier->GetComponent<Rigidbody>()->SetVelocity(Vec3(5, 0, 0));
            at.clear();
            Steps(120);
            std::vector<std::string> enterExit;
            for (const std::string& line : at)
                if (line.find(":Stay:") == std::string::npos) enterExit.push_back(line);
            // Contacts are found before the step carries the body on, so the events see
            // it one step (0.1 m) further than the kinematic carrier moved before its step.
            EXPECT_EQ(enterExit, (std::vector<std::string>{"High>Trigger:Enter:Bucket@-13",
                                                           "High>Trigger:Exit:Bucket@17"}));
            carrier->GetComponent<Rigidbody>()->SetKinematic(true);
        } else {
            EXPECT_EQ(Drive(), kThroughTheHighGate);
        }
        Steps(1);
    }
}

}  // namespace
}  // namespace Testing

namespace Testing {
namespace {

// A body coasting at 5 m/s along X, watched at 60 frames per second over 50 Hz steps.
TEST_F(PhysicsTest, BodiesAreDrawnBetweenStepsWhileLogicReadsThePhysicsPose) {
    Object* cart = Sphere("Cart", Vec3(0), 0.5f);
    Body(cart, 1.0f, false)->SetVelocity(Vec3(5, 0, 0));
    Object* seat = Make("Seat", cart);  // a camera or a mesh riding on the body
    seat->GetTransform().SetLocalPosition(Vec3(0, 2, 0));
    Object* rock = Box("Rock", Vec3(0, -5, 0));  // a static collider: drawn as it is
    Body(rock, 1.0f, false);                     // a body at rest

    const float dt = 1.0f / 60.0f;
    float lastDrawn = 0.0f;
    for (int i = 1; i <= 60; ++i) {
        Frames(1, dt);
        const double time = world->GetTime().time;
        const Transform& t = cart->GetTransform();
        // Logic sees whole steps of 0.1 m; drawing follows the frame's time one step behind.
        EXPECT_NEAR(t.Position().x, 5.0f * static_cast<float>(world->GetTime().fixedTime), 1e-4f)
            << i;
        const float drawn = t.DrawnPosition().x;
        if (time > 0.02 + dt) {
            EXPECT_NEAR(drawn, 5.0f * static_cast<float>(time - 0.02), 1e-3f) << i;
            EXPECT_NEAR(drawn - lastDrawn, 5.0f * dt, 1e-3f) << i;  // no judder
        }
        lastDrawn = drawn;
        EXPECT_NEAR(
            Distance(seat->GetTransform().DrawnPosition(), t.DrawnPosition() + Vec3(0, 2, 0)), 0.0f,
            1e-4f);
        const Mat4 m = seat->GetTransform().DrawnLocalToWorld();
        EXPECT_NEAR(Distance(Vec3(m[3]), seat->GetTransform().DrawnPosition()), 0.0f, 1e-4f);
        EXPECT_EQ(rock->GetTransform().DrawnPosition(), rock->GetTransform().Position());
    }
    // Moved by code after the step: drawn where it was put, not where the steps were.
    cart->GetTransform().SetPosition(Vec3(50, 0, 0));
    EXPECT_EQ(cart->GetTransform().DrawnPosition(), Vec3(50, 0, 0));
    EXPECT_EQ(seat->GetTransform().DrawnPosition(), Vec3(50, 2, 0));
    // Nor across the teleport at the next step.
    Frames(1, 0.02f);
    EXPECT_NEAR(Distance(cart->GetTransform().DrawnPosition(), cart->GetTransform().Position()),
                0.0f, 0.11f);
    EXPECT_GT(cart->GetTransform().DrawnPosition().x, 49.9f);
}

// Turns its object about Y in every frame step, as a controller turns its character.
class FrameTurner : public Behaviour {
    SW_COMPONENT(FrameTurner, Behaviour)
public:
    void OnFrame() override { GetTransform().RotateWorld(Axis::Up, 3.0f); }
};
SW_REFLECT(FrameTurner) {}

// A body that code turns every frame after its steps keeps being drawn between them: its
// origin follows the frame's time, its turn is the one the code set. Also with its centre of
// mass off the origin, which the turn swings around.
TEST_F(PhysicsTest, BodiesTurnedByCodeAreStillDrawnBetweenSteps) {
    for (const Vec3 centre : {Vec3(0), Vec3(0.3f, 0.5f, -0.2f)}) {
        SCOPED_TRACE(centre.y);
        Object* cart = Sphere("Cart", Vec3(0), 0.5f);
        Rigidbody* rb = Body(cart, 1.0f, false);
        rb->SetCenterOfMass(centre);
        rb->SetVelocity(Vec3(5, 0, 0));
        cart->AddComponent<FrameTurner>();
        const float dt = 1.0f / 60.0f;
        const double start = world->GetTime().fixedTime;
        float last = 0.0f;
        for (int i = 1; i <= 60; ++i) {
            Frames(1, dt);
            const Transform& t = cart->GetTransform();
            const float drawn = t.DrawnPosition().x;
            const double time = world->GetTime().time - start;
            if (i > 2) {
                EXPECT_NEAR(drawn - last, 5.0f * dt, 1e-3f) << i;
            }
            if (time > 0.02) {
                EXPECT_NEAR(drawn, 5.0f * static_cast<float>(time - 0.02), 2e-3f) << i;
            }
            EXPECT_NEAR(glm::abs(glm::dot(t.DrawnRotation(), t.Rotation())), 1.0f, 1e-6f) << i;
            last = drawn;
        }
        world->Destroy(cart);
        Frames(1, dt);
    }
}

}  // namespace
}  // namespace Testing

namespace Testing {
namespace {

// Moves its object 0.1 m along X in every physics step, as a camera rig following a body does.
class StepMover : public Behaviour {
    SW_COMPONENT(StepMover, Behaviour)
public:
    void OnPhysicsStep() override { GetTransform().Translate(Vec3(0.1f, 0, 0)); }
};
SW_REFLECT(StepMover) {}

TEST_F(PhysicsTest, ObjectsPlacedInStepsCanBeDrawnBetweenThem) {
    Object* rig = Make("Rig");
    rig->AddComponent<StepMover>();
    Object* cam = Make("Camera", rig);
    cam->GetTransform().SetLocalPosition(Vec3(0, 0, -3));
    physics->SetInterpolated(*rig, true);
    physics->SetInterpolated(*rig, true);  // a second call changes nothing
    const float dt = 1.0f / 60.0f;
    float last = 0.0f;
    for (int i = 1; i <= 30; ++i) {
        Frames(1, dt);
        const double time = world->GetTime().time;
        EXPECT_NEAR(rig->GetTransform().Position().x,
                    5.0f * static_cast<float>(world->GetTime().fixedTime), 1e-4f);
        const float drawn = cam->GetTransform().DrawnPosition().x;
        if (time > 0.02 + dt) {
            EXPECT_NEAR(drawn - last, 5.0f * dt, 1e-3f) << i;
        }
        last = drawn;
    }
    physics->SetInterpolated(*rig, false);
    EXPECT_EQ(cam->GetTransform().DrawnPosition(), cam->GetTransform().Position());
    // Destroyed while interpolated: it leaves the list at the next step.
    physics->SetInterpolated(*rig, true);
    world->Destroy(rig);
    Frames(3, dt);
}

}  // namespace
}  // namespace Testing
