/*
 * Ties a collider to the physics world through rec_, which AddCollider sets on enabling and
 * RemoveCollider clears on disabling. While rec_ is null, the change notices do nothing and the
 * queries fall back to null or the object's position.
 */
#include "platform/physics/Collider.h"

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsDetail.h"

namespace Engine {

SW_REFLECT(Collider) {
    type.Field("isTrigger", &Collider::isTrigger);
    type.Field("dynamicFriction", &Collider::dynamicFriction);
    type.Field("staticFriction", &Collider::staticFriction);
    type.Field("bounciness", &Collider::bounciness);
}

void Collider::OnEnable() {
    if (PhysicsWorld* pw = PhysicsWorld::Of(GetWorld())) pw->impl_->AddCollider(*this);
}

void Collider::OnDisable() {
    // The record names its own Impl, so leaving needs no lookup of the world.
    if (rec_) rec_->impl->RemoveCollider(*this);
}

void Collider::SetTrigger(bool on) {
    if (isTrigger == on) return;
    isTrigger = on;
    ShapeChanged();
}

void Collider::ShapeChanged() {
    if (rec_) rec_->impl->RebuildCollider(*rec_);
}

void Collider::MaterialChanged() {
    if (rec_) rec_->impl->MaterialChanged(*rec_);
}

Rigidbody* Collider::AttachedRigidbody() const {
    // A record may have no body, as with a mesh left out of a rigid body.
    if (!rec_ || !rec_->body) return nullptr;
    PhysicsDetail::BodyRec* owner = rec_->body->Owner();
    return owner ? owner->rb : nullptr;
}

Vec3 Collider::ClosestPoint(const Vec3& point) const {
    if (!rec_) return GetObject().GetTransform().Position();
    return rec_->impl->ClosestPoint(*rec_, point);
}

}  // namespace Engine
