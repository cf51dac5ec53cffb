// The result of a ray or sphere cast, and how queries treat trigger volumes.
#pragma once

#include "platform/core/Ref.h"
#include "platform/math/Math.h"

namespace Engine {

class Collider;
class Object;
class Rigidbody;

/// Whether a query reports trigger volumes. By default they are left out; `Only` reports
/// nothing else, so solid shapes (a terrain, say) cost the query nothing.
enum class QueryTriggers { Ignore, Collide, Only };

struct RayHit {
    /// World point where the ray (or the swept sphere) touches the collider.
    Vec3 point{0.0f};
    /// Surface normal at the point, unit length, pointing back toward the caster.
    Vec3 normal{0.0f};
    /// Distance travelled along the cast direction to the hit, in metres.
    float distance = 0.0f;
    /// The collider hit; reads empty once it is destroyed.
    Ref<Collider> collider;
    /// The object of that collider.
    Ref<Object> object;
    /// The rigid body the collider belongs to, if any.
    Ref<Rigidbody> rigidbody;
};

}  // namespace Engine
