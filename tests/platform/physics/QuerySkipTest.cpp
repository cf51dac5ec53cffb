// Casts that pass through one character's colliders: its root's subtree and a detached bone.
#include <gtest/gtest.h>

#include "platform/physics/Physics.h"
#include "platform/physics/QuerySkip.h"
#include "tests/platform/physics/PhysicsFixture.h"

using namespace Engine;

namespace Testing {
namespace {

// A floor at y = 0 and, above it, a "character": a root with a body below it carrying a box,
// a bone body below that, and a second bone that hangs free in the world (as a limp root bone
// does). Another character's box stands beside it.
class QuerySkipTest : public PhysicsTest {
protected:
    QuerySkipTest() {
        Box("Floor", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
        root_ = Make("Character");
        body_ = Box("Body", Vec3(0, 1, 0), Vec3(0.6f, 0.4f, 0.6f), root_);
        Body(body_, 70, false)->SetKinematic(true);
        Body(Box("Arm", Vec3(0, 2, 0), Vec3(0.2f), body_), 2, false)->SetKinematic(true);
        free_ = Box("Hips", Vec3(0, 3, 0), Vec3(0.3f));
        Body(free_, 10, false)->SetKinematic(true);
        Box("Other", Vec3(3, 1, 0), Vec3(0.6f, 0.4f, 0.6f));
        Steps(1);
    }
    Object *root_, *body_, *free_;
};

TEST_F(QuerySkipTest, CastsPassThroughTheSubtreesOnlyOfTheNamedObjects) {
    const QuerySkip character{root_, free_};
    const QuerySkip rootOnly{root_, nullptr};
    struct Case {
        const char* name;
        const QuerySkip* skip;  // null: the plain cast
        Vec3 origin;
        const char* expect;
    };
    const Case cases[] = {
        {"plain cast sees the free bone first", nullptr, {0, 5, 0}, "Hips"},
        {"root and free bone: the floor", &character, {0, 5, 0}, "Floor"},
        {"root only: the free bone still counts", &rootOnly, {0, 5, 0}, "Hips"},
        {"below the free bone: the root's child bone", &rootOnly, {0, 2.5f, 0}, "Floor"},
        {"plain cast below the free bone: the child bone", nullptr, {0, 2.5f, 0}, "Arm"},
        {"another character is not skipped", &character, {3, 5, 0}, "Other"},
        {"an empty skip skips nothing", nullptr, {0, 1.5f, 0}, "Body"},
    };
    const QuerySkip empty;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QuerySkip& skip = c.skip ? *c.skip : empty;
        RayHit ray, sphere;
        ASSERT_TRUE(Physics::Raycast(*world, skip, c.origin, -Axis::Up, ray, 10.0f));
        EXPECT_EQ(ray.object->Name(), c.expect);
        ASSERT_TRUE(Physics::SphereCast(*world, skip, c.origin, 0.05f, -Axis::Up, sphere, 10.0f));
        EXPECT_EQ(sphere.object->Name(), c.expect);
        RayHit all[8];
        const int n = Physics::RaycastAll(*world, skip, c.origin, -Axis::Up, all, 8, 10.0f);
        ASSERT_GT(n, 0);
        EXPECT_EQ(all[0].object->Name(), c.expect);
        EXPECT_EQ(all[n - 1].object->Name(), "Floor");
    }
    // The mask still applies on top of the skip.
    RayHit hit;
    EXPECT_FALSE(Physics::Raycast(*world, character, {0, 5, 0}, -Axis::Up, hit, 10.0f, 0u));
}

}  // namespace
}  // namespace Testing
