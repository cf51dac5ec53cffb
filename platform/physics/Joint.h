// The base of the joints that bind a rigid body on this object to another (or to the world
// when `connectedBody` is empty). The anchor is in this object's space; the joint is made
// when both bodies are in the physics world and remade when either is rebuilt.
#pragma once

#include "platform/core/Component.h"

namespace Engine {

class Rigidbody;

namespace PhysicsDetail {
struct JointRec;
struct Impl;
}  // namespace PhysicsDetail

class Joint : public Behaviour {
    SW_COMPONENT(Joint, Behaviour)
public:
    enum class Kind { Hinge, ConeTwist };

    /// The other body; empty binds to a fixed point in the world.
    Ref<Rigidbody> connectedBody;
    /// The pivot in this object's space, metres.
    Vec3 anchor{0.0f};
    /// The main axis in this object's space (hinge axis, twist axis).
    Vec3 axis{1.0f, 0.0f, 0.0f};
    /// Whether the bodies it binds still collide with each other.
    bool enableCollision = false;

    virtual Kind JointKind() const = 0;

    /// True while the joint acts in the physics world.
    bool IsActive() const;
    /// Remakes the joint with the current settings.
    void Rebuild();

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend struct PhysicsDetail::Impl;
    PhysicsDetail::JointRec* rec_ = nullptr;
};

}  // namespace Engine
