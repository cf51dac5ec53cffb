// Every query against known geometry: hits and misses, masks and the default layer set,
// nearest against all, buffers, triggers and casts that start inside a collider.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/core/Random.h"
#include "platform/physics/HeightFieldCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsLayers.h"
#include "tests/platform/physics/PhysicsFixture.h"

using namespace Engine;

namespace Testing {
namespace {

// Sends rays, lines, spheres and overlap tests into small scenes built from known shapes and
// compares the answers with distances that can be worked out by hand. PhysicsTest supplies the
// world, the physics object, the log and the helpers that make boxes, spheres and bodies;
// QueryTest adds a fixed row of boxes along +Z. Later tests cover the layer names read from
// project files, the Physics facade on a world with and without physics, and statics that are
// added, moved and switched off between queries. Changes of transform need a Steps call before
// queries see them, while added or deactivated colliders show at once.
constexpr float kEps = 1e-4f;

// Three unit boxes along +Z at z = 5, 10, 15 (the middle one on the ignore-ray-cast layer)
// and a trigger volume at z = 2.
class QueryTest : public PhysicsTest {
protected:
    // GoogleTest builds a new fixture for each test, so the row starts out the same every time. A
    // unit box reaches 0.5 either side of its centre, so the faces towards the origin lie at z =
    // 4.5, 9.5, 14.5 and, for the trigger, 1.5. The expected distances below are derived from
    // these numbers.
    QueryTest() {
        near_ = Box("Near", Vec3(0, 0, 5));
        middle_ = Box("Middle", Vec3(0, 0, 10));
        middle_->SetLayer(PhysicsLayers::kIgnoreRaycast);
        far_ = Box("Far", Vec3(0, 0, 15));
        // Layer 4 is part of the default ray-cast set but differs from Near's layer, so a mask can
        // pick out Far alone.
        far_->SetLayer(4);
        trigger_ = Box("Trigger", Vec3(0, 0, 2));
        trigger_->GetComponent<BoxCollider>()->SetTrigger(true);
    }
    Object *near_, *middle_, *far_, *trigger_;
};

TEST_F(QueryTest, RaycastTable) {
    // One ray and its expected answer. The distance is in world units along the normalised
    // direction and is not looked at when a miss is expected.
    struct Case {
        const char* name;
        Vec3 origin, dir;
        float maxDistance;
        uint32_t mask;
        QueryTriggers triggers;
        const char* expect;  // null for a miss
        float distance;
    };
    const uint32_t all = PhysicsLayers::kAllLayers;
    const uint32_t def = PhysicsLayers::kDefaultRaycastLayers;
    // Each distance is the gap from the origin to the first face that may be hit. From z = 7 that
    // is 9.5 - 7 = 2.5 to Middle, or 14.5 - 7 = 7.5 to Far when the mask leaves Middle out. The
    // near misses sit just beyond a limit: a range of 4.4 against a face at 4.5, and x = 0.6
    // against a half width of 0.5.
    const Case cases[] = {
        {"nearest", {0, 0, 0}, {0, 0, 1}, INFINITY, def, QueryTriggers::Ignore, "Near", 4.5f},
        {"unnormalised direction",
         {0, 0, 0},
         {0, 0, 7},
         INFINITY,
         def,
         QueryTriggers::Ignore,
         "Near",
         4.5f},
        {"too short", {0, 0, 0}, {0, 0, 1}, 4.4f, def, QueryTriggers::Ignore, nullptr, 0},
        {"wrong way", {0, 0, 0}, {0, 0, -1}, INFINITY, def, QueryTriggers::Ignore, nullptr, 0},
        {"beside", {0.6f, 0, 0}, {0, 0, 1}, INFINITY, all, QueryTriggers::Ignore, nullptr, 0},
        {"triggers on request",
         {0, 0, 0},
         {0, 0, 1},
         INFINITY,
         def,
         QueryTriggers::Collide,
         "Trigger",
         1.5f},
        {"starts inside Near",
         {0, 0, 5},
         {0, 0, 1},
         INFINITY,
         def,
         QueryTriggers::Ignore,
         "Far",
         9.5f},
        {"default skips ignore-ray-cast",
         {0, 0, 7},
         {0, 0, 1},
         INFINITY,
         def,
         QueryTriggers::Ignore,
         "Far",
         7.5f},
        {"all layers sees it",
         {0, 0, 7},
         {0, 0, 1},
         INFINITY,
         all,
         QueryTriggers::Ignore,
         "Middle",
         2.5f},
        {"mask of Water only",
         {0, 0, 0},
         {0, 0, 1},
         INFINITY,
         PhysicsLayers::Bit(4),
         QueryTriggers::Ignore,
         "Far",
         14.5f},
        {"empty mask", {0, 0, 0}, {0, 0, 1}, INFINITY, 0u, QueryTriggers::Ignore, nullptr, 0},
        {"from the side",
         {-10, 0, 15},
         {1, 0, 0},
         INFINITY,
         def,
         QueryTriggers::Ignore,
         "Far",
         9.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RayHit hit;
        const bool got = physics->Raycast(c.origin, c.dir, hit, c.maxDistance, c.mask, c.triggers);
        EXPECT_EQ(got, c.expect != nullptr);
        // The overload without a hit result has to agree with the full one for the same arguments.
        EXPECT_EQ(physics->Raycast(c.origin, c.dir, c.maxDistance, c.mask, c.triggers), got);
        // Leaves the case when either side says miss, because the checks below read both the hit
        // object and the expected name. A disagreement has already been recorded by the first
        // comparison.
        if (!got || !c.expect) continue;
        ASSERT_TRUE(hit.object);
        EXPECT_EQ(hit.object->Name(), c.expect);
        EXPECT_NEAR(hit.distance, c.distance, kEps);
        EXPECT_EQ(hit.collider.Get(), hit.object->GetComponent<Collider>());
        // None of the boxes was given a body, so a hit on them carries no rigidbody.
        EXPECT_FALSE(hit.rigidbody);
        // Rebuilding the hit point needs a unit direction. With the raw {0, 0, 7} a distance of
        // 4.5 would land at z = 31.5 instead of 4.5.
        const Vec3 dir = Normalized(c.dir);
        EXPECT_NEAR(Distance(hit.point, c.origin + dir * c.distance), 0.0f, kEps);
        EXPECT_NEAR(Dot(hit.normal, dir), -1.0f, kEps);  // faces are hit head on here
    }
}

TEST_F(QueryTest, RaycastAllIsSortedAndTruncatesToTheNearest) {
    RayHit hits[8];
    // From z = -10 the four faces are 11.5, 14.5, 19.5 and 24.5 away, which gives the order below.
    // The boxes were created as Near, Middle, Far, Trigger, so creation order would not pass.
    const int n = physics->RaycastAll(Vec3(0, 0, -10), Vec3(0, 0, 1), hits, 8, INFINITY,
                                      PhysicsLayers::kAllLayers, QueryTriggers::Collide);
    ASSERT_EQ(n, 4);
    const char* order[] = {"Trigger", "Near", "Middle", "Far"};
    for (int i = 0; i < n; ++i) EXPECT_EQ(hits[i].object->Name(), order[i]);
    // With room for two hits, the two nearest must be kept and not the first two found. Taking
    // them in creation order would leave Middle in the second slot instead of Near.
    EXPECT_EQ(physics->RaycastAll(Vec3(0, 0, -10), Vec3(0, 0, 1), hits, 2, INFINITY,
                                  PhysicsLayers::kAllLayers, QueryTriggers::Collide),
              2);
    EXPECT_EQ(hits[1].object->Name(), "Near");
    // Without a mask: no trigger, no ignore-ray-cast layer.
    const auto list = physics->RaycastAll(Vec3(0, 0, -10), Vec3(0, 0, 1));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].object->Name(), "Near");
    EXPECT_EQ(list[1].object->Name(), "Far");
}

// The query tree of the statics is built inside a load, so the first step's queries find it
// ready; a second load (the first scene's statics gone, others come) builds it again there.
TEST_F(PhysicsTest, ALoadBuildsTheStaticTreeSoTheFirstStepAfterItDoesNot) {
    const auto rows = [this](const std::string& scene, int count, float z) {
        world->RegisterScene(scene, [=](World& w) {
            for (int i = 0; i < count; ++i) {
                Object* o = w.CreateObject("Static");
                o->GetTransform().SetPosition(
                    Vec3(static_cast<float>(i % 20) * 2.0f, static_cast<float>(i / 20) * 2.0f, z));
                o->AddComponent<BoxCollider>()->SetSize(Vec3(1.0f));
            }
        });
    };
    rows("Near", 400, 5.0f);
    rows("Far", 100, 9.0f);
    for (const auto& [scene, z] : {std::pair{"Near", 5.0f}, {"Far", 9.0f}, {"Near", 5.0f}}) {
        SCOPED_TRACE(scene);
        ASSERT_TRUE(world->LoadSceneNow(scene));
        const uint64_t built = physics->StaticTreeBuilds();
        Steps(1);
        RayHit hit;
        ASSERT_TRUE(physics->Raycast(Vec3(0, 0, 0), Vec3(0, 0, 1), hit, 20.0f));
        EXPECT_NEAR(hit.distance, z - 0.5f, 1e-4f);
        EXPECT_EQ(physics->StaticTreeBuilds(), built);
    }
}

// A scene's statics leave together as it unloads; what is kept across the load stays in the
// broadphase: a kept ledge still carries the kept crate resting on it and still meets rays,
// while none of the scene's rows is found any more, and the next scene's are.
TEST_F(PhysicsTest, AnUnloadTakesTheScenesStaticsAndKeepsWhatIsKept) {
    const auto rows = [this](const std::string& scene, float z) {
        world->RegisterScene(scene, [=](World& w) {
            for (int i = 0; i < 300; ++i) {
                Object* o = w.CreateObject("Static");
                o->GetTransform().SetPosition(
                    Vec3(static_cast<float>(i % 20) * 2.0f, static_cast<float>(i / 20) * 2.0f, z));
                o->AddComponent<BoxCollider>()->SetSize(Vec3(1.0f));
            }
        });
    };
    rows("Near", 5.0f);
    rows("Far", 9.0f);
    ASSERT_TRUE(world->LoadSceneNow("Near"));
    Object* ledge = Box("Ledge", Vec3(-20, 0, 0), Vec3(4, 1, 4));
    ledge->KeepOnSceneLoad();
    Object* crate = Box("Crate", Vec3(-20, 1.0f, 0), Vec3(1.0f));
    crate->KeepOnSceneLoad();
    Rigidbody* rb = Body(crate);
    Steps(100);  // the crate comes to rest on the ledge and sleeps
    const float restY = rb->Position().y;
    EXPECT_NEAR(restY, 1.0f, 0.02f);
    for (const auto& [scene, z] : {std::pair{"Far", 9.0f}, {"Near", 5.0f}}) {
        SCOPED_TRACE(scene);
        ASSERT_TRUE(world->LoadSceneNow(scene));
        Steps(60);
        EXPECT_NEAR(rb->Position().y, restY, 0.02f) << "the crate still rests on the ledge";
        RayHit hit;
        ASSERT_TRUE(physics->Raycast(Vec3(-19, 5, 0), Vec3(0, -1, 0), hit, 20.0f));
        EXPECT_EQ(hit.object, ledge);
        ASSERT_TRUE(physics->Raycast(Vec3(0, 0, 0), Vec3(0, 0, 1), hit, 20.0f));
        EXPECT_NEAR(hit.distance, z - 0.5f, 1e-4f) << "the scene's first row, not the last one's";
        Collider* found[4];
        EXPECT_EQ(physics->OverlapSphere(Vec3(0, 0, z == 5.0f ? 9.0f : 5.0f), 0.6f, found, 4), 0);
    }
}

TEST_F(QueryTest, LinecastBetweenPoints) {
    RayHit hit;
    EXPECT_TRUE(physics->Linecast(Vec3(0, 0, 0), Vec3(0, 0, 6), &hit));
    EXPECT_EQ(hit.object->Name(), "Near");
    // The segment ends at z = 4, half a unit before Near's face, so the end point limits the cast.
    EXPECT_FALSE(physics->Linecast(Vec3(0, 0, 0), Vec3(0, 0, 4)));
    EXPECT_FALSE(physics->Linecast(Vec3(0, 0, 3), Vec3(0, 0, 3)));  // no length
    // Cast backwards, the line meets Far's other face at z = 15.5. The distance is 20 - 15.5 = 4.5
    // world units, not the fraction 0.75 of the 6 unit segment.
    EXPECT_TRUE(physics->Linecast(Vec3(0, 0, 20), Vec3(0, 0, 14), &hit, PhysicsLayers::kAllLayers));
    EXPECT_EQ(hit.object->Name(), "Far");
    EXPECT_NEAR(hit.distance, 4.5f, kEps);
}

TEST_F(QueryTest, SphereCastsFacesEdgesAndStartOverlap) {
    RayHit hit;
    // Face: the sphere's centre stops radius short of the face.
    ASSERT_TRUE(physics->SphereCast(Vec3(0, 0, 0), 0.5f, Vec3(0, 0, 1), hit));
    EXPECT_EQ(hit.object->Name(), "Near");
    // The distance is how far the centre travels, 4.5 - 0.5 = 4.0, while the hit point lies on the
    // box's surface at z = 4.5.
    EXPECT_NEAR(hit.distance, 4.0f, kEps);
    EXPECT_NEAR(hit.point.z, 4.5f, kEps);
    // Passing beside the box, the sphere grazes its edge: |x - 0.5| = r at the corner line.
    ASSERT_TRUE(physics->SphereCast(Vec3(0.8f, 0, 0), 0.5f, Vec3(0, 0, 1), hit));
    // The centre passes 0.8 - 0.5 = 0.3 beside the edge. Contact comes when the distance to the
    // edge equals the radius, so the centre is sqrt(0.25 - 0.09) = 0.4 before z = 4.5 and has
    // travelled 4.1.
    const float dz = std::sqrt(0.25f - 0.09f);  // centre 0.3 beside the edge
    EXPECT_NEAR(hit.distance, 4.5f - dz, 1e-3f);
    EXPECT_NEAR(hit.point.x, 0.5f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
    // At x = 1.2 the gap to the box is 0.7, more than the radius of 0.5, so the sphere passes
    // clear.
    EXPECT_FALSE(physics->SphereCast(Vec3(1.2f, 0, 0), 0.5f, Vec3(0, 0, 1), hit));
    // Starting overlapping Near: it is not reported, the next one is.
    ASSERT_TRUE(physics->SphereCast(Vec3(0, 0, 4.2f), 0.5f, Vec3(0, 0, 1), hit));
    EXPECT_EQ(hit.object->Name(), "Far");
    // The range limits the travel of the centre: contact needs 4.0, so 3.9 is too short even
    // though the sphere's front would reach 4.4.
    EXPECT_FALSE(physics->SphereCast(Vec3(0, 0, 0), 0.5f, Vec3(0, 0, 1), hit, 3.9f));
}

TEST_F(PhysicsTest, OverlapSphereFillsTheBufferAndStops) {
    for (int i = 0; i < 5; ++i) Sphere("S" + std::to_string(i), Vec3(i * 0.5f, 0, 0), 0.2f);
    Sphere("Away", Vec3(20, 0, 0), 0.2f);
    Box("Trigger", Vec3(0, 0, 0))->GetComponent<Collider>()->SetTrigger(true);
    Collider* buf[8] = {};
    EXPECT_EQ(physics->OverlapSphere(Vec3(1, 0, 0), 2.0f, buf, 8), 5);
    EXPECT_EQ(physics->OverlapSphere(Vec3(1, 0, 0), 2.0f, buf, 8, PhysicsLayers::kAllLayers,
                                     QueryTriggers::Collide),
              6);
    // Only the trigger: the solid spheres are not even tested.
    ASSERT_EQ(physics->OverlapSphere(Vec3(1, 0, 0), 2.0f, buf, 8, PhysicsLayers::kAllLayers,
                                     QueryTriggers::Only),
              1);
    EXPECT_EQ(buf[0]->GetObject().Name(), "Trigger");
    Collider* small[3] = {};
    EXPECT_EQ(physics->OverlapSphere(Vec3(1, 0, 0), 2.0f, small, 3), 3);
    for (Collider* c : small) EXPECT_NE(c, nullptr);
    EXPECT_EQ(physics->OverlapSphere(Vec3(1, 0, 0), 2.0f, small, 0), 0);
    EXPECT_EQ(physics->OverlapSphere(Vec3(20, 0, 0.5f), 0.31f, buf, 8), 1);
    EXPECT_EQ(physics->OverlapSphere(Vec3(20, 0, 0.5f), 0.29f, buf, 8), 0);
}

TEST_F(PhysicsTest, CapsulesSpheresAndRotatedBoxes) {
    Object* cap = Make("Capsule");
    cap->GetTransform().SetPosition(Vec3(0, 0, 10));
    auto* cc = cap->AddComponent<CapsuleCollider>();
    cc->SetRadius(0.5f);
    // The height includes both caps. With radius 0.5 the cap centres lie at y = ±1.0, which the
    // upper cap check below relies on.
    cc->SetHeight(3.0f);  // tips at y = ±1.5
    Sphere("Ball", Vec3(5, 0, 0), 1.0f);
    Object* turned = Box("Turned", Vec3(-5, 0, 0), Vec3(2.0f));
    turned->GetTransform().SetRotation(AngleAxis(45.0f, Axis::Up));
    Steps(1);  // the turned box is a static collider that moved: it follows its transform
    RayHit hit;
    ASSERT_TRUE(physics->Raycast(Vec3(0, 5, 10), Vec3(0, -1, 0), hit));
    // The ray falls from y = 5 to the upper tip at 1.5, which is 3.5.
    EXPECT_NEAR(hit.distance, 3.5f, kEps);
    ASSERT_TRUE(physics->Raycast(Vec3(0, 1.2f, 0), Vec3(0, 0, 1), hit));
    // At y = 1.2 the ray passes 0.2 above the cap's centre, so the surface is sqrt(0.25 - 0.04),
    // about 0.458, in front of the axis and the distance is about 9.542.
    EXPECT_NEAR(hit.distance, 10.0f - std::sqrt(0.25f - 0.04f), 1e-4f);  // upper cap
    ASSERT_TRUE(physics->Raycast(Vec3(0, 0, 0), Vec3(1, 0, 0), hit));
    EXPECT_EQ(hit.object->Name(), "Ball");
    EXPECT_NEAR(hit.distance, 4.0f, kEps);
    EXPECT_NEAR(hit.normal.x, -1.0f, kEps);
    ASSERT_TRUE(physics->Raycast(Vec3(0, 0, 0), Vec3(-1, 0, 0), hit));
    EXPECT_EQ(hit.object->Name(), "Turned");
    // A square of side 2 turned by 45 degrees reaches half its diagonal, about 1.414, towards the
    // origin, giving about 3.586. Without the turn the face would be 4.0 away.
    EXPECT_NEAR(hit.distance, 5.0f - std::sqrt(2.0f), 1e-4f);  // the corner points at us
    // A ray from inside the capsule does not see it.
    EXPECT_FALSE(physics->Raycast(Vec3(0, 0, 10), Vec3(0, 1, 0), hit));
}

TEST_F(PhysicsTest, MeshAndHeightFieldAreHitFromAbove) {
    Object* ground = Make("Mesh");
    ground->GetTransform().SetPosition(Vec3(0, 1, 0));
    auto* mc = ground->AddComponent<MeshCollider>();
    ASSERT_TRUE(mc->SetMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2}));
    EXPECT_FALSE(mc->SetMesh({{0, 0, 0}}, {0, 1, 2}));
    EXPECT_TRUE(log.ContainsError("index 1 is 1 but there are only 1 vertices"));
    Object* terrain = Make("Terrain");
    terrain->GetTransform().SetPosition(Vec3(20, 0, 0));
    auto* hf = terrain->AddComponent<HeightFieldCollider>();
    // A slope rising along X from 0 to 2 over 4 m.
    std::vector<float> h;
    for (int z = 0; z < 3; ++z)
        for (int x = 0; x < 3; ++x) h.push_back(static_cast<float>(x));
    ASSERT_TRUE(hf->SetHeights(3, 3, 2.0f, h));
    EXPECT_FALSE(hf->SetHeights(3, 3, 2.0f, {1.0f}));
    EXPECT_TRUE(log.ContainsError("1 heights for 3 x 3 samples"));
    RayHit hit;
    ASSERT_TRUE(physics->Raycast(Vec3(1, 10, 1), Vec3(0, -1, 0), hit));
    EXPECT_EQ(hit.object->Name(), "Mesh");
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
    ASSERT_TRUE(physics->Raycast(Vec3(20, 10, 0), Vec3(0, -1, 0), hit));
    EXPECT_EQ(hit.object->Name(), "Terrain");
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);  // the middle of the slope
    ASSERT_TRUE(physics->SphereCast(Vec3(1, 10, 1), 0.5f, Vec3(0, -1, 0), hit));
    EXPECT_NEAR(hit.distance, 8.5f, 1e-2f);
    Collider* buf[4];
    EXPECT_EQ(physics->OverlapSphere(Vec3(0, 1.2f, 0), 0.5f, buf, 4), 1);
    EXPECT_EQ(physics->OverlapSphere(Vec3(0, 2.0f, 0), 0.5f, buf, 4), 0);
}

