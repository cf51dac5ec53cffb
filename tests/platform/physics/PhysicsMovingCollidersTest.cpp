// Colliders that move without a body of their own: static colliders follow their transform
// (own values or any ancestor), and colliders on child objects of a body follow the child
// when an animation or code moves it, with queries, contacts and triggers at the moved place.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace Testing
