// What tells the player where to go and what happened, in a small world with a camera and a
// user interface drawing into a recording overlay: guide arrows kept in view below the
// banners or pointing from the screen's edge, rings drawn while their target is on, step
// messages, and the hint on a bucket lowered beside a pick volume.
#include <gtest/gtest.h>

#include "missions/GuideArrow.h"
#include "missions/MarkerRing.h"
#include "missions/MissHint.h"
#include "missions/MissionsModule.h"
#include "missions/StepMessage.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/UiSystem.h"
#include "tests/platform/ui/RecordingOverlay.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

class MarkersTest : public Testing::EngineTest {
protected:
    MarkersTest() {
        RegisterMissionsModule();
        overlay.screen = Vec2(1280, 720);
        world->AddSubsystem(std::make_unique<UiSystem>(nullptr, &overlay));
        camera = Make("Camera")->AddComponent<Camera>();
        camera->GetTransform().SetPosition(Vec3(0, 2, 0));  // looking along +Z
    }
    /// A guide arrow over a target at a place, still (no bob) and drawn by two meshes.
    GuideArrow* Arrow(const Vec3& at) {
        Object* target = Make("Target");
        target->GetTransform().SetPosition(at);
        Object* o = Make("Arrow");
        o->AddComponent<MeshRenderer>();
        o->AddComponent<MeshRenderer>();
        auto* arrow = o->AddComponent<GuideArrow>();
        arrow->target = target;
        arrow->bobHeight = 0.0f;
        return arrow;
    }
    Vec2 Screen(const Vec3& p) const { return Vec2(camera->WorldToScreenPoint(p, overlay.screen)); }
    static bool Drawn(const Object& o) {
        for (const MeshRenderer* m : o.GetComponents<MeshRenderer>())
            if (!m->Enabled()) return false;
        return true;
    }
    /// Steps one frame and tells whether the GUI pass drew a quad whose rectangle holds the
    /// point.
    bool DrewAt(const Vec2& p) {
        overlay.quads.clear();
        Frames(1);
        for (const auto& q : overlay.quads)
            if (p.x >= q.rect.x && p.x <= q.rect.x + q.rect.w && p.y >= q.rect.y &&
                p.y <= q.rect.y + q.rect.h)
                return true;
        return false;
    }

    Testing::RecordingOverlay overlay;
    Camera* camera = nullptr;
};