// Rays and sphere casts against a bumpy height field, placed, turned and scaled, cast by cast
// against a reference that walks each cast in 4 mm steps, measures the distance to the
// surface with the exact ClosestPoint and narrows the first step that touches by halving.
// Every cast must agree on hit or miss and meet within 1 mm; a cast that grazes the surface
// within the reference's own step is too close to call and left out.
TEST_F(PhysicsTest, CastsMeetAHeightFieldWhereTheExactSurfaceIs) {
    Object* field = Make("Field");
    field->GetTransform().SetPosition(Vec3(3, -1, 2));
    field->GetTransform().SetRotation(AngleAxis(30.0f, Axis::Up));
    field->GetTransform().SetLocalScale(Vec3(1.5f, 0.8f, 1.0f));
    auto* hf = field->AddComponent<HeightFieldCollider>();
    Random random(11);
    const int n = 9;
    std::vector<float> heights;
    for (int k = 0; k < n * n; ++k) heights.push_back(random.Range(0.0f, 3.0f));
    ASSERT_TRUE(hf->SetHeights(n, n, 1.0f, heights));
    Steps(1);
    const float step = 0.004f;
    const auto gap = [&](const Vec3& p, float r) { return Length(hf->ClosestPoint(p) - p) - r; };
    int compared = 0, hits = 0;
    for (int k = 0; k < 160; ++k) {
        const float r = k % 4 == 0 ? 0.0f : random.Range(0.05f, 1.0f);
        const Vec3 from(random.Range(-5.0f, 11.0f), random.Range(2.5f, 6.0f),
                        random.Range(-4.0f, 8.0f));
        // Mostly down onto the field, some nearly level ones that skim it.
        const Vec3 dir = Normalized(Vec3(random.Range(-1.0f, 1.0f),
                                         k % 3 == 0 ? random.Range(-0.3f, 0.05f) : -1.0f,
                                         random.Range(-1.0f, 1.0f)));
        const float length = 12.0f;
        if (gap(from, r) <= 0.01f) continue;  // starts touching: the layer passes through
        // Under the field counts as inside the ground only when reached through its surface:
        // a ray that passes in under its edge has met nothing.
        const auto over = [&](const Vec3& p) {
            const Vec3 l = field->GetTransform().InverseTransformPoint(p);
            return std::fabs(l.x) <= (n - 1) * 0.5f && std::fabs(l.z) <= (n - 1) * 0.5f;
        };
        float touch = -1.0f, closest = INFINITY;
        bool underTheEdge = false;
        for (float t = step; t <= length && !underTheEdge; t += step) {
            const float g = gap(from + dir * t, r);
            closest = std::min(closest, g);
            if (g > 0.0f) continue;
            underTheEdge = r == 0.0f && !over(from + dir * (t - step));
            if (underTheEdge) break;
            float lo = t - step, hi = t;
            for (int i = 0; i < 30; ++i) {
                const float mid = (lo + hi) * 0.5f;
                (gap(from + dir * mid, r) > 0.0f ? lo : hi) = mid;
            }
            touch = hi;
            break;
        }
        // Grazing the surface within a step of the reference: too close to call.
        if (underTheEdge || (touch < 0.0f && closest < step)) continue;
        ++compared;
        RayHit hit;
        const bool layer = r > 0.0f ? physics->SphereCast(from, r, dir, hit, length)
                                    : physics->Raycast(from, dir, hit, length);
        const std::string what = "cast " + std::to_string(k) + " radius " + std::to_string(r);
        ASSERT_EQ(layer, touch >= 0.0f) << what << ", reference " << touch;
        if (!layer) continue;
        ++hits;
        EXPECT_EQ(hit.collider, hf) << what;
        EXPECT_NEAR(hit.distance, touch, 1e-3f) << what;
        // The point touched lies on the surface, r from the sphere's centre, under the normal.
        const Vec3 center = from + dir * hit.distance;
        EXPECT_NEAR(Length(hf->ClosestPoint(hit.point) - hit.point), 0.0f, 1e-3f) << what;
        EXPECT_NEAR(Length(center - hit.point), r, 1e-3f) << what;
        EXPECT_NEAR(Length(hit.normal), 1.0f, 1e-4f) << what;
        if (r > 0.0f) {
            EXPECT_NEAR(Length(hit.point + hit.normal * r - center), 0.0f, 1e-3f) << what;
        }
    }
    EXPECT_GT(hits, 40) << "of " << compared << " casts compared";
}

