// The surface of one collider: friction and bounciness. Every collider has its own material,
// reached through Collider::Material(); changes act on the next contact at once and never
// affect other colliders.
#pragma once

#include "platform/core/Ref.h"

namespace Engine {

class Collider;

class PhysicsMaterial {
public:
    PhysicsMaterial() = default;
    explicit PhysicsMaterial(Collider* owner) : owner_(owner) {}

    /// True while the collider it belongs to exists.
    explicit operator bool() const { return owner_.Get() != nullptr; }
    /// Friction while sliding, 0..1 (the contact friction used by the solver).
    float DynamicFriction() const;
    void SetDynamicFriction(float value);
    /// Friction at rest, 0..1; kept for the game to read, the solver uses one coefficient.
    float StaticFriction() const;
    void SetStaticFriction(float value);
    /// Restitution 0 (no bounce) .. 1 (elastic).
    float Bounciness() const;
    void SetBounciness(float value);

private:
    Ref<Collider> owner_;
};

}  // namespace Engine
