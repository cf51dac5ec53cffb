// Rendering components without a window: camera choice, visibility, particles, debug lines,
// the overlay queue and the procedural meshes, all checked through the headless renderer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <functional>

#include "platform/assets/SceneFile.h"
#include "platform/core/Object.h"
#include "platform/render/Camera.h"
#include "platform/render/Image.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/OverlayQueue.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PrimitiveMesh.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Renderer.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

// Each test gets a world with a headless renderer attached, builds its scene with Make and
// MakeCamera, and runs frames. What the renderer did is then read from its last frame, its
// counters and its last camera. Those results change when a frame runs, so a change to the scene
// shows in them only after the next Frames call.
class HeadlessRenderTest : public Testing::EngineTest {
protected:
    // The world takes ownership of the renderer, and the fixture keeps only the raw pointer it
    // hands back, which is valid as long as the world lives.
    HeadlessRenderTest() { renderer = world->AddSubsystem(std::make_unique<Renderer>(nullptr)); }

    // The depth is written after the camera is attached, so the camera choice has to read it when
    // a frame picks, not when the camera registers.
    Camera* MakeCamera(const std::string& name, float depth, Object* parent = nullptr) {
        auto* c = Make(name, parent)->AddComponent<Camera>();
        c->depth = depth;
        return c;
    }

    Renderer* renderer = nullptr;
};

// The steps build on each other and switch cameras off both ways, by component and by object. Each
// time one frame is enough for the choice to follow.
TEST_F(HeadlessRenderTest, HighestEnabledCameraDrawsAndHandsOverWhenSwitchedOff) {
    Camera* low = MakeCamera("Low", 0);
    Camera* high = MakeCamera("High", 5);
    Frames(1);
    EXPECT_EQ(renderer->LastCamera(), high);
    EXPECT_EQ(renderer->Stats().camera, "High");

    high->SetEnabled(false);  // the component's switch
    Frames(1);
    EXPECT_EQ(renderer->LastCamera(), low);

    high->SetEnabled(true);
    low->GetObject().SetActive(false);
    Frames(1);
    EXPECT_EQ(renderer->LastCamera(), high);

    high->GetObject().SetActive(false);  // the object's switch
    Frames(1);
    // With no camera left, both the pointer and the name must be reset. A pointer left over from
    // the frame before would still name High.
    EXPECT_EQ(renderer->LastCamera(), nullptr);
    EXPECT_EQ(renderer->Stats().camera, "");
}

TEST_F(HeadlessRenderTest, EqualDepthGoesToTheCameraEnabledFirst) {
    Camera* a = MakeCamera("A", 1);
    Camera* b = MakeCamera("B", 1);
    Frames(1);
    EXPECT_EQ(renderer->LastCamera(), a);
    // Off and on happen with no frame in between, so the order of enabling has to be kept up at
    // the switch itself. A renderer that compared states once per frame would see no change here.
    a->SetEnabled(false);
    a->SetEnabled(true);  // now enabled after B
    Frames(1);
    EXPECT_EQ(renderer->LastCamera(), b);
    // Destroyed cameras leave the choice at once.
    world->Destroy(&b->GetObject());
    // A destroy takes effect at the end of a frame, so the second frame is the first that must
    // choose without B.
    Frames(2);
    EXPECT_EQ(renderer->LastCamera(), a);
}

TEST_F(HeadlessRenderTest, CameraIsFoundOnAnObjectOrItsActiveDescendants) {
    Object* rig = Make("Rig");
    Object* pivot = Make("Pivot", rig);
    Camera* cam = MakeCamera("Cam", 0, pivot);
    EXPECT_EQ(rig->GetComponentInChildren<Camera>(), cam);
    pivot->SetActive(false);
    // The camera's own object is still switched on. The inactive pivot above it is what takes it
    // out of the search.
    EXPECT_EQ(rig->GetComponentInChildren<Camera>(), nullptr);
    // No frame has run in this test, so the answer comes from the world's present state and not
    // from an earlier frame's choice.
    EXPECT_EQ(Camera::Current(*world), nullptr);
}

TEST_F(HeadlessRenderTest, VisibilityFollowsObjectActiveStateAndRendererSwitch) {
    Object* parent = Make("Parent");
    Object* box = Make("Box", parent);
    auto* mesh = box->AddComponent<MeshRenderer>();
    // The ball is never touched by the steps below, so the count bottoms out at 1. It also shows
    // that the total adds up all shapes while each shape has a list of its own.
    Make("Ball")->AddComponent<MeshRenderer>()->shape = PrimitiveShape::Sphere;
    MakeCamera("Cam", 0);
    Frames(1);
    EXPECT_EQ(renderer->Stats().meshes, 2u);
    EXPECT_EQ(renderer->LastFrame().meshes[static_cast<int>(PrimitiveShape::Box)].size(), 1u);

    struct Step {
        const char* what;
        std::function<void()> change;
        size_t visible;
    };
    // Each step starts from the state the one before left, so their order matters: the count goes
    // 2, 1, 2, 1, 2, 1, 2 and ends at 1. The destroy comes last because box and mesh must not be
    // used after it.
    const Step steps[] = {
        {"renderer off", [&] { mesh->SetEnabled(false); }, 1},
        {"renderer on", [&] { mesh->SetEnabled(true); }, 2},
        {"object hidden", [&] { box->SetActive(false); }, 1},
        {"object shown", [&] { box->SetActive(true); }, 2},
        {"parent hidden", [&] { parent->SetActive(false); }, 1},
        {"parent shown", [&] { parent->SetActive(true); }, 2},
        {"object destroyed", [&] { world->Destroy(box); }, 1},
    };
    for (const Step& s : steps) {
        s.change();
        // Two frames, because the destroyed object is only gone at the end of the first.
        Frames(2);
        EXPECT_EQ(renderer->Stats().meshes, s.visible) << s.what;
    }
}

