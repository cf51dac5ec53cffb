// Joints: the Bullet constraints behind hinge and cone-twist joints, made once both bodies
// are in the world and broken when either leaves.
#include "platform/physics/PhysicsDetail.h"

#include "platform/physics/ConeTwistJoint.h"
#include "platform/physics/HingeJoint.h"

namespace Engine::PhysicsDetail {

void Impl::AddJoint(Joint& j) {
    if (j.rec_) return;
    auto owner = std::make_unique<JointRec>();
    owner->impl = this;
    owner->joint = &j;
    j.rec_ = owner.get();
    jointRecs.push_back(std::move(owner));
    jointsPending = true;
}

void Impl::RemoveJoint(Joint& j) {
    JointRec* rec = j.rec_;
    if (!rec) return;
    BreakJoint(*rec);
    j.rec_ = nullptr;
    EraseOwned(jointRecs, rec);
}

void Impl::BreakJoint(JointRec& j) {
    if (j.constraint) {
        if (j.solved) dyn.removeConstraint(j.constraint.get());
        j.solved = false;
        j.constraint.reset();
        structureChanged = true;
    }
    if (j.a) std::erase(j.a->joints, &j);
    if (j.b) std::erase(j.b->joints, &j);
    j.a = j.b = nullptr;
    jointsPending = true;
}

bool Impl::BuildJoint(JointRec& j) {
    if (j.constraint) return true;
    Joint& joint = *j.joint;
    auto* self = joint.GetObject().GetComponent<Rigidbody>();
    if (!self || !self->rec_) return false;
    Rigidbody* other = joint.connectedBody.Get();
    if (other && !other->rec_) return false;
    BodyRec* a = self->rec_;
    BodyRec* b = other ? other->rec_ : nullptr;
    if (a == b) return false;
    // Parked bodies' poses in Bullet are taken when needed: the frames are made from now.
    for (BodyRec* r : {a, b})
        if (r && r->parked) {
            r->bt->setWorldTransform(BodyPose(*r));
            r->bt->setInterpolationWorldTransform(r->bt->getWorldTransform());
            r->quietChange = UINT64_MAX;
        }
    const Transform& t = joint.GetObject().GetTransform();
    // The joint frame: origin at the anchor, first axis along the joint axis.
    Vec3 ax = Normalized(joint.axis);
    if (IsZero(ax)) ax = Axis::Right;
    btVector3 x = ToBt(ax), y, z;
    btPlaneSpace1(x, y, z);
    btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
    const btVector3 pivot = ToBt(joint.anchor * t.LossyScale());
    btTransform frameA(basis, pivot);
    const btTransform worldFrame = a->bt->getWorldTransform() * frameA;
    btTransform frameB = b ? b->bt->getWorldTransform().inverse() * worldFrame : worldFrame;
    // Without a connected body the joint holds to Bullet's fixed body, its frame in the world.
    btRigidBody& bodyB = b ? *b->bt : btTypedConstraint::getFixedBody();
    btTypedConstraint* c = nullptr;
    if (joint.JointKind() == Joint::Kind::Hinge) {
        auto& h = static_cast<HingeJoint&>(joint);
        // Bullet's hinge turns about the frame's third axis: rotate the frame so it is ours.
        btMatrix3x3 hb(y.x(), z.x(), x.x(), y.y(), z.y(), x.y(), y.z(), z.z(), x.z());
        frameA.setBasis(hb);
        const btTransform wf = a->bt->getWorldTransform() * frameA;
        frameB = b ? b->bt->getWorldTransform().inverse() * wf : wf;
        btHingeConstraint* hc = new btHingeConstraint(*a->bt, bodyB, frameA, frameB);
        if (h.useLimits) hc->setLimit(h.minLimit * kDeg2Rad, h.maxLimit * kDeg2Rad);
        c = hc;
    } else {
        auto& ct = static_cast<ConeTwistJoint&>(joint);
        btConeTwistConstraint* cc = new btConeTwistConstraint(*a->bt, bodyB, frameA, frameB);
        cc->setLimit(ct.swingLimit1 * kDeg2Rad, ct.swingLimit2 * kDeg2Rad,
                     ct.twistLimit * kDeg2Rad);
        c = cc;
    }
    j.constraint.reset(c);
    j.a = a;
    j.b = b;
    a->joints.push_back(&j);
    if (b) b->joints.push_back(&j);
    SolveJointsOf(*a);
    a->bt->activate(true);
    if (b) b->bt->activate(true);
    structureChanged = true;
    return true;
}

void Impl::SolveJointsOf(BodyRec& body) {
    auto dynamic = [](const BodyRec* r) { return r && r->dynamic; };
    for (JointRec* j : body.joints) {
        if (!j->constraint) continue;
        // A joint to the fixed world point acts when its one body is dynamic.
        const bool solve = dynamic(j->a) || dynamic(j->b);
        if (solve == j->solved) continue;
        if (solve)
            dyn.addConstraint(j->constraint.get(), !j->joint->enableCollision);
        else
            dyn.removeConstraint(j->constraint.get());
        j->solved = solve;
        structureChanged = true;
        quietDirty = true;  // a quiet body with a solved joint stays in Bullet's world
    }
}

}  // namespace Engine::PhysicsDetail
