// The physics facility: a rigid-body world plugged into the frame loop as a subsystem. Each
// physics step it takes the moved transforms in, steps the simulation (gravity −9.81 m/s² on
// Y), writes the poses of dynamic bodies out and then delivers trigger and collision
// contacts to the components. It also answers the static queries. Install one per World:
//
//   world.AddSubsystem(std::make_unique<Engine::PhysicsWorld>());
//   world.GetSubsystem<Engine::PhysicsWorld>()->Raycast(origin, dir, hit, 10.0f);
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Subsystem.h"
#include "platform/math/Math.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/QuerySkip.h"
#include "platform/physics/RayHit.h"

namespace Engine {

class Collider;
class Joint;
class Object;
class Rigidbody;
class World;

namespace PhysicsDetail {
struct Impl;
}

class PhysicsWorld final : public Subsystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The physics world installed in `world`, or null.
    static PhysicsWorld* Of(const World& world);

    // ---- settings ----
    /// World gravity in m/s²; (0, −9.81, 0) by default.
    void SetGravity(const Vec3& g);
    Vec3 Gravity() const;
    /// Whether colliders on the two layers touch (the collision matrix; all pairs by default).
    void SetLayerCollision(int layerA, int layerB, bool collide);
    bool LayersCollide(int layerA, int layerB) const;
    /// Stops (or restarts) contacts between two given colliders.
    void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
    bool IsIgnored(const Collider& a, const Collider& b) const;

    // ---- queries (trigger volumes are left out unless asked for) ----
    /// The nearest hit along a ray of unit-less `direction` (normalised here) within
    /// `maxDistance`. A ray starting inside a convex collider does not report that collider.
    bool Raycast(const Vec3& origin, const Vec3& direction, RayHit& hit,
                 float maxDistance = INFINITY,
                 uint32_t layerMask = PhysicsLayers::kDefaultRaycastLayers,
                 QueryTriggers triggers = QueryTriggers::Ignore) const;
    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = INFINITY,
                 uint32_t layerMask = PhysicsLayers::kDefaultRaycastLayers,
                 QueryTriggers triggers = QueryTriggers::Ignore) const;
    /// As Raycast, passing through every collider of the rigid body `ignore` (null ignores
    /// nothing): the rays of a vehicle's wheels never see its own chassis.
    bool RaycastIgnoring(const Rigidbody* ignore, const Vec3& origin, const Vec3& direction,
                         RayHit& hit, float maxDistance = INFINITY,
                         uint32_t layerMask = PhysicsLayers::kDefaultRaycastLayers,
                         QueryTriggers triggers = QueryTriggers::Ignore) const;
    /// As Raycast, SphereCast and RaycastAll, passing through the colliders `skip` covers (a
    /// character's casts never see its own capsule and bones).
    bool Raycast(const QuerySkip& skip, const Vec3& origin, const Vec3& direction, RayHit& hit,
                 float maxDistance = INFINITY,
                 uint32_t layerMask = PhysicsLayers::kDefaultRaycastLayers,
                 QueryTriggers triggers = QueryTriggers::Ignore) const;
    bool SphereCast(const QuerySkip& skip, const Vec3& origin, float radius, const Vec3& direction,
                    RayHit& hit, float maxDistance = INFINITY,
                    uint32_t layerMask = PhysicsLayers::kDefaultRaycastLayers,
                    QueryTriggers triggers = QueryTriggers::Ignore) const;
    int RaycastAll(const QuerySkip& skip, const Vec3& origin, const Vec3& direction, RayHit* out,
                   int capacity, float maxDistance = INFINITY,
                   uint32_t layerMask = PhysicsLayers::kDefaultRaycastLayers,
                   QueryTriggers triggers = QueryTriggers::Ignore) const;
    /// Every collider along the ray, nearest first, into `out` (at most `capacity`, the
    /// nearest ones); returns the count written.
    int RaycastAll(const Vec3& origin, const Vec3& direction, RayHit* out, int capacity,
                   float maxDistance = INFINITY,
                   uint32_t layerMask = PhysicsLayers::kDefaultRaycastLayers,
                   QueryTriggers triggers = QueryTriggers::Ignore) const;
    std::vector<RayHit> RaycastAll(const Vec3& origin, const Vec3& direction,
                                   float maxDistance = INFINITY,
                                   uint32_t layerMask = PhysicsLayers::kDefaultRaycastLayers,
                                   QueryTriggers triggers = QueryTriggers::Ignore) const;
    /// The nearest collider a sphere of `radius` touches when swept from `origin` along
    /// `direction` up to `maxDistance`; colliders it overlaps at the start are not reported.
    /// `hit.distance` is the distance the centre travelled.
    bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, RayHit& hit,
                    float maxDistance = INFINITY,
                    uint32_t layerMask = PhysicsLayers::kDefaultRaycastLayers,
                    QueryTriggers triggers = QueryTriggers::Ignore) const;
    /// Whether the segment from `start` to `end` touches a collider (nearest hit in `hit`).
    bool Linecast(const Vec3& start, const Vec3& end, RayHit* hit = nullptr,
                  uint32_t layerMask = PhysicsLayers::kDefaultRaycastLayers,
                  QueryTriggers triggers = QueryTriggers::Ignore) const;
    /// The colliders touching or inside a sphere, into the caller's buffer; stops when the
    /// buffer is full and returns the count written. Allocates nothing.
    int OverlapSphere(const Vec3& center, float radius, Collider** out, int capacity,
                      uint32_t layerMask = PhysicsLayers::kAllLayers,
                      QueryTriggers triggers = QueryTriggers::Ignore) const;

    // ---- debug drawing ----
    /// Receives one world-space line of the debug overlay.
    using LineSink = std::function<void(const Vec3& from, const Vec3& to, const Color& color)>;
    /// Draws the outlines of every collider (and joint) through `sink`; for the debug overlay.
    void DrawDebugLines(const LineSink& sink) const;

    // ---- statistics ----
    /// Bodies in the simulation: static colliders plus rigid bodies.
    int BodyCount() const;
    /// Physics steps run so far.
    uint64_t StepCount() const;
    /// Builds so far of the query tree of the static colliders. A scene load builds it, so
    /// that the first step after it (or a query) does not.
    uint64_t StaticTreeBuilds() const;

    // ---- the frame loop ----
    void PhysicsStep(World& world, float dt) override;
    /// After the frame's steps: bodies are drawn (Transform::DrawnLocalToWorld) at the pose
    /// between their last two steps that the frame's time has reached; their transforms keep
    /// the physics pose.
    void Animate(World& world) override;
    /// Builds the query tree of the scene's static colliders while the loading panel is up.
    void SceneLoaded(World& world) override;
    /// Takes the statics of the scene that goes out of the broadphase in one batch.
    void SceneUnloading(World& world) override;
    /// Draws an object that is not a body but is placed in physics steps (a camera rig that
    /// follows a body there) between its poses at the ends of the last two steps, as bodies
    /// are drawn, with everything below it. Off again with `on` false; a body on the object
    /// takes over.
    void SetInterpolated(Object& object, bool on);

private:
    friend class Collider;
    friend class Rigidbody;
    friend class Joint;
    friend class PhysicsMaterial;
    std::unique_ptr<PhysicsDetail::Impl> impl_;
};

}  // namespace Engine