TEST_F(HeadlessRenderTest, LoadingAnotherSceneEmptiesTheDrawLists) {
    world->RegisterScene("Three", [](World& w) {
        w.CreateObject("Cam")->AddComponent<Camera>();
        for (int i = 0; i < 3; ++i) w.CreateObject("Box")->AddComponent<MeshRenderer>();
        w.CreateObject("Dust")->AddComponent<ParticleSystem>();
    });
    world->RegisterScene("Empty", [](World&) {});
    ASSERT_TRUE(world->LoadSceneNow("Three"));
    // The dust system runs on its default settings, and ten frames give it time to emit at least
    // one particle.
    Frames(10);
    EXPECT_EQ(renderer->Stats().meshes, 3u);
    EXPECT_GT(renderer->Stats().particles, 0u);
    ASSERT_TRUE(world->LoadSceneNow("Empty"));
    Frames(1);
    EXPECT_EQ(renderer->Stats().meshes, 0u);
    EXPECT_EQ(renderer->Stats().particles, 0u);
    // The camera belonged to the scene that was replaced, so a pointer kept here would point at a
    // destroyed component.
    EXPECT_EQ(renderer->LastCamera(), nullptr);
    // Building the same scene a second time must give three boxes again, not add to what the first
    // load left in the lists.
    ASSERT_TRUE(world->LoadSceneNow("Three"));
    Frames(1);
    EXPECT_EQ(renderer->Stats().meshes, 3u);
}

TEST_F(HeadlessRenderTest, ManyRenderersDetachInAnyOrder) {
    std::vector<Object*> objects;
    for (int i = 0; i < 50; ++i) {
        objects.push_back(Make("M" + std::to_string(i)));
        objects.back()->AddComponent<MeshRenderer>();
    }
    MakeCamera("Cam", 0);
    // Switching off takes 17 objects (0, 3, ... 48) and destroying takes 7 (1, 8, ... 43), with 15
    // and 36 in both groups. That leaves 50 - 17 - 7 + 2 = 28 to be drawn.
    for (int i = 0; i < 50; i += 3) objects[i]->SetActive(false);
    for (int i = 1; i < 50; i += 7) world->Destroy(objects[i]);
    Frames(2);  // destroys take effect at the end of the first
    size_t expected = 0;
    // For i = 0 the remainder of -1 by 7 is -1 in C++, not 0, so object 0 does not count as
    // destroyed, in agreement with the destroy loop that starts at 1.
    for (int i = 0; i < 50; ++i) expected += (i % 3 != 0 && (i - 1) % 7 != 0) ? 1 : 0;
    EXPECT_EQ(renderer->Stats().meshes, expected);
    // Objects 15 and 36 were switched off and then destroyed, so their pointers must not be used
    // again. The others come back, and only the 7 destroyed ones stay missing.
    for (int i = 0; i < 50; i += 3)
        if ((i - 1) % 7 != 0) objects[i]->SetActive(true);
    Frames(1);
    EXPECT_EQ(renderer->Stats().meshes, 50u - 7u);
}

TEST_F(HeadlessRenderTest, ViewAndShadowListsAreCulledSeparately) {
    Camera* cam = MakeCamera("Cam", 0);  // at the origin, looking along +Z
    cam->farPlane = 100;
    struct Case {
        const char* name;
        Vec3 position;
        bool castShadows;
        bool inView, inShadow;
    };
    // The view list should hold the two boxes ahead and the edge one, and the shadow list "ahead"
    // and "just behind". The edge box has its centre behind the camera at z = -0.5 and still
    // counts as in view, so culling goes by a mesh's extent and not by its centre.
    const Case cases[] = {
        {"ahead", {0, 0, 10}, true, true, true},
        {"ahead, no shadow", {0, 0, 12}, false, true, false},
        {"just behind, shadow reaches the view", {0, 0, -2}, true, false, true},
        {"beyond the far plane and the shadow box", {0, 0, 400}, true, false, false},
        {"far to the side", {300, 0, 10}, true, false, false},
        {"edge overlapping the view", {0, 0, -0.5f}, false, true, false},
    };
    for (const Case& c : cases) {
        Object* o = Make(c.name);
        o->GetTransform().SetPosition(c.position);
        o->AddComponent<MeshRenderer>()->castShadows = c.castShadows;
    }
    Frames(1);
    const RenderFrame& f = renderer->LastFrame();
    const int box = static_cast<int>(PrimitiveShape::Box);
    // A mesh is recognised by the translation in the fourth column of its matrix. This works
    // because no two cases share a position.
    auto has = [&](const std::vector<MeshInstance>& list, Vec3 p) {
        for (const MeshInstance& m : list)
            if (Distance(Vec3(m.model[3]), p) < 1e-4f) return true;
        return false;
    };
    // Shadow casters are stored as bare matrices without colour or scale, so they need a lookup of
    // their own.
    auto casts = [&](const std::vector<Mat4>& list, Vec3 p) {
        for (const Mat4& m : list)
            if (Distance(Vec3(m[3]), p) < 1e-4f) return true;
        return false;
    };
    for (const Case& c : cases) {
        EXPECT_EQ(has(f.meshes[box], c.position), c.inView) << c.name;
        EXPECT_EQ(casts(f.casters[box], c.position), c.inShadow) << c.name;
    }
    EXPECT_EQ(renderer->Stats().meshes, 3u);
    // The counters describe the view list alone: "just behind" counts as culled although it is
    // drawn into the shadows.
    EXPECT_EQ(renderer->Stats().culled, 3u);
}

TEST_F(HeadlessRenderTest, MeshPlacementCombinesObjectAndShapeOffsets) {
    Object* o = Make("O");
    o->GetTransform().SetLocalPosition({1, 2, 3});
    o->GetTransform().SetLocalScale({2, 2, 2});
    auto* m = o->AddComponent<MeshRenderer>();
    m->offset = {0, 0.5f, 0};
    m->size = {1, 3, 1};
    MakeCamera("Cam", 0);
    Frames(1);
    const MeshInstance& inst = renderer->LastFrame().meshes[0][0];
    // The top of the box, followed through the matrix: 0.5 times size 3 is 1.5, plus offset 0.5 is
    // 2, times object scale 2 is 4, plus position 2 is 6. The offset is thus added after the
    // shape's size and scaled with the object.
    const Vec3 top = Vec3(inst.model * Vec4(0, 0.5f, 0, 1));
    EXPECT_NEAR(top.y, 2 + 2 * (0.5f + 1.5f), 1e-4f);
    // The instance also carries the combined scale, object 2 times shape 3.
    EXPECT_NEAR(inst.scale.y, 6.0f, 1e-4f);
}

