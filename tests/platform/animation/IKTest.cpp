// The two-bone solver alone, and the Animator's IK pass: goals, weights, look-at, body.
#include <gtest/gtest.h>

#include "AnimTestSupport.h"
#include "platform/animation/AnimationSystem.h"
#include "platform/animation/TwoBoneIK.h"
#include "platform/core/Object.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;
using AnimTest::IKProbe;

namespace {

// Thigh 0.45 and shin 0.45 along -Y, slightly bent forward at the knee.
const Vec3 kA{0, 1, 0}, kB{0, 0.55f, 0.02f}, kC{0, 0.1f, 0};

// Places the chain as the solver's result would. Both rotations are in world space and
// independent: dB turns the original lower bone directly and is not added on top of dA. If both
// are the same rotation, the whole chain swings rigidly around `a`.
void Apply(const Vec3& a, const Vec3& b, const Vec3& c, const Quat& dA, const Quat& dB, Vec3& b2,
           Vec3& c2) {
    b2 = a + dA * (b - a);
    c2 = b2 + dB * (c - b);
}

TEST(TwoBoneIKTest, ReachesReachableTargetsWithinAMillimetre) {
    // Each bone is about 0.4504 long, so the chain reaches about 0.9009 from kA. The targets lie
    // between 0.335 and 0.852 away, from a sharply folded knee to a nearly straight leg.
    const Vec3 targets[] = {{0, 0.3f, 0.2f}, {0.3f, 0.4f, -0.2f}, {0, 0.85f, 0.3f},
                            {0, 1.8f, 0.1f}, {0.05f, 0.15f, 0},   {0, 0.15f, 0.0f}};
    for (const Vec3& t : targets) {
        Quat dA, dB;
        // With false the zero vector before it is not taken as a hint; the last vector is the
        // fallback direction for the bend.
        TwoBoneIK::Solve(kA, kB, kC, t, Vec3(0), false, Vec3(0, 0, 1), dA, dB);
        Vec3 b2, c2;
        Apply(kA, kB, kC, dA, dB, b2, c2);
        EXPECT_LT(Distance(c2, t), 1e-3f) << t.x << "," << t.y << "," << t.z;
        // Bone lengths are kept.
        EXPECT_NEAR(Distance(kA, b2), Distance(kA, kB), 1e-4f);
        EXPECT_NEAR(Distance(b2, c2), Distance(kB, kC), 1e-4f);
    }
}

TEST(TwoBoneIKTest, PointsAtAnUnreachableTarget) {
    // These targets are 3 to 4 units from kA, far beyond the reach of 0.9009.
    for (const Vec3& t : {Vec3(0, -2, 0.5f), Vec3(3, 1, 0), Vec3(0, 5, 0)}) {
        Quat dA, dB;
        TwoBoneIK::Solve(kA, kB, kC, t, Vec3(0), false, Vec3(0, 0, 1), dA, dB);
        Vec3 b2, c2;
        Apply(kA, kB, kC, dA, dB, b2, c2);
        // The end cannot arrive, so its direction is checked instead, in degrees, and the next
        // check demands a fully stretched chain.
        EXPECT_LT(Angle(c2 - kA, t - kA), 0.05f);
        EXPECT_NEAR(Distance(kA, c2), Distance(kA, kB) + Distance(kB, kC), 1e-3f);
    }
}

TEST(TwoBoneIKTest, BendsTowardTheHint) {
    const Vec3 target{0, 0.4f, 0};
    // The rest chain has no bend along X, so a sideways knee can come only from the hint. The
    // target is 0.6 from kA, which puts the knee about 0.34 off the line between them, well over
    // the 0.1 asked for.
    for (float side : {1.0f, -1.0f}) {
        Quat dA, dB;
        TwoBoneIK::Solve(kA, kB, kC, target, Vec3(side, 0.6f, 0), true, Vec3(0, 0, 1), dA, dB);
        Vec3 b2, c2;
        Apply(kA, kB, kC, dA, dB, b2, c2);
        EXPECT_LT(Distance(c2, target), 1e-3f);
        EXPECT_GT(b2.x * side, 0.1f);  // the knee went to the hint's side
    }
}

TEST(TwoBoneIKTest, AStraightChainBendsTowardTheFallback) {
    // All three joints lie on one line, so the chain itself defines no bending direction. The
    // target is 0.7 away with bones of 0.5, so the knee has to leave the line by about 0.36.
    const Vec3 a{0, 1, 0}, b{0, 0.5f, 0}, c{0, 0, 0};
    Quat dA, dB;
    TwoBoneIK::Solve(a, b, c, Vec3(0, 0.3f, 0), Vec3(0), false, Vec3(0, 0, 1), dA, dB);
    Vec3 b2, c2;
    Apply(a, b, c, dA, dB, b2, c2);
    EXPECT_LT(Distance(c2, Vec3(0, 0.3f, 0)), 1e-3f);
    EXPECT_GT(b2.z, 0.1f);
}

// A small humanoid rig: hips, one leg, spine and head, holding its rest pose.
class AnimatorIKTest : public Testing::EngineTest {
protected:
    // Builds the rig the tests share. Object names matter twice: the clip addresses them by path,
    // and the animator finds its human bones by them. The offsets put the foot joint at a height
    // of 0.05 and the head at 1.7 in the rest pose. The clip's 5 degrees on the shin keep the leg
    // from being perfectly straight.
    void SetUp() override {
        AnimTest::PutClip("t/Stand.json", R"({"length": 1, "loop": true, "tracks": [
            {"path": "Hips", "position": [[0, 0,1,0]]},
            {"path": "Hips/LeftUpperLeg/LeftLowerLeg", "rotation": [[0, 5,0,0]]}]})");
        world->AddSubsystem(std::make_unique<AnimationSystem>());
        model = Make("Model");
        Object* hips = Make("Hips", model);
        hips->GetTransform().SetLocalPosition({0, 1, 0});
        Object* thigh = Make("LeftUpperLeg", hips);
        thigh->GetTransform().SetLocalPosition({-0.1f, -0.05f, 0});
        Object* shin = Make("LeftLowerLeg", thigh);
        shin->GetTransform().SetLocalPosition({0, -0.45f, 0});
        foot = Make("LeftFoot", shin);
        foot->GetTransform().SetLocalPosition({0, -0.45f, 0});
        Object* spine = Make("Spine", hips);
        spine->GetTransform().SetLocalPosition({0, 0.2f, 0});
        Object* chest = Make("Chest", spine);
        chest->GetTransform().SetLocalPosition({0, 0.2f, 0});
        head = Make("Head", chest);
        head->GetTransform().SetLocalPosition({0, 0.3f, 0});
        probe = model->AddComponent<IKProbe>();
        animator = model->AddComponent<Animator>();
        animator->controller = AnimTest::MakeController(
            R"({"layers": [{"name": "Base", "states": [{"name": "Stand", "motion": "t/Stand.json"}]}]})");
    }
    Object* model = nullptr;
    Object* foot = nullptr;
    Object* head = nullptr;
    IKProbe* probe = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorIKTest, FootGoalIsReachedAndReadsTheAnimatedPositionFirst) {
    // The first frame poses the rig, so the positions read next are animated ones and not those
    // set by hand in SetUp.
    Frames(1);
    const Vec3 animated = foot->GetTransform().Position();
    const Vec3 target = animated + Vec3(0.05f, 0.25f, 0.1f);
    Vec3 seen{0};
    probe->onIK = [&](Animator& a, int layer) {
        EXPECT_EQ(layer, 0);
        // Read before the goal is set, while it still holds the animated foot position.
        seen = a.GetIKPosition(AvatarIKGoal::LeftFoot);
        a.SetIKPosition(AvatarIKGoal::LeftFoot, target);
        a.SetIKPositionWeight(AvatarIKGoal::LeftFoot, 1);
        a.SetIKRotation(AvatarIKGoal::LeftFoot, Euler(20, 0, 0));
        a.SetIKRotationWeight(AvatarIKGoal::LeftFoot, 1);
    };
    Frames(1);
    EXPECT_LT(Distance(seen, animated), 1e-5f);
    EXPECT_LT(Distance(foot->GetTransform().Position(), target), 1e-3f);
    EXPECT_LT(Angle(foot->GetTransform().Rotation(), Euler(20, 0, 0)), 0.1f);
    // The model stands at the origin facing +Z, so a positive world z means that the knee bends
    // forward.
    EXPECT_GT(animator->GetBoneTransform(HumanBone::LeftLowerLeg)->Position().z,
              0.0f);  // knee forward

    // The next evaluation starts again from the animation.
    probe->onIK = [&](Animator& a, int) { seen = a.GetIKPosition(AvatarIKGoal::LeftFoot); };
    Frames(1);
    EXPECT_LT(Distance(seen, animated), 1e-5f);
    // This callback sets no goal and no weight, so the foot returns only if those of the previous
    // frame have lapsed.
    EXPECT_LT(Distance(foot->GetTransform().Position(), animated), 1e-5f);
}

