// The base of every collider: the enable switch, the trigger flag and the collider's own
// material. A collider on an object with a rigid body, or below one, is part of that body
// (several colliders form one compound body); otherwise it is static.
#pragma once

#include "platform/core/Component.h"
#include "platform/physics/PhysicsMaterial.h"

namespace Engine {

class Rigidbody;

namespace PhysicsDetail {
struct ColliderRec;
struct Impl;
}  // namespace PhysicsDetail

class Collider : public Behaviour {
    SW_COMPONENT(Collider, Behaviour)
public:
    /// The kinds of shape, for the physics world.
    enum class ShapeKind { Box, Sphere, Capsule, Mesh, HeightField };

    /// A trigger volume reports overlaps and never pushes anything.
    bool isTrigger = false;
    /// Material values (see PhysicsMaterial).
    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;
    float bounciness = 0.0f;

    virtual ShapeKind Kind() const = 0;

    bool IsTrigger() const { return isTrigger; }
    void SetTrigger(bool on);
    /// This collider's own material.
    PhysicsMaterial Material() { return PhysicsMaterial(this); }
    /// The rigid body this collider belongs to while it is in the physics world, else null.
    Rigidbody* AttachedRigidbody() const;
    /// The point of this collider's surface closest to `point`, exact for every shape; the
    /// point itself when it is inside a box, sphere or capsule, or under a height field's
    /// surface (a triangle mesh has no inside). A collider that is not simulated (not in a
    /// physics world, or a mesh or height field on a rigid body) has no surface: the object's
    /// position is returned and, for one left out of the simulation, an error logged.
    Vec3 ClosestPoint(const Vec3& point) const;

    void OnEnable() override;
    void OnDisable() override;

protected:
    /// Called by shape setters: rebuilds the shape in the physics world.
    void ShapeChanged();

private:
    friend class PhysicsWorld;
    friend struct PhysicsDetail::Impl;
    friend class PhysicsMaterial;
    friend struct PhysicsDetail::ColliderRec;
    void MaterialChanged();
    PhysicsDetail::ColliderRec* rec_ = nullptr;
};

}  // namespace Engine