// The engine names its own layers only; a project file names the game's and sets the
// collision matrix that new worlds start from.
class PhysicsLayersTest : public PhysicsTest {
protected:
    // Layer names and the collision matrix are static state shared by the whole process. Without
    // the reset, a later test would find Water already named.
    ~PhysicsLayersTest() override { PhysicsLayers::ResetProject(); }
};

TEST_F(PhysicsLayersTest, NamesNumbersAndMasksFromTheProjectFile) {
    EXPECT_EQ(PhysicsLayers::NameToLayer("Default"), 0);
    EXPECT_EQ(PhysicsLayers::NameToLayer("IgnoreRaycast"), 2);
    EXPECT_EQ(PhysicsLayers::NameToLayer("UI"), 5);
    EXPECT_EQ(PhysicsLayers::NameToLayer("Water"), -1);  // the game's, not the engine's
    std::string error;
    // The collision pairs may use names given in the same file as well as the engine's own, such
    // as UI. The unrelated top-level key is accepted.
    ASSERT_TRUE(PhysicsLayers::ParseProject(R"({"physics": {
        "layers": [{"layer": 4, "name": "Water"}, {"layer": 31, "name": "Ground"}],
        "noCollisions": [["Water", "Ground"], ["UI", "UI"]]}, "other": 1})",
                                            "project.json", error))
        << error;
    EXPECT_EQ(PhysicsLayers::NameToLayer("Water"), 4);
    EXPECT_EQ(PhysicsLayers::NameToLayer("Ground"), 31);
    EXPECT_EQ(PhysicsLayers::NameToLayer("Nothing"), -1);
    EXPECT_EQ(PhysicsLayers::NameToLayer(""), -1);
    EXPECT_EQ(PhysicsLayers::LayerToName(31), "Ground");
    // A free layer and a number past the last layer, 31, both give an empty name and no error.
    EXPECT_EQ(PhysicsLayers::LayerToName(30), "");
    EXPECT_EQ(PhysicsLayers::LayerToName(32), "");
    // An unknown name adds no bit to the mask. The shift has to be unsigned because Ground uses
    // bit 31.
    EXPECT_EQ(PhysicsLayers::GetMask({"Water", "Ground", "Nope"}), (1u << 4) | (1u << 31));
    EXPECT_EQ(PhysicsLayers::kDefaultRaycastLayers & (1u << 2), 0u);

    // A world made now starts from the matrix; the one made before keeps its own.
    EXPECT_TRUE(physics->LayersCollide(4, 31));
    PhysicsWorld fresh;
    EXPECT_FALSE(fresh.LayersCollide(4, 31));
    // One listed pair blocks both orders, so the matrix stays symmetric. The UI pair shows that a
    // layer can also be kept from colliding with itself.
    EXPECT_FALSE(fresh.LayersCollide(31, 4));
    EXPECT_FALSE(fresh.LayersCollide(5, 5));
    EXPECT_TRUE(fresh.LayersCollide(4, 4));
    EXPECT_TRUE(fresh.LayersCollide(0, 31));

    // The game's shipped project file reads cleanly.
    EXPECT_TRUE(PhysicsLayers::LoadProject(SourceDir() + "/assets/project.json", error)) << error;
}

