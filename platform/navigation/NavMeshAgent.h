// A character that walks on the navigation mesh: given a destination it plans a path, follows
// it at `speed` (speeding up and slowing down by `acceleration`), keeps `radius` away from
// other agents and turns its object toward where it goes at `angularSpeed`. With
// `updatePosition` off it leaves its object where it is (and follows it); with `updateRotation`
// off it leaves the object's rotation alone. The agent's position is its object's, on the
// ground.
#pragma once

#include "platform/core/Component.h"
#include "platform/navigation/NavMeshPath.h"

namespace Engine {

class NavigationSystem;

class NavMeshAgent : public Behaviour {
    SW_COMPONENT(NavMeshAgent, Behaviour)
public:
    /// Top speed, metres per second.
    float speed = 3.5f;
    /// Turning rate, degrees per second.
    float angularSpeed = 120.0f;
    /// Speeding up and braking, metres per second squared.
    float acceleration = 8.0f;
    /// How close to the destination counts as there, metres.
    float stoppingDistance = 0.0f;
    /// Radius and height of the agent, metres.
    float radius = 0.5f;
    float height = 2.0f;
    /// Whether the agent moves and turns its object.
    bool updatePosition = true;
    bool updateRotation = true;
    /// A stopped agent brakes and keeps its destination for when it goes on.
    bool isStopped = false;
    /// The object is moved by its own rigid body, which its owner steers along `Velocity()`:
    /// the agent plans and steers as usual but never writes its object, and each update it
    /// moves along the mesh to where the object stands, keeping its path (a body pushed far
    /// off its path, or fallen, starts the path again from where it is).
    bool followBody = false;

    /// Heads for the point of the mesh nearest to `target`; false (and nothing changes) when
    /// no part of the mesh is near it or there is no mesh.
    bool SetDestination(const Vec3& target);
    const Vec3& Destination() const { return destination_; }
    bool HasDestination() const { return hasDestination_; }
    /// Plans a path from the agent to `target` into `path` without following it; true when a
    /// path was found (complete or partial).
    bool CalculatePath(const Vec3& target, NavMeshPath& path) const;
    /// Distance left along the path to the destination, metres (0 without a destination).
    float RemainingDistance() const;
    /// The agent's velocity, metres per second.
    Vec3 Velocity() const;
    /// True while the path to a new destination is still being planned.
    bool PathPending() const;
    /// The next corner of the current path (the agent's position without one).
    Vec3 SteeringTarget() const;
    /// True when the agent stands on the navigation mesh.
    bool IsOnNavMesh() const;
    /// Puts the agent (and its object) at a point, forgetting its path; false when the point
    /// is not on the mesh.
    bool Warp(const Vec3& position);
    /// Drops the destination and the path.
    void ResetPath();
    /// The corners of the path being followed, from the agent on (empty without one).
    void CurrentPath(NavMeshPath& out) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    static constexpr int kMaxCorners = 128;
    /// The corners of the straight path along the agent's corridor (kMaxCorners x 3 floats);
    /// their count, 0 while the agent walks no path.
    int StraightPath(float* corners) const;
    friend class NavigationSystem;
    NavigationSystem* System() const;
    int crowdIndex_ = -1;
    bool hasDestination_ = false;
    bool targetSent_ = false;
    bool stoppedSent_ = false;
    bool fullWarned_ = false;
    Vec3 destination_{0.0f};
    Vec3 written_{0.0f};
    float sentSpeed_ = -1, sentAcceleration_ = -1, sentRadius_ = -1, sentHeight_ = -1;
};

}  // namespace Engine