// Placements and looks are kept from frame to frame; every way of changing one shows in the
// next frame: the object moved, an ancestor moved or re-parented, a field written and
// refreshed.
TEST_F(HeadlessRenderTest, KeptPlacementsFollowEveryChange) {
    // Pulled back by 20 so that the mesh stays in view through all the moves below. A culled mesh
    // would leave nothing to compare.
    MakeCamera("Cam", 0)->GetTransform().SetPosition({0, 0, -20});
    Object* base = Make("Base");
    Object* other = Make("Other");
    other->GetTransform().SetPosition({0, -3, 0});
    Object* o = Make("O", base);
    auto* m = o->AddComponent<MeshRenderer>();
    // Gives the centre of the first mesh in the first list that has one, which identifies the mesh
    // only because this test has a single one. The far-off value marks an empty frame and matches
    // no expected place.
    auto centre = [&]() {
        const RenderFrame& f = renderer->LastFrame();
        for (const auto& list : f.meshes)
            if (!list.empty()) return Vec3(list[0].model[3]);
        return Vec3(-999.0f);
    };
    Frames(1);
    EXPECT_EQ(centre(), Vec3(0.0f));
    // The changes add up. The mesh goes to (1, 0, 0), then (1, 2, 0), then turns about its parent,
    // then sits at (1, -3, 0) under the other parent, since passing false keeps the local
    // position, and the offset lifts it to (1, -2, 0).
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"object moved",
         [&] {
             o->GetTransform().SetLocalPosition({1, 0, 0});
         }},
        {"parent moved",
         [&] {
             base->GetTransform().SetPosition({0, 2, 0});
         }},
        {"parent turned", [&] { base->GetTransform().SetRotation(Euler(Vec3(0, 90, 0))); }},
        {"re-parented", [&] { o->GetTransform().SetParent(&other->GetTransform(), false); }},
        {"offset written",
         [&] {
             m->offset = {0, 1, 0};
             m->Refresh();
         }},
    };
    Vec3 before = centre();
    for (const auto& [what, change] : changes) {
        Frames(1);  // a still frame between changes
        EXPECT_EQ(centre(), before) << what;
        change();
        Frames(1);
        // The expected centre is worked out afresh from the live transform, so it cannot share a
        // stale value with the renderer's kept placement.
        const Vec3 expected = Vec3(o->GetTransform().LocalToWorld() * Vec4(m->offset, 1.0f));
        EXPECT_NEAR(Length(centre() - expected), 0.0f, 1e-5f) << what;
        // Guards the test itself: a change that moved nothing would let an outdated placement pass
        // the check above.
        EXPECT_NE(centre(), before) << what;
        before = centre();
    }
    // The drawn fields lie together, so that one comparison of their bytes sees every write.
    const auto* first = reinterpret_cast<const unsigned char*>(&m->shape);
    const auto* last = reinterpret_cast<const unsigned char*>(&m->unlit);
    // Counts from the first byte of shape up to and including the byte at unlit. Those two must
    // stay the first and last look fields, and a field added between them has to be matched in
    // kLookBytes, or its writes would fall outside the comparison.
    EXPECT_EQ(static_cast<size_t>(last + 1 - first), MeshRenderer::kLookBytes);
    // Look fields written: colour, shape, shadow switch.
    m->color = {1, 0, 0, 1};
    m->shape = PrimitiveShape::Sphere;
    m->castShadows = false;
    // One Refresh covers all the fields written before it.
    m->Refresh();
    Frames(1);
    const RenderFrame& f = renderer->LastFrame();
    ASSERT_EQ(f.meshes[static_cast<int>(PrimitiveShape::Sphere)].size(), 1u);
    EXPECT_EQ(f.meshes[static_cast<int>(PrimitiveShape::Sphere)][0].color.r, 1.0f);
    // A change of shape has to move the mesh to another list. If it were only added to the sphere
    // list, the box would be drawn as well.
    EXPECT_EQ(f.meshes[static_cast<int>(PrimitiveShape::Box)].size(), 0u);
    EXPECT_EQ(f.CasterCount(), 0u);
}

// Culling reads the bounds the fields give: a mesh out of view whose shape is moved into the
// view by its fields shows once refreshed. Writes without Refresh are reported in builds with
// checks (and drawn there, so the picture does not depend on the build).
TEST_F(HeadlessRenderTest, RefreshedFieldsMoveTheBoundsAndUnrefreshedWritesAreReported) {
    MakeCamera("Cam", 0);  // at the origin, looking along +Z
    Object* o = Make("Behind");
    o->GetTransform().SetPosition({0, 0, -5});
    auto* m = o->AddComponent<MeshRenderer>();
    // This write comes before the first frame and needs no Refresh. The count of one report at the
    // end of the test relies on that.
    m->castShadows = false;
    Frames(1);
    EXPECT_EQ(renderer->Stats().meshes, 0u);
    EXPECT_EQ(renderer->Stats().culled, 1u);
    // The object stays at z = -5 while the offset of 10 puts the drawn shape at z = 5. Culling by
    // the object's own position would still drop it.
    m->offset = {0, 0, 10};
    m->Refresh();
    Frames(1);
    ASSERT_EQ(renderer->Stats().meshes, 1u);
    EXPECT_NEAR(renderer->LastFrame().meshes[0][0].model[3].z, 5.0f, 1e-5f);
#ifdef NDEBUG
    // The skip ends the test here in builds without checks. The expectations above have run by
    // then and still count.
    GTEST_SKIP() << "writes without Refresh are checked only in builds with checks";
#else
    // Left without Refresh on purpose, to provoke the report.
    m->color = {0, 0, 1, 1};
    Frames(1);
    EXPECT_EQ(renderer->LastFrame().meshes[0][0].color, Color(0, 0, 1, 1));
    EXPECT_TRUE(log.ContainsError("\"Behind\" were written without Refresh()"));
    Frames(1);
    renderer->Stats();
    EXPECT_EQ(log.Count("without Refresh()"), 1u);  // reported once per write
#endif
}

