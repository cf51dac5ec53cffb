// Animator humanoid queries and inverse kinematics: IK goals and look-at, world placements
// of bones on the flat pose, the IK pass of the object's components and the solvers.
#include "platform/animation/Animator.h"

#include <cmath>

#include "platform/animation/AnimatorDetail.h"
#include "platform/animation/TwoBoneIK.h"
#include "platform/core/Object.h"

namespace Engine {

using namespace AnimatorDetail;
using Controller = AnimatorController;

// The index is not checked here, so callers must pass a role below kHumanBoneCount. The result is
// null when no object is held for the role.
Transform* Animator::Bone(HumanBone b) const {
    Object* o = bones_[static_cast<int>(b)].Get();
    return o ? &o->GetTransform() : nullptr;
}

// HumanBone::Count is refused along with negative values, since the role indexes bones_ directly.
Transform* Animator::GetBoneTransform(HumanBone bone) const {
    const int i = static_cast<int>(bone);
    if (i < 0 || i >= kHumanBoneCount) return nullptr;
    // Binding resolves the map; doing it on first use leaves the animator's behaviour as is.
    const_cast<Animator*>(this)->EnsureBound();
    return Bone(bone);
}

// Returns false with both outputs untouched when the role has no bone. While RunIK works on the
// flat pose, the answer comes from that pose rather than from the Transform.
bool Animator::GetBoneWorldPose(HumanBone bone, Vec3& position, Quat& rotation) const {
    const int i = static_cast<int>(bone);
    if (i < 0 || i >= kHumanBoneCount) return false;
    const_cast<Animator*>(this)->EnsureBound();
    return BoneWorld(bone, position, rotation);
}

// The first read after RunIK clears the flags captures the end bone's placement, and later reads
// return that same value even if the bone has moved since. Masking with 3 keeps the index within
// the four goals.
Vec3 Animator::GetIKPosition(AvatarIKGoal goal) const {
    Goal& g = goals_[static_cast<int>(goal) & 3];
    if (!g.positionKnown) {
        Quat r;
        if (!BoneWorld(kChains[static_cast<int>(goal) & 3][2], g.position, r))
            g.position = Vec3(0.0f);
        // Set even when the bone was not found, so the zero position then stands as the goal until
        // a new one is set or the next pass begins.
        g.positionKnown = true;
    }
    return g.position;
}
// RunIK clears the known flags and weights before it calls the components, so a goal has to be set
// from within OnIK to affect that pass.
void Animator::SetIKPosition(AvatarIKGoal goal, const Vec3& p) {
    Goal& g = goals_[static_cast<int>(goal) & 3];
    g.position = p;
    g.positionKnown = true;
}
Quat Animator::GetIKRotation(AvatarIKGoal goal) const {
    Goal& g = goals_[static_cast<int>(goal) & 3];
    if (!g.rotationKnown) {
        Vec3 p;
        if (!BoneWorld(kChains[static_cast<int>(goal) & 3][2], p, g.rotation))
            g.rotation = Identity();
        g.rotationKnown = true;
    }
    return g.rotation;
}
void Animator::SetIKRotation(AvatarIKGoal goal, const Quat& r) {
    // A zero quaternion becomes identity, so the blend in SolveLimb starts from a usable rotation.
    goals_[static_cast<int>(goal) & 3].rotation = NormalizedOr(r, Identity());
    goals_[static_cast<int>(goal) & 3].rotationKnown = true;
}
float Animator::GetIKPositionWeight(AvatarIKGoal goal) const {
    return goals_[static_cast<int>(goal) & 3].positionWeight;
}
void Animator::SetIKPositionWeight(AvatarIKGoal goal, float w) {
    goals_[static_cast<int>(goal) & 3].positionWeight = Clamp01(w);
}
float Animator::GetIKRotationWeight(AvatarIKGoal goal) const {
    return goals_[static_cast<int>(goal) & 3].rotationWeight;
}
void Animator::SetIKRotationWeight(AvatarIKGoal goal, float w) {
    goals_[static_cast<int>(goal) & 3].rotationWeight = Clamp01(w);
}
void Animator::SetIKHintPosition(AvatarIKHint hint, const Vec3& p) {
    // Hints share the goal slots by index: LeftElbow is 2, the slot of LeftHand. The position
    // alone does nothing, as SolveLimb also wants a hint weight above zero.
    goals_[static_cast<int>(hint) & 3].hint = p;
    goals_[static_cast<int>(hint) & 3].hintKnown = true;
}
void Animator::SetIKHintPositionWeight(AvatarIKHint hint, float w) {
    goals_[static_cast<int>(hint) & 3].hintWeight = Clamp01(w);
}
void Animator::SetLookAtPosition(const Vec3& p) {
    lookAtPosition_ = p;
}
void Animator::SetLookAtWeight(float weight, float bodyWeight, float headWeight,
                               float clampWeight) {
    // Only this overall weight is reset by RunIK. The body, head and clamp values, like the
    // look-at position, carry over to later passes.
    lookAtWeight_ = Clamp01(weight);
    lookBodyWeight_ = Clamp01(bodyWeight);
    lookHeadWeight_ = Clamp01(headWeight);
    lookClamp_ = Clamp01(clampWeight);
}
Vec3 Animator::BodyPosition() const {
    if (bodyPositionSet_) return bodyPosition_;
    Vec3 p;
    Quat r;
    return BoneWorld(HumanBone::Hips, p, r) ? p : GetTransform().Position();
}
// Nothing moves yet: RunIK places the hips once the callbacks of every layer have run, and
// BodyPosition returns this value in the meantime.
void Animator::SetBodyPosition(const Vec3& p) {
    bodyPosition_ = p;
    bodyPositionSet_ = true;
}

// Recurses through WorldOf up the parents until it meets a current stamp or a bone without a
// parent, which hangs off the root placement taken in RunIK. Only position and rotation are
// composed; scale plays no part.
SW_HOT void Animator::ComputeWorld(int binding) const {
    PoseBone& pb = pose_[binding];
    Vec3 pp = rootPos_;
    Quat pr = rootRot_;
    if (pb.parent >= 0) WorldOf(pb.parent, pp, pr);
    pb.worldPos = pp + pr * pb.outPos;
    pb.worldRot = pr * pb.outRot;
    pb.worldStamp = worldStamp_;
}

void Animator::WorldOf(int binding, Vec3& position, Quat& rotation) const {
    const PoseBone& pb = pose_[binding];
    if (pb.worldStamp != worldStamp_) ComputeWorld(binding);
    position = pb.worldPos;
    rotation = pb.worldRot;
}

// order_ keeps a bone and its descendants in one contiguous run of ranks. With rank 4 and
// subtreeEnd 7, ranks 4, 5 and 6 are dropped. Stamp 0 works as the mark because RunIK skips it
// when the counter wraps.
void Animator::Moved(int binding) {
    const PoseBone& pb = pose_[binding];
    for (int32_t r = pb.rank; r < pb.subtreeEnd; ++r) pose_[order_[r]].worldStamp = 0;
}

bool Animator::BoneWorld(HumanBone bone, Vec3& position, Quat& rotation) const {
    const int role = static_cast<int>(bone);
    if (flatIK_ && boneBinding_[role] >= 0) {
        WorldOf(boneBinding_[role], position, rotation);
        return true;
    }
    const Transform* t = Bone(bone);
    if (!t) return false;
    position = t->Position();
    rotation = t->Rotation();
    return true;
}

SW_HOT void Animator::SetBoneWorldRotation(HumanBone bone, const Quat& rotation) {
    const int role = static_cast<int>(bone);
    if (flatIK_ && boneBinding_[role] >= 0) {
        const int b = boneBinding_[role];
        Vec3 parentPos = rootPos_;
        Quat parentRot = rootRot_;
        if (pose_[b].parent >= 0) WorldOf(pose_[b].parent, parentPos, parentRot);
        PoseBone& pb = pose_[b];
        // The world rotation is stored relative to the parent. If the product is nearly zero, the
        // bone keeps its previous local rotation.
        pb.outRot = NormalizedOr(Inverse(parentRot) * rotation, pb.outRot);
        Moved(b);
        // Its own placement follows from the parent's at hand, as the cache would compute it.
        pb.worldPos = parentPos + parentRot * pb.outPos;
        pb.worldRot = parentRot * pb.outRot;
        // Must come after Moved, which has just cleared this bone's stamp too. The descendants
        // stay dropped and are recomputed on their next read.
        pb.worldStamp = worldStamp_;
        return;
    }
    if (Transform* t = Bone(bone)) t->SetRotation(rotation);
}

void Animator::SetBoneWorldPosition(HumanBone bone, const Vec3& position) {
    const int role = static_cast<int>(bone);
    if (flatIK_ && boneBinding_[role] >= 0) {
        const int b = boneBinding_[role];
        Vec3 parentPos = rootPos_;
        Quat parentRot = rootRot_;
        if (pose_[b].parent >= 0) WorldOf(pose_[b].parent, parentPos, parentRot);
        // Only the local offset changes, so the bone keeps its rotation and carries its subtree
        // along.
        pose_[b].outPos = Inverse(parentRot) * (position - parentPos);
        Moved(b);
        return;
    }
    if (Transform* t = Bone(bone)) t->SetPosition(position);
}

// Needs bound_ to be set. Components are tested only for taking the IK step; whether they are
// active is decided in RunIK, just before each call.
bool Animator::HasIKPass() const {
    bool anyPass = false;
    for (const auto& L : bound_->layers) anyPass = anyPass || L.ikPass;
    if (!anyPass) return false;
    for (const auto& c : GetObject().Components())
        if (c->Steps() & Step::IK) return true;
    return false;
}

void Animator::RunIK(bool flat) {
    Object& self = GetObject();
    const Transform& root = GetTransform();
    flatIK_ = flat;
    rootPos_ = root.Position();
    rootRot_ = root.Rotation();
    // A new pose: no cached placement is valid (0 marks a dropped one).
    if (++worldStamp_ == 0) worldStamp_ = 1;

    // The goals start at the animated pose (read when first asked for), with no weight.
    for (Goal& goal : goals_) {
        goal.positionWeight = goal.rotationWeight = goal.hintWeight = 0.0f;
        goal.positionKnown = goal.rotationKnown = goal.hintKnown = false;
    }
    lookAtWeight_ = 0.0f;
    bodyPositionSet_ = false;

    inIK_ = true;
    for (int l = 0; l < LayerCount(); ++l) {
        if (!bound_->layers[l].ikPass) continue;
        // Indexed, with the size read again each round, because OnIK may change the component list
        // while it is being walked.
        for (size_t i = 0; i < self.Components().size(); ++i) {
            Component* c = self.Components()[i].get();
            if ((c->Steps() & Step::IK) && c->IsActiveAndEnabled() && !c->DestroyPending())
                c->OnIK(l);
        }
        // A callback may have disabled the animator or swapped its controller. The pass then ends
        // without solving, so the requested goals are not applied to the pose.
        if (!IsActiveAndEnabled() || bound_ != controller) {
            inIK_ = false;
            flatIK_ = false;
            return;
        }
    }
    inIK_ = false;

    // Goals weighted but not placed hold the animated pose, read before the solver moves it.
    for (int g = 0; g < 4; ++g) {
        if (goals_[g].positionWeight > 0.0f) GetIKPosition(static_cast<AvatarIKGoal>(g));
        if (goals_[g].rotationWeight > 0.0f) GetIKRotation(static_cast<AvatarIKGoal>(g));
    }
    // The order matters: moving the hips and turning the spine displace the limbs below them, so
    // the limbs are solved last to reach their goals from the final torso.
    if (bodyPositionSet_) SetBoneWorldPosition(HumanBone::Hips, bodyPosition_);
    SolveLookAt();
    for (int g = 0; g < 4; ++g) SolveLimb(g);

    flatIK_ = false;
}

SW_HOT void Animator::SolveLimb(int g) {
    const Goal& goal = goals_[g];
    if (goal.positionWeight <= 0.0f && goal.rotationWeight <= 0.0f) return;
    const HumanBone ra = kChains[g][0], rb = kChains[g][1], rc = kChains[g][2];
    Vec3 pa, pb, pc;
    Quat qa, qb, qc;
    const int ia = boneBinding_[static_cast<int>(ra)], ib = boneBinding_[static_cast<int>(rb)],
              ic = boneBinding_[static_cast<int>(rc)];
    // A bone sitting between two joints of the chain rules out the direct path, whose local
    // rotations are derived on the assumption that each joint is the parent of the next.
    const bool direct = flatIK_ && ia >= 0 && ib >= 0 && ic >= 0 && pose_[ib].parent == ia &&
                        pose_[ic].parent == ib;
    if (direct) {
        // A parent-child chain on the flat pose: placements from the cache, each computed
        // from its parent's.
        WorldOf(ia, pa, qa);
        WorldOf(ib, pb, qb);
        WorldOf(ic, pc, qc);
    } else if (!BoneWorld(ra, pa, qa) || !BoneWorld(rb, pb, qb) || !BoneWorld(rc, pc, qc)) {
        return;
    }
    if (goal.positionWeight > 0.0f) {
        // A partial weight moves the target, not the resulting angles: with the end bone at x = 0,
        // a goal at x = 4 and weight 0.25, the chain is solved for x = 1.
        const Vec3 target = Lerp(pc, goal.position, goal.positionWeight);
        // Knees bend forward and elbows backward when the limb is straight.
        const Vec3 fwd = rootRot_ * Axis::Forward;
        // A direction measured from the chain's root joint, as the solver expects: the middle
        // joint pushed one unit forward for goals 0 and 1 (legs), backward for the arms.
        const Vec3 fallback = pb + (g < 2 ? fwd : -fwd) - pa;
        Quat dA, dB;
        const bool hint = goal.hintWeight > 0.0f && goal.hintKnown;
        TwoBoneIK::Solve(pa, pb, pc, target, Lerp(pb, goal.hint, goal.hintWeight), hint, fallback,
                         dA, dB);
        SetBoneWorldRotation(ra, dA * qa);
        if (direct) {
            // dA * qa is the root joint's new world rotation, so the middle joint's local rotation
            // follows without reading the cache again.
            pose_[ib].outRot = NormalizedOr(Inverse(dA * qa) * (dB * qb), pose_[ib].outRot);
            Moved(ib);
        } else {
            SetBoneWorldRotation(rb, dB * qb);
        }
        qc = dB * qc;  // the end bone turns with the middle one
    }
    if (goal.rotationWeight <= 0.0f) return;
    // Both quaternions are put on the same side first, so the blend takes the shorter way round.
    const Quat end = Lerp(qc, AlignTo(goal.rotation, qc), goal.rotationWeight);
    if (direct) {
        Moved(ic);
        // qc is the parent's rotation times the local one, so multiplying by the inverse local
        // rotation gives back the parent's world rotation, including any turn made above.
        pose_[ic].outRot =
            NormalizedOr(Inverse(qc * Inverse(pose_[ic].outRot)) * end, pose_[ic].outRot);
    } else {
        SetBoneWorldRotation(rc, end);
    }
}

SW_HOT void Animator::SolveLookAt() {
    if (lookAtWeight_ <= 0.0f) return;
    Vec3 hp;
    Quat hr;
    if (!BoneWorld(HumanBone::Head, hp, hr)) return;
    // A clamp of 0 allows the full 180 degrees, 0.5 allows 90, and 1 allows no turn.
    const float maxAngle = (1.0f - lookClamp_) * 180.0f;
    // The head is read afresh on each call because turning the spine or chest may already have
    // moved it; each share applies to the angle still left.
    auto turnToward = [&](HumanBone bone, float share) {
        Vec3 bp, headPos;
        Quat br, headRot;
        if (share <= 0.0f || !BoneWorld(bone, bp, br) ||
            !BoneWorld(HumanBone::Head, headPos, headRot))
            return;
        const Vec3 fwd = Normalized(headRot * headForward_);
        const Vec3 dir = Normalized(lookAtPosition_ - headPos);
        if (IsZero(dir) || IsZero(fwd)) return;
        // The turn taking the head's forward onto the direction, limited to the clamp angle,
        // by this bone's share: one axis, one angle.
        const float cosAngle = Clamp(Dot(fwd, dir), -1.0f, 1.0f);
        Vec3 axis = Cross(fwd, dir);
        if (SqrLength(axis) < 1e-12f) {
            if (cosAngle > 0.0f) return;  // already looking there
            // Straight behind: any axis across the forward serves.
            axis = Cross(Axis::Forward, fwd);
            if (SqrLength(axis) < 1e-6f) axis = Cross(Axis::Right, fwd);
        }
        axis = glm::normalize(axis);
        // The limit comes before the share: 120 degrees off with a clamp of 0.5 is cut to 90, and
        // a share of 0.25 then turns the bone 22.5 degrees.
        const float angle = std::min(std::acos(cosAngle), maxAngle * kDeg2Rad) * share;
        const float h = 0.5f * angle;
        const float sh = std::sin(h);
        const Quat delta = QuatXYZW(axis.x * sh, axis.y * sh, axis.z * sh, std::cos(h));
        SetBoneWorldRotation(bone, delta * br);
    };
    // The spine and chest take the body's share of the turn, the head the rest.
    const float body = lookAtWeight_ * lookBodyWeight_;
    // With the head below both bones, a body share of 0.4 and 90 degrees to go, the spine turns 18
    // and the chest 14.4 of the remaining 72, ignoring the head's shift in position.
    turnToward(HumanBone::Spine, body * 0.5f);
    turnToward(HumanBone::Chest, body * 0.5f);
    turnToward(HumanBone::Head, lookAtWeight_ * lookHeadWeight_);
}

}  // namespace Engine
