// A rigid body: makes its object (and the colliders on it and below it) move under forces,
// gravity and contacts. Dynamic bodies write their pose to the transform after each physics
// step; kinematic bodies follow their transform and push dynamic bodies out of the way.
// Moving a dynamic body's transform by hand teleports it.
#pragma once

#include "platform/core/Component.h"

namespace Engine {

namespace PhysicsDetail {
struct BodyRec;
struct Impl;
}  // namespace PhysicsDetail

/// How a force or torque acts.
SW_ENUM(ForceMode,
        Force,           // N (or N·m), over the next physics step, scaled by mass
        Acceleration,    // m/s² over the next physics step, mass ignored
        Impulse,         // N·s, at once, scaled by mass
        VelocityChange)  // m/s, at once, mass ignored

class Rigidbody : public Component {
    SW_COMPONENT(Rigidbody, Component)
public:
    /// Mass in kg (above 0).
    float mass = 1.0f;
    /// Linear drag: each physics step multiplies the velocity by 1 / (1 + drag × dt).
    float drag = 0.0f;
    /// Angular drag, applied the same way to the angular velocity.
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    /// Rotation about these world axes is locked.
    bool freezeRotationX = false, freezeRotationY = false, freezeRotationZ = false;
    /// Below this speed (m/s, and rad/s) for a while the body falls asleep; 0 keeps it awake.
    float sleepThreshold = 0.1f;
    /// Centre of mass in the object's own axes, metres from its origin (unscaled): the point
    /// the body turns about and gravity pulls at. A vehicle sets it low to keep upright.
    Vec3 centerOfMass{0.0f};
    /// While kinematic, the body meets triggers only: it pushes no dynamic body and makes no
    /// contact pairs, yet every ray, sphere cast and overlap query still finds it. For bodies
    /// that follow an animation inside something else that does the pushing (a character's
    /// bones inside its capsule); dynamic, the body meets everything as usual.
    bool kinematicMeetsOnlyTriggers = false;

    // ---- switches ----
    bool IsKinematic() const { return isKinematic; }
    void SetKinematic(bool on);
    void SetKinematicMeetsOnlyTriggers(bool on);
    bool UseGravity() const { return useGravity; }
    void SetUseGravity(bool on);
    void SetMass(float kg);
    void SetDrag(float d) { drag = d < 0.0f ? 0.0f : d; }
    void SetAngularDrag(float d) { angularDrag = d < 0.0f ? 0.0f : d; }
    void SetSleepThreshold(float speed);
    void SetCenterOfMass(const Vec3& local);
    /// The centre of mass in world space.
    Vec3 WorldCenterOfMass() const;
    /// Locks or frees rotation about all three axes.
    void SetFreezeRotation(bool on);
    void SetFreezeRotation(bool x, bool y, bool z);

    // ---- motion ----
    /// Linear velocity in m/s, world space.
    Vec3 Velocity() const;
    void SetVelocity(const Vec3& v);
    /// Angular velocity in rad/s, world space.
    Vec3 AngularVelocity() const;
    void SetAngularVelocity(const Vec3& w);
    /// Length of the velocity, m/s.
    float Speed() const { return Length(Velocity()); }
    /// World position and rotation of the body's object (its origin, not its centre of mass).
    Vec3 Position() const;
    Quat Rotation() const;
    /// Teleports the body (and its transform); a kinematic body so moved pushes nothing.
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& r);
    bool IsSleeping() const;
    void WakeUp();
    void Sleep();

    // ---- forces ----
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    /// A force in the body's own axes.
    void AddRelativeForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    /// A force at a world point, which also turns the body.
    void AddForceAtPosition(const Vec3& force, const Vec3& point,
                            ForceMode mode = ForceMode::Force);
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    /// A torque in the body's own axes.
    void AddRelativeTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    /// A push away from `center`: strength × (1 − d / radius) at the point of the body's
    /// colliders closest to the centre (d its distance); nothing beyond the radius. A
    /// positive upwards modifier moves the centre that far down for the direction.
    void AddExplosionForce(float strength, const Vec3& center, float radius,
                           float upwardsModifier = 0.0f, ForceMode mode = ForceMode::Force);

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend struct PhysicsDetail::Impl;
    friend struct PhysicsDetail::BodyRec;
    void Apply(const Vec3& force, const Vec3* point, ForceMode mode);
    void ApplyTorque(const Vec3& torque, ForceMode mode);
    void Teleport(const Vec3& position, const Quat& rotation);
    void KeepBuiltValues();
    PhysicsDetail::BodyRec* rec_ = nullptr;
    // Motion kept while the body is not in a physics world.
    Vec3 velocity_{0.0f}, angularVelocity_{0.0f};
};

}  // namespace Engine