TEST_F(AnimatorIKTest, ScaledCharacterReachesItsGoalToo) {
    // Doubling the scale makes the leg 1.8 long. The target ends up about 1.3 from the hip joint,
    // out of reach for a solver that used the unscaled 0.9.
    model->GetTransform().SetLocalScale(Vec3(2.0f));  // solved on the transforms, not the flat pose
    Frames(1);
    const Vec3 target = foot->GetTransform().Position() + Vec3(0.1f, 0.5f, 0.2f);
    probe->onIK = [&](Animator& a, int) {
        a.SetIKPosition(AvatarIKGoal::LeftFoot, target);
        a.SetIKPositionWeight(AvatarIKGoal::LeftFoot, 1);
    };
    Frames(1);
    EXPECT_LT(Distance(foot->GetTransform().Position(), target), 1e-3f);
}

TEST_F(AnimatorIKTest, WeightZeroLeavesTheAnimatedPose) {
    Frames(1);
    const Vec3 animated = foot->GetTransform().Position();
    const Quat headRot = head->GetTransform().Rotation();
    // Cleared after the first frame, so that the count covers the two frames below: one pass per
    // frame for the single layer.
    probe->passes = 0;
    probe->onIK = [&](Animator& a, int) {
        a.SetIKPosition(AvatarIKGoal::LeftFoot, animated + Vec3(0, 0.3f, 0));
        a.SetIKPositionWeight(AvatarIKGoal::LeftFoot, 0);
        a.SetIKRotationWeight(AvatarIKGoal::LeftFoot, 0);
        a.SetLookAtPosition(Vec3(5, 2, 0));
        a.SetLookAtWeight(0);
    };
    Frames(2);
    // Two frames have passed, so this also shows that a goal with no weight does not make the pose
    // drift.
    EXPECT_LT(Distance(foot->GetTransform().Position(), animated), 1e-6f);
    EXPECT_LT(Angle(head->GetTransform().Rotation(), headRot), 1e-3f);
    EXPECT_EQ(probe->passes, 2);
}

