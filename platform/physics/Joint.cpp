/*
 * Hands the joint to the physics world on enabling and takes it out on disabling; in between, rec_
 * leads to its constraint.
 */
#include "platform/physics/Joint.h"

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsDetail.h"

namespace Engine {

SW_REFLECT(Joint) {
    type.Field("connectedBody", &Joint::connectedBody);
    type.Field("anchor", &Joint::anchor);
    type.Field("axis", &Joint::axis);
    type.Field("enableCollision", &Joint::enableCollision);
}

void Joint::OnEnable() {
    if (PhysicsWorld* pw = PhysicsWorld::Of(GetWorld())) pw->impl_->AddJoint(*this);
}

void Joint::OnDisable() {
    if (rec_) rec_->impl->RemoveJoint(*this);
}

bool Joint::IsActive() const {
    // A joint can have a record but no constraint, for instance while a body it binds is absent.
    return rec_ && rec_->constraint;
}

void Joint::Rebuild() {
    if (!rec_) return;
    PhysicsDetail::Impl* impl = rec_->impl;
    impl->BreakJoint(*rec_);
    impl->BuildJoint(*rec_);
}

}  // namespace Engine