TEST_F(MarkersTest, AGuideArrowStaysBelowTheBannersOrPointsFromTheEdge) {
    struct Case {
        const char* name;
        Vec3 target;
        bool lowered;    // floats lower than its height to stay below the top band
        bool pointing;   // the target is off the screen
        float pointerX;  // sign of the pointer's x (0: not checked)
    };
    const Case cases[] = {
        {"far ahead", Vec3(0, 0, 60), false, false, 0},
        {"near ahead", Vec3(0, 0, 7), true, false, 0},
        {"far to the right", Vec3(60, 0, 10), false, true, 1},
        {"behind on the left", Vec3(-10, 0, -10), false, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuideArrow* arrow = Arrow(c.target);
        Frames(1);
        const float lift = arrow->GetTransform().Position().y - c.target.y;
        EXPECT_EQ(lift < arrow->height - 0.01f, c.lowered) << lift;
        EXPECT_EQ(arrow->Pointing(), c.pointing);
        if (c.pointerX != 0.0f) {
            EXPECT_GT(arrow->PointerDirection().x * c.pointerX, 0.5f);
        }
        if (!c.pointing) {
            // The top of the arrow is on the screen, below the band the banners take.
            const Vec2 top = Screen(arrow->GetTransform().Position() + Vec3(0, arrow->length, 0));
            EXPECT_GE(top.y, arrow->topBand * overlay.screen.y - 1.0f);
        } else {
            // The pointer is drawn inside the screen on the side of the target, a tenth of the
            // shorter side in from the edge.
            const float inset = 0.1f * overlay.screen.y;
            const float x = c.pointerX > 0 ? overlay.screen.x - inset : inset;
            const Vec2 middle = overlay.screen * 0.5f;
            const Vec2 d = arrow->PointerDirection();
            const float s = (x - middle.x) / d.x;
            EXPECT_TRUE(DrewAt(middle + d * s));
        }
        world->Destroy(&arrow->GetObject());
        world->Destroy(arrow->target.Get());
        Frames(1);
    }
}

TEST_F(MarkersTest, ArrowsAndRingsAreDrawnOnlyWhileTheirTargetIsOn) {
    GuideArrow* arrow = Arrow(Vec3(0, 0, 30));
    Object* target = arrow->target.Get();
    Object* ringObject = Make("Ring");
    ringObject->AddComponent<MeshRenderer>();
    ringObject->AddComponent<MarkerRing>()->target = target;
    target->SetActive(false);
    Frames(1);
    EXPECT_FALSE(Drawn(arrow->GetObject()));
    EXPECT_FALSE(Drawn(*ringObject));
    EXPECT_FALSE(arrow->Pointing());
    target->SetActive(true);
    Frames(1);
    EXPECT_TRUE(Drawn(arrow->GetObject()));
    EXPECT_TRUE(Drawn(*ringObject));
    // The ring breathes while drawn.
    Frames(20);
    EXPECT_NE(ringObject->GetTransform().LocalScale().x, 1.0f);
    world->Destroy(target);
    Frames(2);
    EXPECT_FALSE(Drawn(arrow->GetObject()));
    EXPECT_FALSE(Drawn(*ringObject));
}

TEST_F(MarkersTest, TheNewestStepMessageShowsForItsSeconds) {
    auto message = [&](const char* name, bool whenOn) {
        Object* o = Make(name);
        o->SetActive(false);
        auto* m = o->AddComponent<StepMessage>();
        m->text = name;
        m->seconds = 1.0f;
        m->showWhenOn = whenOn;
        return m;
    };
    StepMessage* first = message("First", true);
    StepMessage* second = message("Second", true);
    StepMessage* asked = message("Asked", false);
    first->GetObject().SetActive(true);
    Frames(1);
    EXPECT_TRUE(first->Showing());
    EXPECT_TRUE(DrewAt(overlay.screen * Vec2(0.5f, 0.3f)));
    second->GetObject().SetActive(true);
    Frames(1);
    EXPECT_FALSE(first->Showing());
    EXPECT_TRUE(second->Showing());
    asked->GetObject().SetActive(true);
    Frames(1);
    EXPECT_FALSE(asked->Showing());
    EXPECT_TRUE(second->Showing());
    Frames(60);
    EXPECT_FALSE(second->Showing());
    EXPECT_FALSE(DrewAt(overlay.screen * Vec2(0.5f, 0.3f)));
    asked->Show();
    EXPECT_TRUE(asked->Showing());
}

// A pick volume at the origin, 2.4 m across and 2 m high; the bucket's tip moves through the
// given places, a few frames at each.
TEST_F(MarkersTest, ABucketLoweredBesideThePickVolumeIsAMiss) {
    struct Case {
        const char* name;
        std::vector<Vec3> path;
        bool volumeOn;
        bool missed;
    };
    const Vec3 above(0, 3, 0), beside(2.5f, 0.5f, 0), in(0, 0.5f, 0), far(8, 0.5f, 0);
    const Case cases[] = {
        {"down beside and up again", {above, beside, above}, true, true},
        {"down into it and up again", {above, in, above}, true, false},
        {"beside, then into it", {above, beside, in, above}, true, false},
        {"down far from it", {above, far, above}, true, false},
        {"low when the watch began", {beside, above}, true, false},
        {"beside a volume that is off", {above, beside, above}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object* volume = Make("PickVolume");
        volume->AddComponent<BoxCollider>()->size = Vec3(2.4f, 2.0f, 2.4f);
        volume->SetActive(c.volumeOn);
        Object* bucket = Make("Bucket");
        bucket->AddComponent<BoxCollider>()->size = Vec3(0.5f);
        bucket->GetTransform().SetPosition(c.path.front());
        Object* hintObject = Make("Hint");
        hintObject->SetActive(false);
        auto* message = hintObject->AddComponent<StepMessage>();
        message->showWhenOn = false;
        auto* hint = hintObject->AddComponent<MissHint>();
        hint->volume = volume;
        hint->probe = bucket;
        hintObject->SetActive(true);
        for (const Vec3& p : c.path) {
            bucket->GetTransform().SetPosition(p);
            Frames(3);
        }
        EXPECT_EQ(message->Showing(), c.missed);
        for (Object* o : {volume, bucket, hintObject}) world->Destroy(o);
        Frames(1);
    }
}

}  // namespace
