/*
 * Bends an animated character's head, hands and feet toward targets in the world. The physics step
 * casts a ray down over each foot and stores where the foot should rest; the IK pass later reads
 * those results, eases the look-at and hand weights by the core's state, and hands goals and
 * weights to the animator. A zero vector as a foot result means that no ground was found, and the
 * pelvis and foot code both test for it. OnStart must run first, because it binds the animator and
 * hashes the foot curve names.
 */
#include "framework/core/IKControl.h"

#include "framework/core/HumanoidCore.h"
#include "framework/core/RagdollHelper.h"
#include "framework/weapon/WeaponBase.h"
#include "platform/animation/Animator.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"

using namespace Engine;

namespace Gaitwork::Player {

SW_REFLECT(IKControl) {
    type.Field("humanoidCore", &IKControl::humanoidCore);
    type.Field("defaultHandLerpSpeed", &IKControl::defaultHandLerpSpeed);
    type.Field("weaponHandLerpSpeed", &IKControl::weaponHandLerpSpeed);
    type.Field("climbHandLerpSpeed", &IKControl::climbHandLerpSpeed);
    type.Field("rightHandPos", &IKControl::rightHandPos);
    type.Field("leftHandPos", &IKControl::leftHandPos);
    type.Field("rightHandRot", &IKControl::rightHandRot);
    type.Field("leftHandRot", &IKControl::leftHandRot);
    type.Field("lookAtPosition", &IKControl::lookAtPosition);
    type.Field("head", &IKControl::head);
    type.Field("enableFeetIk", &IKControl::enableFeetIk);
    type.Field("enableFeetIkRotation", &IKControl::enableFeetIkRotation);
    type.Field("enableFeetIkPelvisAdjustment", &IKControl::enableFeetIkPelvisAdjustment);
    type.Field("useAnimationCurve", &IKControl::useAnimationCurve);
    type.Field("heightFromGroundRaycast", &IKControl::heightFromGroundRaycast);
    type.Field("raycastDownDistance", &IKControl::raycastDownDistance);
    type.Field("environmentLayer", &IKControl::environmentLayer);
    type.Field("pelvisOffset", &IKControl::pelvisOffset);
    type.Field("pelvisUpAndDownSpeed", &IKControl::pelvisUpAndDownSpeed);
    type.Field("feetToIkPositionSpeed", &IKControl::feetToIkPositionSpeed);
    type.Field("leftFootAnimVariableName", &IKControl::leftFootAnimVariableName);
    type.Field("rightFootAnimVariableName", &IKControl::rightFootAnimVariableName);
    type.Field("debug", &IKControl::debug);
}

namespace {

// The look-at weight's goal in the move state, and its rate.
constexpr float kLookAtGoal = 0.5f;
constexpr float kLookAtRate = 5.0f;
// The spine's and chest's share of the look-at turn (the animator's default).
constexpr float kLookAtBodyWeight = 0.3f;
// Rate at which the hand rotation weights drop while climbing.
constexpr float kClimbHandRotRate = 100.0f;

// Covers a fraction of the remaining gap per call, so the weight slows as it nears its goal. At
// rate 5 and a dt of 0.02 the fraction is 0.1: from 0 toward 0.5 it goes to 0.05, then 0.095.
void Ease(float& weight, float to, float rate, float dt) {
    weight = Lerp(weight, to, dt * rate);
}

}  // namespace

float IKControl::FrameTime() const {
    return GetWorld().GetTime().deltaTime;
}

// In these wrappers `t` is a rate per second that Ease multiplies by the frame time, not a 0 to 1
// fraction. Two calls in one frame ease twice.
void IKControl::LerpLookAtWeight(float to, float t) {
    Ease(lookAtWeight, to, t, FrameTime());
}
void IKControl::LerpLeftHandWeight(float to, float t) {
    Ease(leftHandWeight, to, t, FrameTime());
}
void IKControl::LerpRightHandWeight(float to, float t) {
    Ease(rightHandWeight, to, t, FrameTime());
}
void IKControl::LerpLeftHandRotWeight(float to, float t) {
    Ease(leftHandRotWeight, to, t, FrameTime());
}
void IKControl::LerpRightHandRotWeight(float to, float t) {
    Ease(rightHandRotWeight, to, t, FrameTime());
}

void IKControl::OnStart() {
    // Zero weights let the first pass begin from the animated pose and blend the targets in.
    rightHandWeight = leftHandWeight = rightHandRotWeight = leftHandRotWeight = lookAtWeight = 0.0f;
    animator = GetObject().GetComponent<Animator>();
    isPlayerAnimatorNull = !animator;
    // The names are hashed once here, so changing them later has no effect until OnStart runs
    // again.
    leftFootCurve = NameHash(leftFootAnimVariableName);
    rightFootCurve = NameHash(rightFootAnimVariableName);
}

// ---- foot targets, each physics step ------------------------------------------------------------

void IKControl::AdjustFeetTarget(Vec3& feetPositions, HumanBone bone) {
    const Transform* t = animator->GetBoneTransform(bone);
    feetPositions = t ? t->Position() : GetTransform().Position();
    // The ray starts over the foot in x and z, but its height is measured from this object, so the
    // animated lift of the foot does not shift the start.
    feetPositions.y = GetTransform().Position().y + heightFromGroundRaycast;
}

void IKControl::FeetPositionSolver(const Vec3& skyPosition, Vec3& feetIkPosition,
                                   Quat& feetIkRotation) {
    RayHit hit;
    // The length cancels the raised start: the ray ends raycastDownDistance below this object's
    // own height, and ground lower than that counts as none.
    if (Physics::Raycast(GetWorld(), skyPosition, -Axis::Up, hit,
                         raycastDownDistance + heightFromGroundRaycast,
                         static_cast<uint32_t>(environmentLayer))) {
        feetIkPosition = skyPosition;
        feetIkPosition.y = hit.point.y + pelvisOffset;
        // The tilt from up to the ground normal is applied on top of this object's rotation, so
        // the foot's heading comes from the character and not from the foot bone.
        feetIkRotation = FromToRotation(Axis::Up, hit.normal) * GetTransform().Rotation();
        return;
    }
    // Marks the foot as having no ground. The rotation keeps its previous value, which goes unused
    // because MoveFeetToIkPoint applies it only with a non-zero position.
    feetIkPosition = Vec3(0.0f);
}

void IKControl::OnPhysicsStep() {
    if (!animator || !enableFeetIk) return;
    AdjustFeetTarget(rightFootPosition, HumanBone::RightFoot);
    AdjustFeetTarget(leftFootPosition, HumanBone::LeftFoot);
    FeetPositionSolver(rightFootPosition, rightFootIkPosition, rightFootIkRotation);
    FeetPositionSolver(leftFootPosition, leftFootIkPosition, leftFootIkRotation);
}

// ---- the weapon's grips ------------------------------------------------------------------------

// A grip hangs below a bone (the weapon under the aim pivot under the chest). During the IK pass
// the bones' transforms, and so the grip's, still hold the pose of the end of the last frame,
// which the aiming spine turn of the late step changed; the solver works on this evaluation's
// pose. The grip is carried over with its bone: the same place and turn relative to the bone as
// it has now, on the bone as it is posed for the solver. Otherwise an aiming character's hands
// reach for where the grips were before the spine turned back.
void IKControl::GripTarget(const HumanoidCore& core, const Transform& grip, Vec3& position,
                           Quat& rotation) {
    position = grip.Position();
    rotation = grip.Rotation();
    const Object* pivot = core.aimHelper.Get();
    if (!pivot) return;
    // The search for the bone that carries the pivot is done once per pivot object. It starts at
    // the pivot itself and climbs the parents, so the nearest mapped bone wins. A failed search is
    // remembered as Count and is not repeated until aimHelper names another object; moving the
    // same pivot under a different bone does not start a new search either.
    if (pivotBoneOf.Get() != pivot) {
        pivotBoneOf = const_cast<Object*>(pivot);
        pivotBone = HumanBone::Count;
        for (const Transform* t = &pivot->GetTransform(); t && pivotBone == HumanBone::Count;
             t = t->Parent())
            for (int role = 0; role < kHumanBoneCount; ++role)
                if (animator->GetBoneTransform(static_cast<HumanBone>(role)) == t) {
                    pivotBone = static_cast<HumanBone>(role);
                    break;
                }
    }
    // With no carrying bone, or no solver pose for it below, the grip's current world pose is used
    // as it is.
    if (pivotBone == HumanBone::Count) return;
    const Transform& bone = *animator->GetBoneTransform(pivotBone);
    Vec3 p;
    Quat r;
    if (!animator->GetBoneWorldPose(pivotBone, p, r)) return;
    // `turn` is the world rotation that takes the bone from its current transform to the solver's
    // pose. The grip's offset from the bone is turned by it and set on the new bone position. For
    // a bone that stays at (0, 1.4, 0) but turns 180 degrees about the up axis, a grip at (0, 1.4,
    // 0.5) moves to (0, 1.4, -0.5).
    const Quat turn = r * Inverse(bone.Rotation());
    position = p + turn * (position - bone.Position());
    rotation = turn * rotation;
}

// ---- the IK pass ----------------------------------------------------------------------------

bool IKControl::CanMovePelvis() const {
    const HumanoidCore* core = humanoidCore.Get();
    if (!enableFeetIkPelvisAdjustment || !core) return false;
    const RagdollHelper* ragdoll = core->ragdollHelper.Get();
    // A core without a ragdoll helper counts as not ragdolled. The pelvis is left to the animation
    // while the character climbs, is a ragdoll or is off the ground.
    return !core->isClimbing && !(ragdoll && ragdoll->ragdolled()) && core->grounded;
}

void IKControl::MovePelvisHeight() {
    Animator& a = *animator;
    // Easing needs ground under both feet and an earlier height to start from, with 0 standing for
    // none recorded. Otherwise this pass just records the animated height and leaves the body
    // where it is.
    if (IsZero(rightFootIkPosition) || IsZero(leftFootIkPosition) || lastPelvisPositionY == 0.0f) {
        lastPelvisPositionY = a.BodyPosition().y;
        return;
    }
    const float own = GetTransform().Position().y;
    // The lower foot decides, so that the leg over the lower ground can reach it. With the left
    // foot target level with the character and the right one 0.2 m below, o is -0.2 and the body
    // goes down by up to that much.
    const float o = std::min(leftFootIkPosition.y - own, rightFootIkPosition.y - own);
    Vec3 body = a.BodyPosition() + Axis::Up * o;
    // The speed is used directly as the fraction per pass, without the frame time. From a last
    // height of 1.0 toward 0.8, a value of 0.25 gives 0.95.
    body.y = Lerp(lastPelvisPositionY, body.y, pelvisUpAndDownSpeed);
    a.SetBodyPosition(body);
    lastPelvisPositionY = a.BodyPosition().y;
}

void IKControl::MoveFeetToIkPoint(AvatarIKGoal goal, const Vec3& position, const Quat& rotation,
                                  float& lastFootPositionY) {
    Animator& a = *animator;
    // Starts from the animated goal; without ground the same point is written back below and the
    // rotation goal is not touched.
    Vec3 p = a.GetIKPosition(goal);
    if (!IsZero(position)) {
        const Transform& own = GetTransform();
        Vec3 local = own.InverseTransformPoint(p);
        const Vec3 target = own.InverseTransformPoint(position);
        // As with the pelvis, this fraction applies per pass. The last height is passed by
        // reference, so each foot eases from its own.
        const float y = Lerp(lastFootPositionY, target.y, feetToIkPositionSpeed);
        lastFootPositionY = y;
        // The eased ground height is added to the animated height, not put in its place, so a
        // lifted foot stays lifted. In an unscaled character, a foot animated at 0.15 over ground
        // eased to 0.1 ends at 0.25. The work is done in local space, so heights are relative to
        // the character.
        local.y += y;
        p = own.TransformPoint(local);
        a.SetIKRotation(goal, rotation);
    }
    a.SetIKPosition(goal, p);
}

// Weights advance once per call, whatever the layer. The hand targets are refreshed from the
// weapon's grips before they are given to the animator, so the solver gets this pass's grip poses.
void IKControl::OnIK(int layer) {
    (void)layer;
    Animator* found = animator.Get();
    if (!found) return;
    Animator& a = *found;
    const float dt = FrameTime();

    if (const HumanoidCore* core = humanoidCore.Get()) {
        // A character that can attack in melee looks at the target only with a weapon equipped;
        // one that cannot does so whenever it is in the move state.
        const bool lookAt =
            core->inMoveState && (!core->playerFeatures.canMeleeAttack || core->equippedWeapon);
        LerpLookAtWeight(lookAt ? kLookAtGoal : 0.0f, kLookAtRate);

        // An equipped weapon takes precedence over climbing, so the climbing weights apply only
        // with no weapon equipped.
        if (core->equippedWeapon) {
            // A weapon held in the right hand alone leaves the left hand free.
            const Weapon::WeaponBase* weapon = core->currentWeapon.Get();
            // With no current weapon object, both hands are assumed to be in use.
            const bool usingLeftHand = !weapon || weapon->usingLeftHand;
            const float left = usingLeftHand ? 1.0f : 0.0f;
            Ease(leftHandWeight, left, weaponHandLerpSpeed, dt);
            Ease(rightHandWeight, 1.0f, weaponHandLerpSpeed, dt);
            Ease(leftHandRotWeight, left, weaponHandLerpSpeed, dt);
            Ease(rightHandRotWeight, 1.0f, weaponHandLerpSpeed, dt);
            // A missing grip object leaves that hand's target at its last value while its weight
            // still rises.
            if (const Object* grip = core->leftHandInWeapon.Get())
                GripTarget(*core, grip->GetTransform(), leftHandPos, leftHandRot);
            if (const Object* grip = core->rightHandInWeapon.Get())
                GripTarget(*core, grip->GetTransform(), rightHandPos, rightHandRot);
        } else if (core->isClimbing) {
            // Climbing changes only the weights here; the hands go to whatever leftHandPos and
            // rightHandPos already hold.
            Ease(leftHandWeight, 1.0f, climbHandLerpSpeed, dt);
            Ease(rightHandWeight, 1.0f, climbHandLerpSpeed, dt);
            // At rate 100, a frame of 0.01 s gives a fraction of 1, so the rotation weight reaches
            // 0 at once and the hands keep their animated turn.
            Ease(leftHandRotWeight, 0.0f, kClimbHandRotRate, dt);
            Ease(rightHandRotWeight, 0.0f, kClimbHandRotRate, dt);
        } else {
            // The targets stay as they were, so the hands blend back to the animation from the
            // last place they held.
            Ease(leftHandWeight, 0.0f, defaultHandLerpSpeed, dt);
            Ease(rightHandWeight, 0.0f, defaultHandLerpSpeed, dt);
            Ease(leftHandRotWeight, 0.0f, defaultHandLerpSpeed, dt);
            Ease(rightHandRotWeight, 0.0f, defaultHandLerpSpeed, dt);
        }
    } else {
        // Without a core only the look-at fades out; the hand weights stay at their current
        // values.
        LerpLookAtWeight(0.0f, kLookAtRate);
    }

    a.SetLookAtPosition(lookAtPosition);
    // With a weapon drawn only the head looks: a share of the turn in the spine and chest would
    // move the weapon, which hangs from the chest, away from the grips the hands were given.
    const HumanoidCore* armed = humanoidCore.Get();
    a.SetLookAtWeight(lookAtWeight, armed && armed->equippedWeapon ? 0.0f : kLookAtBodyWeight);
    a.SetIKPositionWeight(AvatarIKGoal::RightHand, rightHandWeight);
    a.SetIKPosition(AvatarIKGoal::RightHand, rightHandPos);
    a.SetIKRotationWeight(AvatarIKGoal::RightHand, rightHandRotWeight);
    a.SetIKRotation(AvatarIKGoal::RightHand, rightHandRot);
    a.SetIKPositionWeight(AvatarIKGoal::LeftHand, leftHandWeight);
    a.SetIKPosition(AvatarIKGoal::LeftHand, leftHandPos);
    a.SetIKRotationWeight(AvatarIKGoal::LeftHand, leftHandRotWeight);
    a.SetIKRotation(AvatarIKGoal::LeftHand, leftHandRot);

    if (!enableFeetIk) return;
    // Without curves both feet are held at full weight. With them, the animator's float parameters
    // set how strongly each foot is held, so an animation can release a foot in mid-stride.
    float rightWeight = 1.0f, leftWeight = 1.0f;
    if (useAnimationCurve) {
        rightWeight = a.GetFloat(rightFootCurve);
        leftWeight = a.GetFloat(leftFootCurve);
    }
    if (CanMovePelvis()) MovePelvisHeight();
    a.SetIKPositionWeight(AvatarIKGoal::RightFoot, rightWeight);
    a.SetIKPositionWeight(AvatarIKGoal::LeftFoot, leftWeight);
    // When this is off the rotation weights are not written at all, so they keep what the animator
    // already has, although MoveFeetToIkPoint still sets rotation goals.
    if (enableFeetIkRotation) {
        a.SetIKRotationWeight(AvatarIKGoal::RightFoot, rightWeight);
        a.SetIKRotationWeight(AvatarIKGoal::LeftFoot, leftWeight);
    }
    MoveFeetToIkPoint(AvatarIKGoal::RightFoot, rightFootIkPosition, rightFootIkRotation,
                      lastRightFootPositionY);
    MoveFeetToIkPoint(AvatarIKGoal::LeftFoot, leftFootIkPosition, leftFootIkRotation,
                      lastLeftFootPositionY);
}

}  // namespace Gaitwork::Player
