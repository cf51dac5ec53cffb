// What a collision callback receives: the other collider, its body and object, the
// relative velocity and up to four contact points of this physics step.
#pragma once

#include <cstdint>

#include "platform/math/Math.h"

namespace Engine {

class Collider;
class Object;
class Rigidbody;

/// One point of contact between two colliders.
struct ContactPoint {
    /// World position of the contact.
    Vec3 point{0.0f};
    /// Unit normal pointing from the other collider toward this one.
    Vec3 normal{0.0f};
    /// Signed distance between the surfaces in metres; negative while they overlap.
    float separation = 0.0f;
};

/// Valid only during the callback that receives it; pointers are not kept.
struct Collision {
    static constexpr int kMaxContacts = 4;
    /// The receiving side's collider.
    Collider* thisCollider = nullptr;
    /// The other collider, its rigid body (null for a static collider) and its object.
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    Object* object = nullptr;
    /// Velocity of the other body relative to this one, in m/s (world space).
    Vec3 relativeVelocity{0.0f};
    /// Sum of the normal impulses of the contacts in this step, in N·s.
    float impulse = 0.0f;
    int contactCount = 0;
    ContactPoint contacts[kMaxContacts];
};

}  // namespace Engine