// A bone turned after the evaluation (as a late step turns an aiming spine) is posed again by
// the next one; inside its IK pass the bone's world pose is the one being solved, whatever its
// transform (and anything hanging below it) still holds.
TEST_F(AnimatorIKTest, BoneWorldPoseIsThePoseBeingSolved) {
    // This clip has a key for the spine, so the evaluation has a rotation to put back after the
    // test turns the bone by hand.
    AnimTest::PutClip("t/StandSpine.json", R"({"length": 1, "loop": true, "tracks": [
        {"path": "Hips", "position": [[0, 0,1,0]]},
        {"path": "Hips/Spine", "rotation": [[0, 0,0,0]]}]})");
    animator->controller = AnimTest::MakeController(
        R"({"layers": [{"name": "Base", "states": [{"name": "S", "motion": "t/StandSpine.json"}]}]})");
    Frames(1);
    Transform& spine = *animator->GetBoneTransform(HumanBone::Spine);
    // Taken before the spine is turned. The chest sits 0.2 above the spine joint, so a turn of 30
    // degrees carries it about 0.1 away, and a stale position would clearly fail the check below.
    const Vec3 chestAt = animator->GetBoneTransform(HumanBone::Chest)->Position();
    const Quat animated = spine.Rotation();
    spine.SetRotation(Euler(30, 0, 0) * animated);
    bool found = false;
    Vec3 chest{0};
    Quat turn = Identity();
    probe->onIK = [&](Animator& a, int) {
        Vec3 p;
        Quat r;
        found = a.GetBoneWorldPose(HumanBone::Spine, p, turn);
        a.GetBoneWorldPose(HumanBone::Chest, chest, r);
    };
    Frames(1);
    // Asserted after the frame and not in the callback, so it also fails if the callback never
    // ran.
    ASSERT_TRUE(found);
    EXPECT_LT(Angle(turn, animated), 0.01f);
    EXPECT_LT(Distance(chest, chestAt), 1e-5f);
    Vec3 p;
    Quat r;
    // The result reports failure for a value that stands for no bone, so callers must test it
    // before using the position and rotation.
    EXPECT_FALSE(animator->GetBoneWorldPose(HumanBone::Count, p, r));
}

TEST_F(AnimatorIKTest, HalfWeightGoesHalfWay) {
    Frames(1);
    const Vec3 animated = foot->GetTransform().Position();
    const Vec3 target = animated + Vec3(0, 0.3f, 0);
    probe->onIK = [&](Animator& a, int) {
        a.SetIKPosition(AvatarIKGoal::LeftFoot, target);
        a.SetIKPositionWeight(AvatarIKGoal::LeftFoot, 0.5f);
    };
    Frames(1);
    // The target is 0.3 above the animated foot, so half the weight must leave the foot 0.15 above
    // it.
    EXPECT_LT(Distance(foot->GetTransform().Position(), Lerp(animated, target, 0.5f)), 1e-3f);
}