TEST_F(PhysicsLayersTest, BadProjectFilesNameTheFileAndPlaceAndChangeNothing) {
    std::string error;
    ASSERT_TRUE(PhysicsLayers::ParseProject(
        R"({"physics": {"layers": [{"layer": 4, "name": "Water"}]}})", "good.json", error));
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"{", "p.json: invalid JSON at byte 2"},
        // A number beyond a double is refused at its place.
        {R"({"physics": {"layers": [{"layer": 1e400, "name": "A"}]}})",
         "p.json: /physics/layers/0/layer: invalid JSON at byte"},
        {"[1]", "p.json: must hold a JSON object"},
        {R"({"physics": 3})", "p.json: /physics: must be an object"},
        {R"({"physics": {"layer": []}})", "p.json: /physics/layer: is not a key"},
        {R"({"physics": {"layers": {}}})", "p.json: /physics/layers: must be an array"},
        {R"({"physics": {"layers": [{"layer": 4}]}})", "p.json: /physics/layers/0: must be {"},
        {R"({"physics": {"layers": [{"layer": 2.5, "name": "A"}]}})",
         "p.json: /physics/layers/0/layer: must be a whole number"},
        {R"({"physics": {"layers": [{"layer": 32, "name": "A"}]}})",
         "p.json: /physics/layers/0/layer: is 32, not a free layer"},
        {R"({"physics": {"layers": [{"layer": 2, "name": "A"}]}})",
         "p.json: /physics/layers/0/layer: is 2, not a free layer"},
        {R"({"physics": {"layers": [{"layer": 6, "name": ""}]}})",
         "p.json: /physics/layers/0/name: must be a non-empty text"},
        {R"({"physics": {"layers": [{"layer": 6, "name": "A"}, {"layer": 7, "name": "A"}]}})",
         "p.json: /physics/layers/1/name: \"A\" names a layer already"},
        {R"({"physics": {"layers": [{"layer": 6, "name": "UI"}]}})",
         "p.json: /physics/layers/0/name: \"UI\" names a layer already"},
        {R"({"physics": {"layers": [{"layer": 6, "name": "A"}, {"layer": 6, "name": "B"}]}})",
         "p.json: /physics/layers/1/layer: layer 6 is named already"},
        {R"({"physics": {"noCollisions": [["Default"]]}})",
         "p.json: /physics/noCollisions/0: must be a pair"},
        {R"({"physics": {"noCollisions": [["Default", "Lava"]]}})",
         "p.json: /physics/noCollisions/0/1: \"Lava\" is not a layer name"},
        {R"({"physics": {"noCollisions": [[0, "Default"]]}})",
         "p.json: /physics/noCollisions/0/0: must be a layer name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        error.clear();
        EXPECT_FALSE(PhysicsLayers::ParseProject(c.text, "p.json", error));
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
        EXPECT_EQ(PhysicsLayers::NameToLayer("Water"), 4);  // the good file's names stay
        EXPECT_EQ(PhysicsLayers::ProjectCollisionRow(0), PhysicsLayers::kAllLayers);
    }
    // A name from the file is quoted short, with its control characters escaped.
    const std::string longName = std::string(5000, 'n') + "\\u0001";
    EXPECT_FALSE(PhysicsLayers::ParseProject(R"({"physics": {"layers": [{"layer": 6, "name": ")" +
                                                 longName + R"("}, {"layer": 7, "name": ")" +
                                                 longName + R"("}]}})",
                                             "p.json", error));
    EXPECT_NE(error.find("names a layer already"), std::string::npos) << error;
    EXPECT_LT(error.size(), 300u) << error;
    EXPECT_FALSE(PhysicsLayers::ParseProject(
        "{\"physics\": {\"noCollisions\": [[\"a\\u0000b\", \"Default\"]]}}", "p.json", error));
    EXPECT_NE(error.find("\"a\\x00b\" is not a layer name"), std::string::npos) << error;

    // Only a regular file is read: a named pipe in its place would block the game.
    TempDir dir;
    const std::string fifo = dir.Path() + "/project.json";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string files[][2] = {
        {"/nonexistent/project.json", "cannot be opened (No such file or directory)"},
        {fifo, "is not a regular file"},
        {dir.Path(), "is not a regular file (a folder)"},
        {"/dev/zero", "is not a regular file"},
    };
    for (const auto& f : files) {
        EXPECT_FALSE(PhysicsLayers::LoadProject(f[0], error));
        EXPECT_EQ(error, f[0] + ": " + f[1]);
    }
}

}  // namespace
}  // namespace Testing

