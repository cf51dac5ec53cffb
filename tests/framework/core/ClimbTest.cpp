// Climbing: the climb check's ledge heights, tags and head room, the path it fills, a whole
// climb onto a ledge, the hands on its top, and the path maker on its own.
#include <algorithm>
#include <vector>

#include "framework/core/IKControl.h"
#include "framework/core/TransformPathMaker.h"
#include "platform/animation/Animator.h"
#include "platform/core/Object.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/Rigidbody.h"
#include "tests/framework/core/CharacterFixture.h"

using namespace Engine;
using Gaitwork::Player::HumanoidCore;
using Gaitwork::Player::IKControl;
using Gaitwork::Player::TransformPathMaker;

namespace {

class ClimbTest : public Testing::CharacterTest {
protected:
    ClimbTest() { Floor(); }
    /// A 3 m wide, 2 m deep block with its top at `top`, its face 0.35 m in front of x (the
    /// characters face +Z).
    Object* Ledge(float x, float top, const char* tag = "Climbable",
                  const char* layer = "Default") {
        Object* o = Box(Vec3(x, top * 0.5f, 1.35f), Vec3(3, top, 2), layer);
        o->SetTag(tag);
        return o;
    }
    HumanoidCore* Settled(float x) {
        HumanoidCore* core = Spawn(Vec3(x, 0, 0), false);
        return core;
    }
};

TEST_F(ClimbTest, OnlyATaggedLedgeBetweenOneAndOnePointEightStartsAClimb) {
    struct Case {
        const char* what;
        float top;
        const char* tag;
        bool climbs;
        bool atFace;  // the hands are held back on the ledge behind its face
    };
    // The face is 0.35 m ahead and the hit 0.45: 0.3 m back would be in the air, so the hands
    // go 0.05 m behind the face, where the outward sensor (1 m up) finds one; the 1.0 m
    // ledge's face lies below that sensor.
    const Case cases[] = {{"1.0", 1.0f, "Climbable", false, false},
                          {"1.4", 1.4f, "Climbable", true, true},
                          {"1.8", 1.8f, "Climbable", false, true},
                          {"1.4 untagged", 1.4f, "Untagged", false, false}};
    std::vector<HumanoidCore*> cores;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const float x = 6.0f * static_cast<float>(i);
        Ledge(x, cases[i].top, cases[i].tag);
        cores.push_back(Settled(x));
    }
    Frames(2);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        HumanoidCore& core = *cores[i];
        EXPECT_TRUE(core.climbHit);  // every ledge in front blocks the jump
        EXPECT_NEAR(core.ClimbY(), cases[i].top, 1e-5f);
        EXPECT_EQ(core.isClimbing, cases[i].climbs);
        EXPECT_EQ(core.pathMaker->play, cases[i].climbs);
        const bool tagged = std::string(cases[i].tag) == "Climbable";
        // The hands reach for a tagged edge, 0.3 m to either side and back from the hit.
        Vec3 p = core.FrontSensorHit().point;
        p.z = cases[i].atFace ? 0.35f + 0.05f : p.z - 0.3f;
        const Vec3 left = tagged ? p + Vec3(-0.3f, 0, 0) : Vec3(0.0f);
        EXPECT_NEAR(Distance(core.ikControl->leftHandPos, left), 0.0f, 1e-4f);
        const Vec3 right = tagged ? p + Vec3(0.3f, 0, 0) : Vec3(0.0f);
        EXPECT_NEAR(Distance(core.ikControl->rightHandPos, right), 0.0f, 1e-4f);
        if (!cases[i].climbs) {  // the ledge found in front refuses the jump
            const Vec3 before = core.rb->Velocity();
            core.Jump();
            EXPECT_EQ(core.rb->Velocity(), before);
        }
    }
}