// Frames keep their mesh lists while every mesh stays drawn where it was, and rewrite only
// the entries of changed meshes; each step must still give the lists a fresh frame would.
TEST_F(HeadlessRenderTest, KeptMeshListsFollowEveryChange) {
    Camera* cam = MakeCamera("Cam", 0);
    cam->GetTransform().SetPosition({0, 2, -10});
    std::vector<MeshRenderer*> boxes;
    // Boxes are only ever appended, so an index in the steps below names the same box throughout,
    // whatever order the renderer keeps its lists in.
    auto add = [&](Vec3 at) {
        Object* o = Make("Box");
        o->GetTransform().SetPosition(at);
        boxes.push_back(o->AddComponent<MeshRenderer>());
    };
    for (float x : {-2.0f, 0.0f, 2.0f}) add({x, 0, 0});
    const Vec3 away{0, 0, -200};  // behind the camera, far outside the shadow box
    // Position and red of every enabled box not sent away, sorted: what should be drawn.
    using Entry = std::array<float, 4>;
    // The comparison with the far position is exact. That is enough because the step that sends a
    // box away uses this same vector.
    auto expected = [&] {
        std::vector<Entry> out;
        for (MeshRenderer* m : boxes) {
            const Vec3 p = m->GetTransform().Position();
            if (m->Enabled() && p != away) out.push_back({p.x, p.y, p.z, m->color.r});
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    // Reads the frame's list in the same form as the expected one. Casters have no colour, so
    // their red is set to 0. Sorting both sides leaves the order of entries open, which a list
    // that is edited in place need not preserve.
    auto drawn = [&](bool casters) {
        const RenderFrame& f = renderer->LastFrame();
        std::vector<Entry> out;
        const int box = static_cast<int>(PrimitiveShape::Box);
        if (casters) {
            for (const Mat4& m : f.casters[box]) out.push_back({m[3].x, m[3].y, m[3].z, 0});
        } else {
            for (const MeshInstance& i : f.meshes[box])
                out.push_back({i.model[3].x, i.model[3].y, i.model[3].z, i.color.r});
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    // Each step works on the lists the step before left, which is what is being tested. The number
    // of boxes drawn after each is 3, 3, 3, 2, 3, 2, 3 and 4.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"still", [] {}},
        {"moved in view",
         [&] {
             boxes[0]->GetTransform().SetPosition({-3, 0, 1});
         }},
        {"colour written",
         [&] {
             boxes[1]->color.r = 0.25f;
             boxes[1]->Refresh();
         }},

        {"moved out of view", [&] { boxes[2]->GetTransform().SetPosition(away); }},
        {"back in view",
         [&] {
             boxes[2]->GetTransform().SetPosition({1, 0, 3});
         }},
        {"switched off", [&] { boxes[0]->SetEnabled(false); }},
        {"added",
         [&] {
             add({0, 1, 0});
         }},
        {"switched on and moved",
         [&] {
             boxes[0]->SetEnabled(true);
             boxes[0]->GetTransform().SetPosition({-1, 0, 2});
         }},
    };
    for (const auto& [what, step] : steps) {
        step();
        Frames(1);
        const std::vector<Entry> want = expected();
        EXPECT_EQ(drawn(false), want) << what;
        // The boxes cast shadows by default and stay near the view, so the caster list should hold
        // the same places once the colours are blanked out.
        std::vector<Entry> casters = want;
        for (Entry& e : casters) e[3] = 0;
        EXPECT_EQ(drawn(true), casters) << what;
        Frames(1);  // the same frame again, from the kept lists
        EXPECT_EQ(drawn(false), want) << what << " (kept)";
    }
}

TEST_F(HeadlessRenderTest, LightSettingsReachTheFrameAndDefaultsApplyWithout) {
    MakeCamera("Cam", 0);
    Frames(1);
    // Without a light the frame must still have a usable direction, so its length is checked and
    // not which way it points.
    EXPECT_NEAR(Length(renderer->LastFrame().lightDirection), 1.0f, 1e-5f);
    Object* sun = Make("Sun");
    // Pitching the object by 90 degrees turns its forward axis down, and the light shines along
    // that axis.
    sun->GetTransform().SetLocalEulerAngles({90, 0, 0});  // straight down
    auto* light = sun->AddComponent<Light>();
    light->intensity = 0.5f;
    light->shadows = false;
    Frames(1);
    EXPECT_NEAR(renderer->LastFrame().lightDirection.y, -1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(renderer->LastFrame().lightIntensity, 0.5f);
    EXPECT_FALSE(renderer->LastFrame().shadows);
}

TEST_F(HeadlessRenderTest, CameraProjectsAndCastsRaysConsistently) {
    Camera* cam = MakeCamera("Cam", 0);
    cam->GetTransform().SetPositionAndRotation({0, 2, -5}, Euler(10, 20, 0));
    const Vec2 screen(1280, 720);
    const Vec3 ahead = cam->GetTransform().Position() + cam->GetTransform().Forward() * 7.0f;
    // A point 7 ahead on the camera's axis lands in the middle of a 1280 x 720 screen, at (640,
    // 360). The third value is the distance along the view direction, not a normalised depth.
    const Vec3 p = cam->WorldToScreenPoint(ahead, screen);
    EXPECT_NEAR(p.x, 640, 1e-2f);
    EXPECT_NEAR(p.y, 360, 1e-2f);
    EXPECT_NEAR(p.z, 7, 1e-4f);
    // A point up and to the right lands up and to the right on screen.
    const Vec3 q = cam->WorldToScreenPoint(
        ahead + cam->GetTransform().Right() + cam->GetTransform().Up(), screen);
    EXPECT_GT(q.x, 640);
    // Screen y grows downwards, so a higher point has a smaller y.
    EXPECT_LT(q.y, 360);
    // The ray through that pixel passes through the point.
    Vec3 origin, dir;
    cam->ScreenPointToRay({q.x, q.y}, screen, origin, dir);
    const Vec3 target = ahead + cam->GetTransform().Right() + cam->GetTransform().Up();
    // The cross product shrinks to zero as two directions become parallel, so this bounds the
    // angle between the ray and the line to the point.
    EXPECT_LT(Length(Cross(dir, Normalized(target - origin))), 1e-3f);
}

// ---- particles ----------------------------------------------------------------------------

class ParticleTest : public HeadlessRenderTest {
protected:
    // Ten particles a second, each living exactly ten seconds. In tests shorter than that none
    // dies, so the live count equals the number emitted.
    ParticleSystem* MakeSystem(const std::string& name, Object* parent = nullptr) {
        auto* p = Make(name, parent)->AddComponent<ParticleSystem>();
        p->emissionRate = 10;
        p->lifetime = 10;
        p->lifetimeRandom = 0;
        return p;
    }
};

TEST_F(ParticleTest, RateEmitsInGameTimeAndBurstsFireOncePerCycle) {
    ParticleSystem* p = MakeSystem("P");
    p->bursts = {{0.5f, 7}};
    // Burst times count from the start of each cycle, so the burst at 0.5 s fires at 0.5 s and
    // again at 2.5 s.
    p->duration = 2;
    Frames(60, 1.0f / 60);  // 1 s
    EXPECT_TRUE(p->IsPlaying());
    EXPECT_NEAR(static_cast<int>(p->Particles().size()), 10 + 7, 1);
    Frames(60, 1.0f / 60);  // 2 s: one cycle, no second burst yet
    EXPECT_NEAR(static_cast<int>(p->Particles().size()), 20 + 7, 1);
    Frames(45, 1.0f / 60);  // past 2.5 s: the burst of the second cycle
    // At 2.75 s the rate has given 27.5 particles and the two bursts 14, so 41.5 lies within 1 of
    // the expected 42. The tolerance allows for rounding of frame times.
    EXPECT_NEAR(static_cast<int>(p->Particles().size()), 27 + 7 + 8, 1);
}

TEST_F(ParticleTest, FrameLengthDoesNotChangeHowManyAreEmitted) {
    ParticleSystem* a = MakeSystem("A");
    a->bursts = {{0.25f, 3}, {1.0f, 4}};
    a->duration = 1.5f;
    Frames(1, 0.0f);                                   // starts it without time passing
    for (int i = 0; i < 300; ++i) a->Simulate(0.01f);  // 3 s in small steps
    auto world2 = std::make_unique<World>(1);
    world2->AddSubsystem(std::make_unique<Renderer>(nullptr));
    auto* b = world2->CreateObject("A")->AddComponent<ParticleSystem>();
    b->emissionRate = 10;
    b->lifetime = 10;
    b->lifetimeRandom = 0;
    b->bursts = {{0.25f, 3}, {1.0f, 4}};
    b->duration = 1.5f;
    world2->RunFrames(1, 0.0f);  // start it
    // This step covers the bursts at 0.25 and 1.0 s. The next one crosses the cycle end at 1.5 s,
    // covers the bursts at 1.75 and 2.5 s, and stops right at the end of the second cycle.
    b->Simulate(1.3f);
    b->Simulate(1.7f);  // the same 3 s in two long steps, each across cycle ends
    EXPECT_EQ(a->Particles().size(), b->Particles().size());
    // The rate gives 3 s times 10, and each of the two cycles gives bursts of 3 + 4.
    EXPECT_EQ(a->Particles().size(), 30u + 2 * 7);
}

TEST_F(ParticleTest, StopEndsEmissionButLiveParticlesFinish) {
    ParticleSystem* p = MakeSystem("P");
    p->lifetime = 1;
    Frames(30);
    p->Stop();
    EXPECT_FALSE(p->IsPlaying());
    const size_t live = p->Particles().size();
    EXPECT_GT(live, 0u);
    Frames(10);
    EXPECT_LE(p->Particles().size(), live);
    // A stopped system still counts as alive while particles remain, so IsPlaying alone does not
    // tell whether an effect has finished.
    EXPECT_TRUE(p->IsAlive());
    // Together with the ten frames before, this outlasts the one-second lifetime of the last
    // particle emitted.
    Frames(70);
    EXPECT_TRUE(p->Particles().empty());
    EXPECT_FALSE(p->IsAlive());
    p->Play();
    Frames(30);
    EXPECT_TRUE(p->IsPlaying());
    EXPECT_FALSE(p->Particles().empty());
}

TEST_F(ParticleTest, NonLoopingSystemStopsAtTheEndOfItsDuration) {
    ParticleSystem* p = MakeSystem("P");
    p->looping = false;
    p->duration = 0.5f;
    Frames(20);
    EXPECT_TRUE(p->IsPlaying());
    Frames(20);
    EXPECT_FALSE(p->IsPlaying());
    // Half a second at ten a second. The particles outlive the emission, so they are still there
    // to count.
    EXPECT_NEAR(static_cast<int>(p->Particles().size()), 5, 1);
}

TEST_F(ParticleTest, PlayStopAndClearReachChildSystems) {
    ParticleSystem* root = MakeSystem("Explosion");
    ParticleSystem* smoke = MakeSystem("Smoke", &root->GetObject());
    ParticleSystem* sparks = MakeSystem("Sparks", &smoke->GetObject());
    sparks->GetObject().SetActive(false);  // switched off children are reached too
    Frames(30);
    // Sparks was switched off before its first frame, so it gets particles by hand and Clear has
    // something to remove. Emit therefore has to work on an inactive object too.
    sparks->Emit(5);
    ASSERT_FALSE(root->Particles().empty());
    ASSERT_FALSE(smoke->Particles().empty());
    root->Clear();
    EXPECT_TRUE(root->Particles().empty());
    EXPECT_TRUE(smoke->Particles().empty());
    EXPECT_TRUE(sparks->Particles().empty());
    EXPECT_TRUE(smoke->IsPlaying());  // clearing does not stop
    root->Stop();
    EXPECT_FALSE(smoke->IsPlaying());
    EXPECT_FALSE(sparks->IsPlaying());
    // Play reaches down the tree and never up, so the root stays stopped.
    smoke->Play();  // only from smoke down
    EXPECT_FALSE(root->IsPlaying());
    EXPECT_TRUE(smoke->IsPlaying());
    EXPECT_TRUE(sparks->IsPlaying());
}

TEST_F(ParticleTest, CapacityLimitsLiveParticles) {
    ParticleSystem* p = MakeSystem("P");
    // With a rate of 1000 and lifetimes of ten seconds the system fills at once and stays full, so
    // the count must be exactly the limit.
    p->maxParticles = 12;
    p->emissionRate = 1000;
    Frames(30);
    EXPECT_EQ(p->Particles().size(), 12u);
    // With the rate at zero only Emit could still add particles, and a full system takes none of
    // the hundred.
    p->emissionRate = 0;
    p->Emit(100);
    EXPECT_EQ(p->Particles().size(), 12u);
}

TEST_F(ParticleTest, SizeAndColourFollowTheLifeAndMotionFollowsGravityAndDrag) {
    ParticleSystem* p = MakeSystem("P");
    p->emissionRate = 0;
    // The system never plays, so the one particle from Emit is the only one. Simulate still moves
    // and ages it.
    p->playOnStart = false;
    p->sizeRandom = 0;
    p->speed = 0;
    p->speedRandom = 0;
    p->radius = 0;
    p->gravity = 1;
    p->lifetime = 2;
    p->startSize = 1;
    p->endSize = 3;
    p->startColor = {1, 0, 0, 1};
    p->endColor = {0, 0, 1, 0};
    Frames(1);
    p->Emit(1);
    // One second is half of the two-second life, so size is halfway from 1 to 3 and each colour
    // channel halfway between start and end.
    p->Simulate(1.0f);
    ASSERT_EQ(p->Particles().size(), 1u);
    const ParticleSystem::Particle& q = p->Particles()[0];
    EXPECT_FLOAT_EQ(p->SizeOf(q), 2.0f);
    EXPECT_FLOAT_EQ(p->ColorOf(q).r, 0.5f);
    EXPECT_FLOAT_EQ(p->ColorOf(q).a, 0.5f);
    EXPECT_NEAR(q.velocity.y, -9.81f, 1e-4f);
    // The position moves with the velocity already updated in the step, which gives about -9.81
    // for one step of a second. The exact path of a fall would reach only about -4.9.
    EXPECT_LT(q.position.y, -9.0f);
}

TEST_F(ParticleTest, SameSeedGivesTheSameParticlesInEveryRun) {
    auto run = [](uint64_t) {
        World w(1);
        w.AddSubsystem(std::make_unique<Renderer>(nullptr));
        auto* p = w.CreateObject("Dust")->AddComponent<ParticleSystem>();
        // A sphere with a radius draws random starting points, so the comparison covers the random
        // numbers and not just the timing.
        p->emitShape = EmitShape::Sphere;
        p->radius = 0.5f;
        w.RunFrames(90, 1.0f / 60);
        std::vector<Vec3> out;
        for (const auto& q : p->Particles()) out.push_back(q.position);
        // Positions are copied out because the world and its particles are destroyed when the run
        // ends.
        return out;
    };
    const auto a = run(1), b = run(1);
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.size(), b.size());
    // Exact equality is intended: equal seeds must give identical values, not merely close ones.
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]);
}

TEST_F(ParticleTest, ConeEmitsAroundTheForwardAxisWithinItsAngle) {
    ParticleSystem* p = MakeSystem("P");
    p->GetTransform().SetLocalEulerAngles({-90, 0, 0});  // forward turned to point up
    p->angle = 40;
    p->radius = 0;
    p->emissionRate = 0;
    Frames(1);
    p->Emit(200);
    // The angle of 40 is the full opening of the cone, so a direction may lean at most 20 degrees
    // from the axis. Nothing is simulated after Emit, so these are still the starting velocities.
    for (const auto& q : p->Particles()) EXPECT_LE(Angle(q.velocity, Axis::Up), 20.0f + 1e-3f);
}

TEST_F(ParticleTest, LiveParticlesReachTheFrameAsBillboards) {
    MakeCamera("Cam", 0);
    ParticleSystem* p = MakeSystem("P");
    // Ahead of the camera and blowing towards it: the oldest particles are the nearest.
    p->GetTransform().SetPosition({0, 0, 20});
    p->GetTransform().LookAt({0, 0, 0});
    ParticleSystem* flash = MakeSystem("Flash");
    flash->additive = true;
    Frames(30);
    EXPECT_EQ(renderer->LastFrame().particles.size(), p->Particles().size());
    // Additive particles go into a list of their own, and only the blended list is checked for
    // order below.
    EXPECT_EQ(renderer->LastFrame().additiveParticles.size(), flash->Particles().size());
    // Blended billboards come far to near, so that nearer smoke covers farther.
    const std::vector<ParticleInstance>& blended = renderer->LastFrame().particles;
    const Vec3 eye = renderer->LastFrame().cameraPosition;
    // The order check needs pairs to compare. In order of emission the list would run from near to
    // far, so it passes only if the frame sorts it.
    ASSERT_GT(blended.size(), 2u);
    for (size_t i = 1; i < blended.size(); ++i)
        EXPECT_GE(SqrLength(Vec3(blended[i - 1].positionSize) - eye),
                  SqrLength(Vec3(blended[i].positionSize) - eye))
            << i;
    p->GetObject().SetActive(false);
    Frames(1);
    EXPECT_TRUE(renderer->LastFrame().particles.empty());
}

// ---- debug lines --------------------------------------------------------------------------

TEST_F(HeadlessRenderTest, DebugLinesAreKeptOnlyWithTheOverlayOn) {
    MakeCamera("Cam", 0);
    DebugLines::Draw(*world, {0, 0, 0}, {1, 0, 0}, {1, 0, 0, 1});
    // With the overlay off a line is dropped when it is drawn, not held back for later.
    EXPECT_TRUE(renderer->Debug().Lines().empty());
    Frames(1);
    EXPECT_EQ(renderer->LastFrame().lines, nullptr);

    renderer->SetDebugOverlay(true);
    DebugLines::Draw(*world, {0, 0, 0}, {1, 0, 0}, {1, 0, 0, 1});     // this frame only
    renderer->Debug().Add({0, 0, 0}, {0, 1, 0}, {0, 1, 0, 1}, 0.5f);  // half a second
    renderer->Debug().AddBox({0, 0, 0}, {1, 1, 1}, Identity(), {1, 1, 1, 1});
    // Two single lines and the twelve edges of the box.
    EXPECT_EQ(renderer->Debug().Lines().size(), 2u + 12u);
    Frames(1);  // the one-frame lines are gone when the next frame begins
    ASSERT_NE(renderer->LastFrame().lines, nullptr);
    // Only the line with a duration of half a second is left. The box was added without a duration
    // and lasts one frame as well.
    EXPECT_EQ(renderer->Stats().lines, 1u);
    Frames(40);  // past half a second of real time
    EXPECT_EQ(renderer->Stats().lines, 0u);
    renderer->SetDebugOverlay(false);
    EXPECT_TRUE(renderer->Debug().Lines().empty());
}

// ---- overlay ------------------------------------------------------------------------------

TEST_F(HeadlessRenderTest, OverlayKeepsTexturesAsIdsAndQueuesQuadsPerFrame) {
    // The cast reaches the queue behind the general overlay interface, so that the test can look
    // at the quads waiting to be drawn.
    auto& overlay = static_cast<OverlayQueue&>(renderer->Overlay());
    EXPECT_EQ(overlay.ScreenSize(), Vec2(1280, 720));
    const uint8_t pixels[2 * 2 * 4] = {};
    const TextureId t = overlay.CreateTexture(2, 2, pixels);
    ASSERT_TRUE(t);
    EXPECT_EQ(overlay.TextureSize(t), Vec2(2, 2));
    // The id stays the same while the size changes, so users of the texture need not be told. One
    // pixel needs only the first four bytes of the array.
    overlay.UpdateTexture(t, 1, 1, pixels);
    EXPECT_EQ(overlay.TextureSize(t), Vec2(1, 1));

    overlay.DrawQuad({10, 10, 50, 20}, {1, 0, 0, 1});
    overlay.SetClip({0, 0, 100, 100});
    overlay.DrawQuad({0, 0, 5, 5}, {1, 1, 1, 1}, t);
    overlay.DrawQuad({0, 0, 0, 5}, {1, 1, 1, 1});  // empty: dropped
    overlay.SetClip({});
    ASSERT_EQ(overlay.Quads().size(), 2u);
    EXPECT_EQ(overlay.Quads()[1].id.id, t.id);
    EXPECT_EQ(overlay.Quads()[1].clip.w, 100);
    // The clip is stored with each quad when it is queued, so setting one later does not touch the
    // first quad. A width of zero stands for no clip.
    EXPECT_EQ(overlay.Quads()[0].clip.w, 0);
    overlay.DestroyTexture(t);
    EXPECT_EQ(overlay.TextureCount(), 0u);
    Frames(1);  // a new frame starts a new queue
    EXPECT_TRUE(overlay.Quads().empty());
    EXPECT_EQ(renderer->Stats().overlayQuads, 0u);
    overlay.DrawQuad({0, 0, 5, 5}, {1, 1, 1, 1}, t);  // a destroyed texture draws nothing
    EXPECT_TRUE(overlay.Quads().empty());
}

TEST_F(HeadlessRenderTest, OverlayRejectsBadTexturesWithAnError) {
    Overlay2D& overlay = renderer->Overlay();
    const uint8_t pixel[4] = {};
    EXPECT_FALSE(overlay.CreateTexture(0, 4, pixel));
    EXPECT_FALSE(overlay.CreateTexture(4, 4, nullptr));
    // Counted before the update below, which logs an error of its own. Each refused texture logs
    // exactly one.
    EXPECT_EQ(log.ErrorCount(), 2u);
    EXPECT_TRUE(log.ContainsError("cannot create a texture of 0 x 4 pixels"));
    EXPECT_TRUE(log.ContainsError("cannot create a texture of 4 x 4 pixels without image data"));
    overlay.UpdateTexture(TextureId{99}, 1, 1, pixel);
    EXPECT_TRUE(log.ContainsError("no such texture"));
}

TEST_F(HeadlessRenderTest, ScreenshotsNeedAWindow) {
    EXPECT_FALSE(renderer->Drawing());
    EXPECT_FALSE(renderer->RequestScreenshot("x.png"));
    EXPECT_TRUE(log.ContainsError("cannot take a screenshot"));
}

// ---- meshes, images, registration ---------------------------------------------------------

TEST(PrimitiveMeshTest, EveryShapeIsAClosedOutwardFacingTriangleList) {
    const EnumInfo& shapes = EnumInfoOf<PrimitiveShape>();
    // Ties the table of names to the count constant. The loop goes over the table, so a shape
    // missing from it would otherwise go untested.
    ASSERT_EQ(shapes.values.size(), static_cast<size_t>(kPrimitiveShapeCount));
    for (const auto& [name, value] : shapes.values) {
        const PrimitiveMesh m = PrimitiveMesh::Build(static_cast<PrimitiveShape>(value));
        ASSERT_FALSE(m.vertices.empty()) << name;
        ASSERT_EQ(m.vertices.size() % 3, 0u) << name;
        Vec3 areaNormal(0.0f);
        for (size_t i = 0; i < m.vertices.size(); i += 3) {
            const Vec3 a = m.vertices[i].position, b = m.vertices[i + 1].position,
                       c = m.vertices[i + 2].position;
            // The cross product is left unnormalised: its length is twice the triangle's area,
            // which gives the weighting the closed-surface check needs.
            const Vec3 cross = Cross(b - a, c - a);
            // The stored normal is the winding's normal: counter-clockwise from outside.
            EXPECT_GT(Dot(cross, m.vertices[i].normal), 0.0f) << name << " triangle " << i / 3;
            EXPECT_NEAR(Length(m.vertices[i].normal), 1.0f, 1e-4f) << name;
            areaNormal += cross;
        }
        // A closed surface's area-weighted normals cancel; the plane's point up.
        if (name == "Plane")
            EXPECT_GT(areaNormal.y, 0.0f);
        else
            EXPECT_LT(Length(areaNormal), 1e-3f) << name;
        // Capsule and cylinder are 2 high and the plane is flat. A shape not named here is
        // expected to be 1 high.
        const float halfHeight = name == "Plane"                             ? 0.0f
                                 : (name == "Capsule" || name == "Cylinder") ? 1.0f
                                                                             : 0.5f;
        EXPECT_NEAR(m.boundsMax.y, halfHeight, 1e-4f) << name;
        EXPECT_NEAR(m.boundsMax.x, 0.5f, 1e-4f) << name;
        EXPECT_NEAR(m.boundsMin.x, -0.5f, 1e-4f) << name;
    }
}

TEST(ImageTest, WritesAPngAndReportsAnUnwritablePath) {
    Testing::TempDir dir;
    Image img;
    img.width = 3;
    img.height = 2;
    img.rgba.assign(3 * 2 * 4, 200);
    std::string error;
    const std::string path = dir.Path() + "/shot.png";
    ASSERT_TRUE(img.WritePng(path, error)) << error;
    std::ifstream in(path, std::ios::binary);
    char sig[8] = {};
    in.read(sig, 8);
    // A PNG signature starts with a byte that is not text, so the letters are read from the second
    // byte on.
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    // Missing folders are not created, and the message must name the path that failed.
    EXPECT_FALSE(img.WritePng(dir.Path() + "/missing/folder/shot.png", error));
    EXPECT_NE(error.find("missing/folder/shot.png"), std::string::npos);
    Image empty;
    // An image without pixels is refused even though the path can be written.
    EXPECT_FALSE(empty.WritePng(path, error));

    // A link planted at the shot's path or at a temporary name beside it is never written
    // through, and a named pipe there is refused and left as it is.
    const std::string victim = dir.Path() + "/victim.txt";
    { std::ofstream(victim) << "keep"; }
    const std::string linked = dir.Path() + "/linked.png";
    // The link sits at the shot's name with ".part" added. Writing through it would replace the
    // text in the victim file, which is read back below.
    ASSERT_EQ(::symlink(victim.c_str(), (linked + ".part").c_str()), 0);
    ASSERT_TRUE(img.WritePng(linked, error)) << error;
    const std::string fifo = dir.Path() + "/pipe.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a named pipe for writing normally waits until someone reads from it, so the refusal
    // has to come without such a wait or the test would hang.
    EXPECT_FALSE(img.WritePng(fifo, error));
    EXPECT_NE(error.find("pipe.png"), std::string::npos) << error;
    std::ifstream kept(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");
    struct stat st {};
    // lstat looks at the entry itself and does not follow links, so this shows that the pipe was
    // not replaced by a file.
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    uint8_t px[4];
    // (5, 5) lies outside the 3 x 2 image. px is not initialised and the image is filled with 200,
    // so 0 shows that the call wrote a value of its own and did not take the nearest pixel.
    img.Pixel(5, 5, px);
    EXPECT_EQ(px[0], 0);
}

TEST(RenderTypesTest, ComponentsAreRegisteredWithTheirFields) {
    // The lookups go by name and find nothing until the types are registered. The scene file test
    // registers them too, so a second call in one process must do no harm.
    RegisterRenderTypes();
    for (const char* name : {"Camera", "MeshRenderer", "Light", "ParticleSystem"})
        EXPECT_NE(TypeRegistry::Find(name), nullptr) << name;
    const TypeInfo* mesh = TypeRegistry::Find("MeshRenderer");
    ASSERT_NE(mesh->FindField("shape"), nullptr);
    EXPECT_EQ(mesh->FindField("shape")->type.kind, FieldKind::Enum);
    int wedge = -1;
    EXPECT_TRUE(mesh->FindField("shape")->type.enumInfo->Parse("Wedge", wedge));
    EXPECT_NE(TypeRegistry::Find("Camera")->FindField("fieldOfView"), nullptr);
    EXPECT_NE(TypeRegistry::Find("ParticleSystem")->FindOp("Clear"), nullptr);
    EXPECT_NE(TypeRegistry::Find("ParticleSystem")->FindField("bursts"), nullptr);
}

TEST_F(HeadlessRenderTest, SceneFilesCarryTheRenderingComponents) {
    RegisterRenderTypes();
    Object* o = Make("Effect");
    auto* m = o->AddComponent<MeshRenderer>();
    m->shape = PrimitiveShape::Wedge;
    m->pattern = SurfacePattern::Stripes;
    m->color = {0.1f, 0.2f, 0.3f, 1};
    m->castShadows = false;
    auto* p = o->AddComponent<ParticleSystem>();
    p->bursts = {{0.5f, 12}};
    p->emitShape = EmitShape::Sphere;
    o->AddComponent<Camera>()->depth = 3;
    o->AddComponent<Light>()->shadowDistance = 25;
    const std::string text = SceneFile::Write({o});

    std::vector<std::string> errors;
    auto file = SceneFile::Parse(text, "effect.json", {}, errors);
    ASSERT_TRUE(file) << (errors.empty() ? text : errors[0]);
    // A second world keeps the built objects apart from the original, so every value checked below
    // must have come through the text.
    World other(1);
    other.AddSubsystem(std::make_unique<Renderer>(nullptr));
    const std::vector<Object*> roots = file->Build(other, false);
    ASSERT_EQ(roots.size(), 1u);
    const auto* m2 = roots[0]->GetComponent<MeshRenderer>();
    ASSERT_NE(m2, nullptr);
    EXPECT_EQ(m2->shape, PrimitiveShape::Wedge);
    EXPECT_EQ(m2->pattern, SurfacePattern::Stripes);
    // Exact comparison: values such as 0.1 must be written with enough digits to read back as the
    // same float.
    EXPECT_EQ(m2->color, m->color);
    EXPECT_FALSE(m2->castShadows);
    const auto* p2 = roots[0]->GetComponent<ParticleSystem>();
    ASSERT_NE(p2, nullptr);
    ASSERT_EQ(p2->bursts.size(), 1u);
    // A burst is a pair of time and count, and both have to come back.
    EXPECT_EQ(p2->bursts[0], Vec2(0.5f, 12));
    EXPECT_EQ(p2->emitShape, EmitShape::Sphere);
    EXPECT_FLOAT_EQ(roots[0]->GetComponent<Camera>()->depth, 3);
    EXPECT_FLOAT_EQ(roots[0]->GetComponent<Light>()->shadowDistance, 25);
    // Built objects attach to the renderer like objects made in code.
    other.Step(1.0f / 60);
    EXPECT_EQ(other.GetSubsystem<Renderer>()->LastCamera(), roots[0]->GetComponent<Camera>());
}

}  // namespace