namespace Testing {
namespace {

TEST_F(PhysicsTest, FacadeForwardsAndIsSafeWithoutPhysics) {
    Box("Target", Vec3(0, 0, 5));
    RayHit hit;
    EXPECT_TRUE(Physics::Raycast(*world, Vec3(0), Vec3(0, 0, 1), hit));
    EXPECT_EQ(hit.object->Name(), "Target");
    EXPECT_TRUE(Physics::Linecast(*world, Vec3(0), Vec3(0, 0, 6)));
    EXPECT_TRUE(Physics::SphereCast(*world, Vec3(0), 0.2f, Vec3(0, 0, 1), hit));
    Collider* buf[2];
    EXPECT_EQ(Physics::OverlapSphere(*world, Vec3(0, 0, 5), 0.1f, buf, 2), 1);
    EXPECT_EQ(Physics::Gravity(*world), Vec3(0, -9.81f, 0));
    // This world gets no physics subsystem, so the facade answers with a miss or a count of zero.
    World bare(1);
    EXPECT_FALSE(Physics::Raycast(bare, Vec3(0), Vec3(0, 0, 1), hit));
    EXPECT_EQ(Physics::OverlapSphere(bare, Vec3(0), 1.0f, buf, 2), 0);
    // Components on a world without physics keep their values and do nothing else.
    Object* o = bare.CreateObject("Lonely");
    auto* rb = o->AddComponent<Rigidbody>();
    rb->SetVelocity(Vec3(1, 0, 0));
    rb->AddForce(Vec3(5, 0, 0));
    EXPECT_EQ(rb->Velocity(), Vec3(1, 0, 0));
    // The collider sits on the same object as a Rigidbody, but without physics the two are not
    // connected.
    EXPECT_EQ(o->AddComponent<BoxCollider>()->AttachedRigidbody(), nullptr);
}

}  // namespace
}  // namespace Testing

