/*
 * Forwards queries made with a World to the PhysicsWorld that belongs to it. Each call looks that
 * PhysicsWorld up afresh and keeps nothing between calls, so it may come or go from one call to
 * the next. Arguments pass through unchanged; when the lookup gives null, the call returns a plain
 * fallback instead of failing.
 */
#include "platform/physics/Physics.h"

#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace Engine {

// Without a physics world the && stops before the cast, so `hit` keeps whatever the caller had in
// it. Read it only after a true result.
bool Physics::Raycast(const World& world, const Vec3& origin, const Vec3& direction, RayHit& hit,
                      float maxDistance, uint32_t layerMask, QueryTriggers triggers) {
    const PhysicsWorld* p = PhysicsWorld::Of(world);
    return p && p->Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const World& world, const Vec3& origin, const Vec3& direction,
                      float maxDistance, uint32_t layerMask, QueryTriggers triggers) {
    const PhysicsWorld* p = PhysicsWorld::Of(world);
    return p && p->Raycast(origin, direction, maxDistance, layerMask, triggers);
}

// A result of 0 without a physics world leaves `out` untouched, so a loop up to the returned count
// reads no stale entries.
int Physics::RaycastAll(const World& world, const Vec3& origin, const Vec3& direction, RayHit* out,
                        int capacity, float maxDistance, uint32_t layerMask,
                        QueryTriggers triggers) {
    const PhysicsWorld* p = PhysicsWorld::Of(world);
    return p ? p->RaycastAll(origin, direction, out, capacity, maxDistance, layerMask, triggers)
             : 0;
}

bool Physics::SphereCast(const World& world, const Vec3& origin, float radius,
                         const Vec3& direction, RayHit& hit, float maxDistance, uint32_t layerMask,
                         QueryTriggers triggers) {
    const PhysicsWorld* p = PhysicsWorld::Of(world);
    return p && p->SphereCast(origin, radius, direction, hit, maxDistance, layerMask, triggers);
}

// `skip` moves to the front when forwarded, which picks the PhysicsWorld overload that takes it.
bool Physics::Raycast(const World& world, const QuerySkip& skip, const Vec3& origin,
                      const Vec3& direction, RayHit& hit, float maxDistance, uint32_t layerMask,
                      QueryTriggers triggers) {
    const PhysicsWorld* p = PhysicsWorld::Of(world);
    return p && p->Raycast(skip, origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::SphereCast(const World& world, const QuerySkip& skip, const Vec3& origin,
                         float radius, const Vec3& direction, RayHit& hit, float maxDistance,
                         uint32_t layerMask, QueryTriggers triggers) {
    const PhysicsWorld* p = PhysicsWorld::Of(world);
    return p &&
           p->SphereCast(skip, origin, radius, direction, hit, maxDistance, layerMask, triggers);
}

int Physics::RaycastAll(const World& world, const QuerySkip& skip, const Vec3& origin,
                        const Vec3& direction, RayHit* out, int capacity, float maxDistance,
                        uint32_t layerMask, QueryTriggers triggers) {
    const PhysicsWorld* p = PhysicsWorld::Of(world);
    return p ? p->RaycastAll(skip, origin, direction, out, capacity, maxDistance, layerMask,
                             triggers)
             : 0;
}

// `hit` is handed on as a pointer, null included, so this one function serves callers with and
// without a use for the details.
bool Physics::Linecast(const World& world, const Vec3& start, const Vec3& end, RayHit* hit,
                       uint32_t layerMask, QueryTriggers triggers) {
    const PhysicsWorld* p = PhysicsWorld::Of(world);
    return p && p->Linecast(start, end, hit, layerMask, triggers);
}

// `out` receives pointers to colliders that belong to their objects; the caller owns just the
// array.
int Physics::OverlapSphere(const World& world, const Vec3& center, float radius, Collider** out,
                           int capacity, uint32_t layerMask, QueryTriggers triggers) {
    const PhysicsWorld* p = PhysicsWorld::Of(world);
    return p ? p->OverlapSphere(center, radius, out, capacity, layerMask, triggers) : 0;
}

// The world is looked up through `a` alone. Without a physics world the request is dropped, not
// stored for later, so it has to be made again once one exists.
void Physics::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    if (PhysicsWorld* p = PhysicsWorld::Of(a.GetWorld())) p->IgnoreCollision(a, b, ignore);
}

// The fallback is ordinary gravity and not zero, so code that moves things by itself still gets a
// fall: over 2 s it adds 19.62 m/s downwards.
Vec3 Physics::Gravity(const World& world) {
    const PhysicsWorld* p = PhysicsWorld::Of(world);
    return p ? p->Gravity() : Vec3(0.0f, -9.81f, 0.0f);
}

}  // namespace Engine
