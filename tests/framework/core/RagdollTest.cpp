// The ragdoll: the template's bones, the layer plan (the bones change nothing for a standing,
// crouching or walking character), going limp (fast fall, velocity handed to the root bone),
// lying and following the root bone, the refusals, the get-up choice, the root's placement
// and the blend back.
#include <cmath>
#include <vector>

#include "framework/core/RagdollHelper.h"
#include "platform/animation/Animator.h"
#include "platform/core/Object.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ConeTwistJoint.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/Rigidbody.h"
#include "tests/framework/core/CharacterFixture.h"

using namespace Engine;
using Gaitwork::Player::HumanoidCore;
using Gaitwork::Player::RagdollHelper;
using State = RagdollHelper::RagdollState;

namespace {

class RagdollTest : public Testing::CharacterTest {
protected:
    /// A character standing on the floor, settled.
    HumanoidCore* Standing(const Vec3& at = Vec3(0.0f)) {
        if (!floor_) floor_ = Floor();
        HumanoidCore* core = Spawn(at);
        Frames(60);
        return core;
    }
    /// A character that went limp, its limp body tipped over by `pitch` degrees (positive:
    /// onto its front) half a metre above the floor, and lay for three seconds.
    HumanoidCore* Lying(float pitch, const Vec3& at = Vec3(0.0f)) {
        HumanoidCore* core = Standing(at);
        core->ToggleRagdoll();
        EXPECT_EQ(core->ragdollHelper->state, State::ragdolled);
        Transform& hips = RootBone(*core).GetTransform();
        hips.SetPositionAndRotation(hips.Position() + Vec3(0, 0.5f, 0),
                                    Euler(Vec3(pitch, 0, 0)) * hips.Rotation());
        Frames(150);
        return core;
    }
    static Rigidbody& RootBone(HumanoidCore& core) { return *core.boneRb[0]; }
    Object* floor_ = nullptr;
};

TEST_F(RagdollTest, TemplateCarriesAPersonShapedRagdollOnTheHumanoidLayer) {
    HumanoidCore* core = Standing();
    ASSERT_EQ(core->boneRb.size(), 11u);
    EXPECT_EQ(core->boneRb[0]->GetObject().Name(), "Hips");
    EXPECT_EQ(core->hipsParent.Get(), &ModelOf(*core).GetObject());
    const int humanoid = PhysicsLayers::NameToLayer("Humanoid");
    float mass = 0.0f;
    int cones = 0, hinges = 0;
    for (const Ref<Rigidbody>& bone : core->boneRb) {
        ASSERT_TRUE(bone);
        mass += bone->mass;
        EXPECT_TRUE(bone->IsKinematic()) << bone->GetObject().Name();
        EXPECT_EQ(bone->GetObject().Layer(), humanoid) << bone->GetObject().Name();
        EXPECT_TRUE(bone->GetObject().CompareTag("Bone"));
        cones += bone->GetObject().GetComponent<ConeTwistJoint>() != nullptr;
        hinges += bone->GetObject().GetComponent<HingeJoint>() != nullptr;
    }
    EXPECT_NEAR(mass, 70.0f, 1e-4f);
    EXPECT_EQ(cones, 6);   // spine, neck, two shoulders, two hips
    EXPECT_EQ(hinges, 4);  // elbows and knees
    // Every collider of the ragdoll lies on "Humanoid", where the ground check never looks.
    for (Collider* c : ModelOf(*core).GetObject().GetComponentsInChildren<Collider>())
        EXPECT_EQ(c->GetObject().Layer(), humanoid) << c->GetObject().Name();
    EXPECT_EQ(core->ragdollHelper->BodyParts().size(), 12u);  // the body and the eleven bones
}

TEST_F(RagdollTest, TheAimPivotIsNotAnimated) {
    HumanoidCore* core = Standing();
    Object& pivot = *core->aimHelper;
    EXPECT_EQ(pivot.Name(), "AimHelper");
    EXPECT_EQ(pivot.GetTransform().Parent()->GetObject().Name(), "Chest");
    const Quat turn = Euler(Vec3(10, 30, 0));
    pivot.GetTransform().SetLocalRotation(turn);
    core->moveAxis = Vec3(0, 0, 1);
    core->SetYAxis(1);
    Frames(30);
    EXPECT_NEAR(std::abs(glm::dot(pivot.GetTransform().LocalRotation(), turn)), 1.0f, 1e-6f);
}

// The same moves with and without the ragdoll's colliders: the character's sensors, capsule
// and movement never notice its own bones.
TEST_F(RagdollTest, BonesChangeNothingForStandingCrouchingAndWalking) {
    Floor();
    HumanoidCore* with = Spawn(Vec3(-5, 0, 0), false);
    HumanoidCore* without = Spawn(Vec3(5, 0, 0), false);
    Frames(60);
    for (Collider* c : ModelOf(*without).GetObject().GetComponentsInChildren<Collider>())
        if (c != without->capsuleCollider.Get()) c->SetEnabled(false);
    auto both = [&](auto&& act, int frames) {
        act(*with);
        act(*without);
        Frames(frames);
        for (HumanoidCore* c : {with, without}) {
            SCOPED_TRACE(c == with ? "with bones" : "without bones");
            EXPECT_TRUE(c->grounded);
            EXPECT_FALSE(c->hasUpwardsSensorHit);
            EXPECT_FALSE(c->hasFrontSensorHit);
            EXPECT_FALSE(c->hasOutwardSensorHit);
            EXPECT_FALSE(c->SomethingInFront());
        }
        EXPECT_EQ(with->crouch, without->crouch);
        EXPECT_NEAR(with->CapsuleSize(), without->CapsuleSize(), 1e-5f);
        const Vec3 a = ModelOf(*with).Position() - Vec3(-5, 0, 0);
        const Vec3 b = ModelOf(*without).Position() - Vec3(5, 0, 0);
        EXPECT_NEAR(Distance(a, b), 0.0f, 1e-3f);
    };
    both([](HumanoidCore&) {}, 30);
    EXPECT_NEAR(with->CapsuleSize(), 1.0f, 1e-3f);
    both([](HumanoidCore& c) { c.SetCrouch(); }, 60);
    EXPECT_TRUE(with->crouch);
    both([](HumanoidCore& c) { c.SetStand(); }, 60);
    EXPECT_FALSE(with->crouch);
    both(
        [](HumanoidCore& c) {
            c.moveAxis = Vec3(0, 0, 1);
            c.SetYAxis(1);
        },
        100);
    EXPECT_GT(ModelOf(*with).Position().z, 3.0f);
}

TEST_F(RagdollTest, FallingLimpHandsOnlyTheRootBoneTheBodysVelocity) {
    HumanoidCore* core = Standing();
    core->crouch = true;
    core->isAiming = true;
    const Vec3 v(2, -3, 1);
    core->rb->SetVelocity(v);
    core->ToggleRagdoll();
    RagdollHelper& ragdoll = *core->ragdollHelper;
    EXPECT_EQ(ragdoll.state, State::ragdolled);
    EXPECT_FALSE(core->crouch);
    EXPECT_FALSE(core->isAiming);
    for (size_t i = 0; i < core->boneRb.size(); ++i) {
        Rigidbody& bone = *core->boneRb[i];
        EXPECT_FALSE(bone.IsKinematic());
        const Vec3 expected = i == 0 ? v * 1.5f : Vec3(0.0f);
        EXPECT_NEAR(Distance(bone.Velocity(), expected), 0.0f, 1e-4f) << bone.GetObject().Name();
    }
    EXPECT_TRUE(core->rb->IsKinematic());
    EXPECT_FALSE(core->rb->UseGravity());
    EXPECT_NEAR(Length(core->rb->Velocity()), 0.0f, 1e-6f);
    EXPECT_FALSE(core->capsuleCollider->Enabled());
    EXPECT_FALSE(AnimatorOf(*core).Enabled());
    EXPECT_EQ(AnimatorOf(*core).GetFloat(HumanoidCore::Move), 0.0f);
    EXPECT_EQ(RootBone(*core).GetTransform().Parent(), nullptr);
}

TEST_F(RagdollTest, AFastFallGoesLimpInTheSameFrameOnlyWithTheFeature) {
    struct Case {
        const char* what;
        bool feature;
        float speed;  // m/s downward when the frame begins
        bool limp;
    };
    const Case cases[] = {{"fast", true, 16.0f, true},
                          {"fast, feature off", false, 16.0f, false},
                          {"slower than 15", true, 14.0f, false}};
    std::vector<HumanoidCore*> cores;
    for (size_t i = 0; i < std::size(cases); ++i) {
        HumanoidCore* core = Spawn(Vec3(10.0f * static_cast<float>(i), 200, 0));
        core->playerFeatures.ragdollWhenFall = cases[i].feature;
        cores.push_back(core);
    }
    for (HumanoidCore* core : cores) core->rb->SetVelocity(Vec3(0, -0.0f, 0));
    for (size_t i = 0; i < std::size(cases); ++i)
        cores[i]->rb->SetVelocity(Vec3(0, -cases[i].speed, 0));
    // The frame's physics step adds 0.4 m/s of gravity before the frame's check.
    Frames(1);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cores[i]->ragdollHelper->ragdolled(), cases[i].limp) << cases[i].what;
}