namespace Testing {
namespace {

// Rays find statics wherever they are after every kind of change, before a step and after,
// and whether the query tree has been rebuilt since or not.
TEST_F(PhysicsTest, RaysFollowStaticsAddedMovedAndRemoved) {
    std::vector<Object*> row;
    for (int i = 0; i < 40; ++i)
        row.push_back(Box("Row" + std::to_string(i), Vec3(i * 2.0f, 0, 0)));
    auto topAt = [&](float x) {
        RayHit hit;
        return physics->Raycast(Vec3(x, 10, 0), Vec3(0, -1, 0), hit, 20.0f)
                   ? hit.collider->GetObject().Name()
                   : std::string("-");
    };
    for (int i = 0; i < 40; ++i) ASSERT_EQ(topAt(i * 2.0f), "Row" + std::to_string(i));
    row[5]->SetActive(false);
    EXPECT_EQ(topAt(10.0f), "-");
    Object* fresh = Box("Fresh", Vec3(-20, 0, 0));
    EXPECT_EQ(topAt(-20.0f), "Fresh");  // before any step
    row[7]->GetTransform().SetPosition(Vec3(100, 0, 0));
    EXPECT_EQ(topAt(14.0f), "Row7");  // statics follow their transform at the step
    Steps(1);
    EXPECT_EQ(topAt(14.0f), "-");
    EXPECT_EQ(topAt(100.0f), "Row7");
    // Many more: the tree is rebuilt with them.
    for (int i = 0; i < 60; ++i) Box("More" + std::to_string(i), Vec3(i * 2.0f, 0, 10));
    RayHit hit;
    ASSERT_TRUE(physics->Raycast(Vec3(-5, 0, 10), Vec3(1, 0, 0), hit));
    EXPECT_EQ(hit.collider->GetObject().Name(), "More0");
    EXPECT_EQ(physics->RaycastAll(Vec3(-5, 0, 10), Vec3(1, 0, 0)).size(), 60u);
    row[5]->SetActive(true);
    fresh->SetActive(false);
    row[7]->GetTransform().SetPosition(Vec3(14, 0, 0));
    Steps(1);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(topAt(i * 2.0f), "Row" + std::to_string(i));
    EXPECT_EQ(topAt(-20.0f), "-");
    EXPECT_EQ(topAt(100.0f), "-");
    // A body moving among them is found too, and so are bodies when there are too many to
    // test one by one.
    Object* ball = Sphere("Ball", Vec3(41, 0, 0), 0.5f);
    Body(ball, 1.0f, false);
    EXPECT_EQ(topAt(41.0f), "Ball");
    std::vector<Object*> crowd;
    for (int i = 0; i < 80; ++i) {
        crowd.push_back(Sphere("Crowd" + std::to_string(i), Vec3(i * 2.0f, 0, 20), 0.5f));
        Body(crowd.back(), 1.0f, false);
    }
    EXPECT_EQ(topAt(41.0f), "Ball");
    ASSERT_TRUE(physics->Raycast(Vec3(-5, 0, 20), Vec3(1, 0, 0), hit));
    EXPECT_EQ(hit.collider->GetObject().Name(), "Crowd0");
    EXPECT_EQ(physics->RaycastAll(Vec3(-5, 0, 20), Vec3(1, 0, 0)).size(), 80u);
    EXPECT_EQ(physics->RaycastAll(Vec3(-5, 0, 10), Vec3(1, 0, 0)).size(), 60u);
    // Asleep, bodies rest beside the statics in the broadphase: found both while they are
    // too many to list and while they are few.
    Steps(200);
    ASSERT_TRUE(ball->GetComponent<Rigidbody>()->IsSleeping());
    for (int few : {80, 30}) {
        SCOPED_TRACE(few);
        EXPECT_EQ(topAt(41.0f), "Ball");
        EXPECT_EQ(topAt(14.0f), "Row7");
        ASSERT_TRUE(physics->Raycast(Vec3(-5, 0, 20), Vec3(1, 0, 0), hit));
        EXPECT_EQ(hit.collider->GetObject().Name(), "Crowd0");
        EXPECT_EQ(physics->RaycastAll(Vec3(-5, 0, 20), Vec3(1, 0, 0)).size(),
                  static_cast<size_t>(few));
        for (size_t i = 30; i < crowd.size(); ++i) crowd[i]->SetActive(false);
    }
}

// The static tree with a ground under everything and a pile of boxes on one spot: the ground
// is met from above between the boxes and from below, and every box of the grid and the pile
// is found where it stands.
TEST_F(PhysicsTest, RaysMeetAGroundUnderEverythingAndBoxesPiledOnOneSpot) {
    Box("Ground", Vec3(0, -0.5f, 0), Vec3(200, 1, 200));
    for (int i = 0; i < 36; ++i)
        Box("Grid" + std::to_string(i),
            Vec3((i % 6) * 10.0f - 25.0f, 0.5f, (i / 6) * 10.0f - 25.0f));
    for (int i = 0; i < 20; ++i) Box("Pile" + std::to_string(i), Vec3(60, 0.5f, 60));
    Steps(1);
    auto down = [&](float x, float z, float& distance) {
        RayHit hit;
        if (!physics->Raycast(Vec3(x, 10, z), Vec3(0, -1, 0), hit, 20.0f)) return std::string("-");
        distance = hit.distance;
        return hit.collider->GetObject().Name();
    };
    for (int i = 0; i < 36; ++i) {
        const float x = (i % 6) * 10.0f - 25.0f, z = (i / 6) * 10.0f - 25.0f;
        float d = 0.0f;
        EXPECT_EQ(down(x, z, d), "Grid" + std::to_string(i));
        EXPECT_NEAR(d, 9.0f, kEps);
        EXPECT_EQ(down(x + 5.0f, z, d), "Ground");
        EXPECT_NEAR(d, 10.0f, kEps);
    }
    float d = 0.0f;
    EXPECT_EQ(down(60, 60, d).rfind("Pile", 0), 0u);
    EXPECT_NEAR(d, 9.0f, kEps);
    RayHit hit;
    ASSERT_TRUE(physics->Raycast(Vec3(40, 0.5f, 60), Vec3(1, 0, 0), hit, 50.0f));
    EXPECT_EQ(hit.collider->GetObject().Name().rfind("Pile", 0), 0u);
    EXPECT_NEAR(hit.distance, 19.5f, kEps);
    EXPECT_EQ(physics->RaycastAll(Vec3(40, 0.5f, 60), Vec3(1, 0, 0), 50.0f).size(), 20u);
    ASSERT_TRUE(physics->Raycast(Vec3(3, -5, 3), Vec3(0, 1, 0), hit, 20.0f));
    EXPECT_EQ(hit.collider->GetObject().Name(), "Ground");
    EXPECT_NEAR(hit.distance, 4.0f, kEps);
}

}  // namespace
}  // namespace Testing
