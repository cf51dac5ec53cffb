#include "framework/core/RagdollHelper.h"

#include <algorithm>

#include "framework/core/HumanoidCore.h"
#include "platform/animation/Animator.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

using namespace Engine;

namespace Gaitwork::Player {

SW_REFLECT(RagdollHelper) {
    type.Field("pB", &RagdollHelper::pB);
    type.Field("state", &RagdollHelper::state);
    type.Field("ragdollToAnimBlendTime", &RagdollHelper::ragdollToAnimBlendTime);
    type.Field("animToGetUpTransitionTime", &RagdollHelper::animToGetUpTransitionTime);
}

namespace {

constexpr int32_t kGetUpFront = NameHash("Get Up Front");
constexpr int32_t kGetUpBack = NameHash("Get Up Back");

Vec3 BonePosition(const Animator& animator, HumanBone bone) {
    const Transform* t = animator.GetBoneTransform(bone);
    return t ? t->Position() : animator.GetTransform().Position();
}

Vec3 Midpoint(const Animator& animator, HumanBone a, HumanBone b) {
    return (BonePosition(animator, a) + BonePosition(animator, b)) * 0.5f;
}

Vec3 Flat(Vec3 v) {
    v.y = 0.0f;
    return v;
}

}  // namespace

void RagdollHelper::OnStart() {
    // Animated, the bones ride inside the capsule, which does the pushing: they meet triggers
    // only (items, water), and every query still finds them. Limp, they meet everything.
    const Rigidbody* own = GetObject().GetComponent<Rigidbody>();
    for (Rigidbody* body : GetObject().GetComponentsInChildren<Rigidbody>(true))
        if (body != own) body->SetKinematicMeetsOnlyTriggers(true);
    setKinematic(true);
    bodyParts.clear();
    std::vector<Transform*> stack{&GetTransform()};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        if (t->GetObject().GetComponent<Rigidbody>()) bodyParts.push_back({&t->GetObject()});
        const std::vector<Transform*>& children = t->Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    }
    anim = GetObject().GetComponent<Animator>();
}

void RagdollHelper::setKinematic(bool newValue) {
    const Rigidbody* own = GetObject().GetComponent<Rigidbody>();
    for (Rigidbody* body : GetObject().GetComponentsInChildren<Rigidbody>(true))
        if (body != own) body->SetKinematic(newValue);
    // A limp root bone hangs free in the world, out of this object's subtree: the core lists it.
    if (const HumanoidCore* core = pB.Get())
        for (const Ref<Rigidbody>& bone : core->boneRb)
            if (Rigidbody* body = bone.Get(); body && body != own) body->SetKinematic(newValue);
}

void RagdollHelper::ragdolled(bool newValue) {
    Animator* animator = anim.Get();
    if (newValue) {
        if (state != RagdollState::animated) return;
        setKinematic(false);
        if (animator) animator->SetEnabled(false);
        state = RagdollState::ragdolled;
        return;
    }
    if (state != RagdollState::ragdolled) return;
    setKinematic(true);
    ragdollingEndTime = GetWorld().GetTime().time;
    if (animator) animator->SetEnabled(true);
    state = RagdollState::blendToAnim;

    for (BodyPart& part : bodyParts)
        if (const Object* o = part.transform.Get()) {
            part.storedPosition = o->GetTransform().Position();
            part.storedRotation = o->GetTransform().Rotation();
        }
    if (!animator) return;
    ragdolledFeetPosition = Midpoint(*animator, HumanBone::LeftToes, HumanBone::RightToes);
    ragdolledHeadPosition = BonePosition(*animator, HumanBone::Head);
    ragdolledHipPosition = BonePosition(*animator, HumanBone::Hips);

    // Lying on the front, the upper body's forward axis points into the ground, and a sphere
    // swept from behind the spine along it (tilted a little down) finds the ground. The
    // character's own capsule is back on by now, so the sweep passes through the character.
    const HumanoidCore* core = pB.Get();
    const Object* aim = core ? core->aimHelper.Get() : nullptr;
    const Object* spine = core ? core->aimHelperSpine.Get() : nullptr;
    bool front = false;
    if (aim && spine) {
        const Vec3 f = aim->GetTransform().Forward();
        RayHit hit;
        front =
            Physics::SphereCast(GetWorld(), core->OwnBodies(), spine->GetTransform().Position() - f,
                                0.5f, f - Axis::Up * 0.2f, hit, 5.0f);
    }
    animator->Play(front ? kGetUpFront : kGetUpBack);
}

void RagdollHelper::PlaceRootUnderBody() {
    const Animator& animator = *anim;
    Transform& own = GetTransform();
    const Vec3 d = ragdolledHipPosition - BonePosition(animator, HumanBone::Hips);
    Vec3 r = own.Position() + d;

    // The highest ground below the lying hips, at whatever height it is, the character's own
    // colliders aside: a body in a pit or on ground below 0 stands up on it, not in the air at
    // 0. With nothing below the root keeps the height it was given. The ray starts at the
    // recorded hips: r itself lies about at the ground, inside whatever it lies on, where a ray
    // would not see it.
    const HumanoidCore* core = pB.Get();
    const QuerySkip self = core ? core->OwnBodies() : QuerySkip{&GetObject(), nullptr};
    RayHit hits[MaxGroundHits];
    const Vec3 from(r.x, std::max(r.y, ragdolledHipPosition.y), r.z);
    const int n = Physics::RaycastAll(GetWorld(), self, from, -Axis::Up, hits, MaxGroundHits);
    for (int i = 0; i < n; ++i) r.y = i == 0 ? hits[0].point.y : std::max(r.y, hits[i].point.y);
    own.SetPosition(r);

    const Vec3 a = Normalized(Flat(ragdolledHeadPosition - ragdolledFeetPosition));
    const Vec3 b = Normalized(Flat(BonePosition(animator, HumanBone::Head) -
                                   Midpoint(animator, HumanBone::LeftFoot, HumanBone::RightFoot)));
    if (!IsZero(a) && !IsZero(b)) own.SetRotation(own.Rotation() * FromToRotation(b, a));
}

void RagdollHelper::OnLateFrame() {
    if (state != RagdollState::blendToAnim || !anim) return;
    const double t = GetWorld().GetTime().time;
    const double t0 = ragdollingEndTime;
    if (t <= t0 + animToGetUpTransitionTime) PlaceRootUnderBody();

    // A blend time of 0 or less ends the blend as soon as the transition time is over.
    const float past = static_cast<float>(t - t0 - animToGetUpTransitionTime);
    const float blend = ragdollToAnimBlendTime > 0.0f
                            ? Clamp01(1.0f - past / ragdollToAnimBlendTime)
                            : (past > 0.0f ? 0.0f : 1.0f);
    const Transform* hips = anim->GetBoneTransform(HumanBone::Hips);
    for (const BodyPart& part : bodyParts) {
        Object* o = part.transform.Get();
        if (!o || o == &GetObject()) continue;
        Transform& bone = o->GetTransform();
        if (&bone == hips) bone.SetPosition(Lerp(bone.Position(), part.storedPosition, blend));
        bone.SetRotation(Lerp(bone.Rotation(), part.storedRotation, blend));
    }

    if (const HumanoidCore* core = pB.Get())
        if (Rigidbody* body = core->rb.Get()) {
            body->SetVelocity(Vec3(0.0f));
            body->SetKinematic(false);
            body->SetUseGravity(true);
        }
    if (blend == 0.0f) state = RagdollState::animated;
}

}  // namespace Gaitwork::Player