TEST_F(RagdollTest, LimpBodyIsFollowedAndGetsUpOnlyWhenItsRootBoneIsSlow) {
    HumanoidCore* core = Lying(0.0f);
    EXPECT_NEAR(Distance(ModelOf(*core).Position(), RootBone(*core).Position()), 0.0f, 1e-5f);
    EXPECT_LT(RootBone(*core).Position().y, 0.4f);  // it lies on the floor

    RootBone(*core).SetVelocity(Vec3(3, 0, 0));
    core->ToggleRagdoll();
    EXPECT_EQ(core->ragdollHelper->state, State::ragdolled) << "refused while the root moves";
    core->isSwimming = true;  // in water it always gets up
    core->ToggleRagdoll();
    EXPECT_EQ(core->ragdollHelper->state, State::blendToAnim);
    EXPECT_EQ(RootBone(*core).GetTransform().Parent(), &ModelOf(*core));
    EXPECT_TRUE(core->capsuleCollider->Enabled());
    for (const Ref<Rigidbody>& bone : core->boneRb) EXPECT_TRUE(bone->IsKinematic());
}

TEST_F(RagdollTest, GetUpFromTheFrontOrTheBack) {
    struct Case {
        float pitch;
        const char* state;
    };
    const Case cases[] = {{85.0f, "Get Up Front"}, {-85.0f, "Get Up Back"}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].state);
        HumanoidCore* core = Lying(cases[i].pitch, Vec3(8.0f * static_cast<float>(i), 0, 0));
        core->SetStand();  // ground below: gets up
        ASSERT_EQ(core->ragdollHelper->state, State::blendToAnim);
        Frames(1);
        EXPECT_TRUE(AnimatorOf(*core).GetCurrentAnimatorStateInfo(0).IsName(cases[i].state));
    }
}