TEST_F(ClimbTest, HeadRoomBlocksAClimbButWaterAboveDoesNot) {
    struct Case {
        const char* layer;
        bool climbs;
    };
    const Case cases[] = {{"Water", true}, {"Default", false}};
    std::vector<HumanoidCore*> cores;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const float x = 6.0f * static_cast<float>(i);
        Ledge(x, 1.4f);
        Box(Vec3(x, 2.6f, 0), Vec3(2, 0.2f, 2), cases[i].layer);
        HumanoidCore* core = Settled(x);
        // The upward sensor sees every layer here, water included.
        core->upwardsSensorLayerMask = static_cast<int>(PhysicsLayers::kAllLayers);
        cores.push_back(core);
    }
    Frames(2);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].layer);
        EXPECT_TRUE(cores[i]->hasUpwardsSensorHit);
        EXPECT_EQ(cores[i]->isClimbing, cases[i].climbs);
        EXPECT_EQ(cores[i]->climbHit, cases[i].climbs);
    }
}

TEST_F(ClimbTest, AClimbFillsThePathFacesTheWallAndEndsOnTheLedge) {
    Ledge(0, 1.4f);
    HumanoidCore* core = Settled(0);
    Frames(1);
    ASSERT_TRUE(core->isClimbing);
    const TransformPathMaker& path = *core->pathMaker;
    ASSERT_EQ(path.points.size(), 3u);
    EXPECT_NEAR(path.pointsTime[0], 0.1f, 1e-4f);  // from the origin to (0, 0, 0.1)
    EXPECT_NEAR(path.points[0].y, 1.4f - 1.5f, 1e-5f);
    EXPECT_NEAR(path.points[0].z, 0.1f, 1e-6f);
    EXPECT_EQ(path.pointsTime[1], 1.0f);
    EXPECT_NEAR(path.points[1].y, 1.4f + 0.8f, 1e-5f);
    EXPECT_EQ(path.points[1].z, 1.0f);
    EXPECT_NEAR(path.points[2].y, 1.4f + 1.3f, 1e-5f);
    EXPECT_EQ(path.points[2].z, 1.0f);
    EXPECT_TRUE(core->rb->IsKinematic());
    // Facing the wall: the reverse of the outward sensor's normal.
    EXPECT_NEAR(Distance(ModelOf(*core).Forward(), Vec3(0, 0, 1)), 0.0f, 1e-4f);

    Frames(200);
    EXPECT_FALSE(core->isClimbing);
    EXPECT_FALSE(core->pathMaker->play);
    EXPECT_FALSE(core->rb->IsKinematic());
    EXPECT_TRUE(core->grounded);
    EXPECT_NEAR(ModelOf(*core).Position().y, 1.4f, 0.05f);
    EXPECT_GT(ModelOf(*core).Position().z, 0.4f);
}

// The hands go onto the ledge's top, just behind its face, however near the wall the climb
// starts, and the wrists get there while the body hangs below the edge.
TEST_F(ClimbTest, BothHandsGripTheLedgeTopBehindItsFace) {
    for (float face : {0.35f, 0.42f}) {  // m ahead of the character
        SCOPED_TRACE(face);
        const float x = face < 0.4f ? 0.0f : 6.0f;
        Box(Vec3(x, 0.7f, face + 1.0f), Vec3(3, 1.4f, 2), "Default")->SetTag("Climbable");
        HumanoidCore* core = Settled(x);
        Frames(1);
        ASSERT_TRUE(core->isClimbing);
        const IKControl& ik = *core->ikControl;
        for (const Vec3& target : {ik.leftHandPos, ik.rightHandPos}) {
            EXPECT_NEAR(target.y, 1.4f, 1e-4f);
            EXPECT_GT(target.z, face);  // on the top, not in the air before the face
            EXPECT_LT(target.z, face + 0.1f);
        }
        EXPECT_NEAR(Distance(ik.leftHandPos, ik.rightHandPos), 0.6f, 1e-4f);
        // The nearest each wrist comes to its target during the pull-up.
        float left = 1.0f, right = 1.0f;
        const Animator& body = AnimatorOf(*core);
        for (int i = 0; i < 50; ++i) {
            Frames(1);
            left = std::min(left, Distance(body.GetBoneTransform(HumanBone::LeftHand)->Position(),
                                           ik.leftHandPos));
            right = std::min(
                right,
                Distance(body.GetBoneTransform(HumanBone::RightHand)->Position(), ik.rightHandPos));
        }
        EXPECT_LT(left, 0.03f);
        EXPECT_LT(right, 0.03f);
    }
}

