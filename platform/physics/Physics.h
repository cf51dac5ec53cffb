// A thin facade over the queries of a World's physics facility, for code that holds a World
// rather than the PhysicsWorld. Without a PhysicsWorld installed every query finds nothing.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/QuerySkip.h"
#include "platform/physics/RayHit.h"

namespace Engine {

// Declarations are enough here, as both types appear only as references and pointers; a caller
// that looks inside a Collider includes its header.
class Collider;
class World;

// Holds no state: the functions are static and take the world, or colliders that lead to it, with
// each call.
class Physics {
public:
    // The defaults give a cast of unlimited length that ignores triggers. They fill in from the
    // right, so a caller that sets `layerMask` must also write the distance, INFINITY for no
    // limit.
    static bool Raycast(const World& world, const Vec3& origin, const Vec3& direction, RayHit& hit,
                        float maxDistance = INFINITY,
                        uint32_t layerMask = PhysicsLayers::kDefaultRaycastLayers,
                        QueryTriggers triggers = QueryTriggers::Ignore);
    // For a plain yes or no. The fourth argument decides between the overloads: a RayHit picks the
    // one above, a number or nothing picks this one.
    static bool Raycast(const World& world, const Vec3& origin, const Vec3& direction,
                        float maxDistance = INFINITY,
                        uint32_t layerMask = PhysicsLayers::kDefaultRaycastLayers,
                        QueryTriggers triggers = QueryTriggers::Ignore);
    // `capacity` is the number of elements `out` has room for, 8 for `RayHit hits[8]`; a larger
    // number would allow writes past the array.
    static int RaycastAll(const World& world, const Vec3& origin, const Vec3& direction,
                          RayHit* out, int capacity, float maxDistance = INFINITY,
                          uint32_t layerMask = PhysicsLayers::kDefaultRaycastLayers,
                          QueryTriggers triggers = QueryTriggers::Ignore);
    static bool SphereCast(const World& world, const Vec3& origin, float radius,
                           const Vec3& direction, RayHit& hit, float maxDistance = INFINITY,
                           uint32_t layerMask = PhysicsLayers::kDefaultRaycastLayers,
                           QueryTriggers triggers = QueryTriggers::Ignore);
    /// The casts above, passing through the colliders `skip` covers.
    static bool Raycast(const World& world, const QuerySkip& skip, const Vec3& origin,
                        const Vec3& direction, RayHit& hit, float maxDistance = INFINITY,
                        uint32_t layerMask = PhysicsLayers::kDefaultRaycastLayers,
                        QueryTriggers triggers = QueryTriggers::Ignore);
    static bool SphereCast(const World& world, const QuerySkip& skip, const Vec3& origin,
                           float radius, const Vec3& direction, RayHit& hit,
                           float maxDistance = INFINITY,
                           uint32_t layerMask = PhysicsLayers::kDefaultRaycastLayers,
                           QueryTriggers triggers = QueryTriggers::Ignore);
    static int RaycastAll(const World& world, const QuerySkip& skip, const Vec3& origin,
                          const Vec3& direction, RayHit* out, int capacity,
                          float maxDistance = INFINITY,
                          uint32_t layerMask = PhysicsLayers::kDefaultRaycastLayers,
                          QueryTriggers triggers = QueryTriggers::Ignore);
    // The two points set both direction and length, so there is no maxDistance: from (0, 0, 0) to
    // (0, 0, 5) the line is 5 m long.
    static bool Linecast(const World& world, const Vec3& start, const Vec3& end,
                         RayHit* hit = nullptr,
                         uint32_t layerMask = PhysicsLayers::kDefaultRaycastLayers,
                         QueryTriggers triggers = QueryTriggers::Ignore);
    // Unlike the casts, this defaults to kAllLayers; pass kDefaultRaycastLayers to search the same
    // layers as they do. Triggers are still left out unless asked for. As with RaycastAll,
    // `capacity` must not exceed the length of `out`.
    static int OverlapSphere(const World& world, const Vec3& center, float radius, Collider** out,
                             int capacity, uint32_t layerMask = PhysicsLayers::kAllLayers,
                             QueryTriggers triggers = QueryTriggers::Ignore);
    /// Switches contacts between two colliders off (or on again).
    static void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
    /// The world gravity in m/s²; (0, −9.81, 0) without a physics world.
    static Vec3 Gravity(const World& world);
};

}  // namespace Engine