// Ground below 0 counts like any other: a body lying in a pit stands up on its floor.
TEST_F(RagdollTest, TheRootIsPlacedOnTheHighestGroundBelowTheHipsAtAnyHeight) {
    struct Case {
        const char* what;
        float top;  // of the platform the body lies on
        float expected;
    };
    const Case cases[] = {{"on a platform", 0.6f, 0.6f}, {"in a pit", -2.0f, -2.0f}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        const float x = 30.0f + 10.0f * static_cast<float>(i);
        Box(Vec3(x, cases[i].top - 0.5f, 0), Vec3(6, 1, 6));
        HumanoidCore* core = Spawn(Vec3(x, cases[i].top, 0));
        Frames(60);
        core->ToggleRagdoll();
        Frames(120);
        core->ToggleRagdoll();
        ASSERT_EQ(core->ragdollHelper->state, State::blendToAnim);
        Frames(1);
        EXPECT_NEAR(ModelOf(*core).Position().y, cases[i].expected, 1e-3f);
    }
}

TEST_F(RagdollTest, BlendBackEndsAnimatedAfterTheTransitionAndTheBlendTime) {
    HumanoidCore* core = Lying(0.0f);
    core->ToggleRagdoll();
    RagdollHelper& ragdoll = *core->ragdollHelper;
    ASSERT_EQ(ragdoll.state, State::blendToAnim);
    // 0.05 s of transition and 0.3 s of blend: animated once 0.35 s have passed.
    Frames(17);
    EXPECT_EQ(ragdoll.state, State::blendToAnim);
    EXPECT_FALSE(core->rb->IsKinematic());
    EXPECT_TRUE(core->rb->UseGravity());
    Frames(2);
    EXPECT_EQ(ragdoll.state, State::animated);
    EXPECT_TRUE(AnimatorOf(*core).Enabled());
}

}  // namespace