// ---- the path maker on its own ------------------------------------------------------------------

class PathMakerTest : public Testing::CharacterTest {
protected:
    PathMakerTest() {
        reference_ = world->CreateObject("Reference");
        reference_->GetTransform().SetPosition(Vec3(10, 0, 0));
        mover_ = world->CreateObject("Mover");
        path_ = mover_->AddComponent<TransformPathMaker>();
        path_->reference = reference_;
        path_->points = {Vec3(1, 2, 0), Vec3(0, 3, 2), Vec3(0, 4, 4)};
        path_->pointsTime = {50, 50, 50};  // a step of 0.02 s reaches the target
        Frames(1);
    }
    Vec3 At() const { return mover_->GetTransform().Position(); }
    Object *reference_, *mover_;
    TransformPathMaker* path_;
};

TEST_F(PathMakerTest, PointsAreMeasuredFromTheReferenceWithWorldHeights) {
    reference_->GetTransform().SetRotation(Euler(Vec3(0, 90, 0)));  // right is -Z, forward +X
    path_->Play();
    Frames(1);
    EXPECT_NEAR(Distance(At(), Vec3(10, 2, -1)), 0.0f, 1e-5f);
    path_->NextState();
    Frames(1);
    EXPECT_NEAR(Distance(At(), Vec3(12, 3, 0)), 0.0f, 1e-5f);
}

TEST_F(PathMakerTest, NextStateWhileIdleAdvancesWithoutMovingAndPlayWhilePlayingDoesNothing) {
    path_->NextState();
    EXPECT_EQ(path_->state, 1);
    EXPECT_FALSE(path_->play);
    EXPECT_NEAR(Distance(path_->correctPosition, Vec3(10, 3, 2)), 0.0f, 1e-5f);
    Frames(3);
    EXPECT_EQ(At(), Vec3(0.0f));
    path_->Play();  // from point 1
    Frames(1);
    EXPECT_NEAR(Distance(At(), Vec3(10, 3, 2)), 0.0f, 1e-5f);
    reference_->GetTransform().SetPosition(Vec3(-10, 0, 0));
    path_->Play();
    EXPECT_NEAR(Distance(path_->correctPosition, Vec3(10, 3, 2)), 0.0f, 1e-5f);
    path_->NextState();
    path_->NextState();  // past the last point: stopped and back to point 0
    EXPECT_FALSE(path_->play);
    EXPECT_EQ(path_->state, 0);
}

TEST_F(PathMakerTest, ARateOfZeroHoldsAndARateEasesTheWay) {
    path_->pointsTime = {0, 5, 5};
    path_->Play();
    Frames(10);
    EXPECT_EQ(At(), Vec3(0.0f));
    path_->NextState();
    Frames(1);  // 5 x 0.02: a tenth of the way
    EXPECT_NEAR(Distance(At(), Vec3(10, 3, 2) * 0.1f), 0.0f, 1e-4f);
}

TEST_F(PathMakerTest, ABodyIsKinematicWhileThePathPlays) {
    // Without a body the path maker moves all the same (the fixture's mover has none).
    path_->Play();
    Frames(1);
    EXPECT_NEAR(Distance(At(), Vec3(11, 2, 0)), 0.0f, 1e-5f);
    path_->Reset();
    EXPECT_FALSE(path_->play);
    EXPECT_EQ(path_->state, 0);

    Object* body = world->CreateObject("Body");
    body->GetTransform().SetPosition(Vec3(0, 50, 0));
    auto* rb = body->AddComponent<Rigidbody>();
    auto* path = body->AddComponent<TransformPathMaker>();
    path->reference = reference_;
    path->points = path_->points;
    path->pointsTime = {0, 0, 0};
    Frames(1);
    path->Play();
    EXPECT_TRUE(rb->IsKinematic());
    Frames(5);
    EXPECT_NEAR(body->GetTransform().Position().y, 50.0f - 9.81f * 0.02f * 0.02f, 1e-3f);
    path->Reset();
    EXPECT_FALSE(rb->IsKinematic());
}

}  // namespace