TEST_F(AnimatorIKTest, LookAtTurnsTheHeadTowardThePoint) {
    Frames(1);
    const Vec3 point = head->GetTransform().Position() + Vec3(2, 0.5f, 1);
    const Quat spineBefore = animator->GetBoneTransform(HumanBone::Spine)->Rotation();
    // Measured anew on each call, because turning the spine also moves the head and so changes the
    // direction to the point.
    auto facing = [&] {
        return Angle(head->GetTransform().Forward(), point - head->GetTransform().Position());
    };
    const float before = facing();
    probe->onIK = [&](Animator& a, int) {
        a.SetLookAtPosition(point);
        // The 0.4 gives the spine a share of the turn, which the last check of this frame looks
        // for; the final 0 leaves the turn unclamped.
        a.SetLookAtWeight(1, 0.4f, 1, 0);
    };
    Frames(1);
    EXPECT_GT(before, 60.0f);
    EXPECT_LT(facing(), 1.0f);
    EXPECT_GT(Angle(animator->GetBoneTransform(HumanBone::Spine)->Rotation(), spineBefore), 1.0f);

    // A partial weight turns part of the way; the clamp limits the turn.
    probe->onIK = [&](Animator& a, int) {
        a.SetLookAtPosition(point);
        a.SetLookAtWeight(0.5f, 0, 1, 0);
    };
    Frames(1);
    // The head starts about 64 degrees off. Half the weight, with no share for the spine, should
    // leave about 32, well inside both bounds.
    EXPECT_GT(facing(), 10.0f);
    EXPECT_LT(facing(), before - 10.0f);
}

TEST_F(AnimatorIKTest, LookAtClampLimitsTheTurn) {
    Frames(1);
    // A point 150 degrees away from the head's forward; clamp 0.5 allows 90 of them.
    const Vec3 point = head->GetTransform().Position() + Vec3(1.0f, 0.0f, -1.7320508f);
    auto facing = [&] {
        return Angle(head->GetTransform().Forward(), point - head->GetTransform().Position());
    };
    EXPECT_NEAR(facing(), 150.0f, 0.1f);
    probe->onIK = [&](Animator& a, int) {
        a.SetLookAtPosition(point);
        // The spine takes no share here, so the head stays in place and the angle changes only by
        // the head's own turn.
        a.SetLookAtWeight(1, 0, 1, 0.5f);
    };
    Frames(1);
    // Of the 150 degrees the clamp lets through 90, which leaves 60.
    EXPECT_NEAR(facing(), 60.0f, 0.5f);
}

TEST_F(AnimatorIKTest, BodyPositionMovesThePelvis) {
    Frames(1);
    const Vec3 hips = animator->GetBoneTransform(HumanBone::Hips)->Position();
    const Vec3 footBefore = foot->GetTransform().Position();
    probe->onIK = [&](Animator& a, int) {
        // During the pass the body position starts out as the animated position of the hips, so
        // the new one can be given relative to it.
        EXPECT_LT(Distance(a.BodyPosition(), hips), 1e-5f);
        a.SetBodyPosition(a.BodyPosition() - Vec3(0, 0.2f, 0));
        // Keep the foot planted while the pelvis drops.
        a.SetIKPosition(AvatarIKGoal::LeftFoot, footBefore);
        a.SetIKPositionWeight(AvatarIKGoal::LeftFoot, 1);
    };
    Frames(1);
    EXPECT_NEAR(animator->GetBoneTransform(HumanBone::Hips)->Position().y, hips.y - 0.2f, 1e-5f);
    // The goal is a fixed world position, so the leg must be solved after the pelvis has moved.
    // With the hips 0.2 lower the foot is about 0.7 from the hip joint, within the reach of 0.9,
    // and the knee takes up the difference.
    EXPECT_LT(Distance(foot->GetTransform().Position(), footBefore), 1e-3f);
}

TEST_F(AnimatorIKTest, BoneMapFindsBonesByNameAndByExplicitPath) {
    // The map answers before any frame has run. The rig has no object named RightFoot, so that
    // lookup gives null and not an error.
    EXPECT_EQ(animator->GetBoneTransform(HumanBone::LeftFoot), &foot->GetTransform());
    EXPECT_EQ(animator->GetBoneTransform(HumanBone::RightFoot), nullptr);
    // An entry is a bone name, an equals sign and a path below the animator's object. The first
    // maps RightFoot to the left foot's object, which name matching could not do; the second uses
    // a name that is not a human bone.
    animator->humanBones = {"RightFoot=Hips/LeftUpperLeg/LeftLowerLeg/LeftFoot", "Tail=Hips"};
    animator->controller = AnimTest::MakeController(
        R"({"layers": [{"name": "Base", "states": [{"name": "Stand", "motion": "t/Stand.json"}]}]})");
    Frames(1);
    EXPECT_EQ(animator->GetBoneTransform(HumanBone::RightFoot), &foot->GetTransform());
    // The bad entry is logged as an error, yet the valid one beside it still takes effect.
    EXPECT_TRUE(log.ContainsError("bone map entry \"Tail=Hips\""));
}

}  // namespace
