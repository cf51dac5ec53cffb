// A wheel of a vehicle: a ray cast from its object's position down the body's up axis finds
// the ground, a spring and damper carry the load, and the tyre pushes the body along the
// ground with the grip of a friction circle. The wheel belongs to the rigid body found on its
// object or above it; its ray passes through that body's own colliders, so a wheel never
// stands on its chassis.
//
// The object's position is the top of the suspension (the mount); its forward axis (+Z) is the
// rolling direction when not steered. Set `steerAngle`, `motorTorque` and `brakeTorque` before
// each physics step (a vehicle controller does).
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Math.h"

namespace Engine {

class Collider;
class Rigidbody;

class WheelCollider : public Behaviour {
    SW_COMPONENT(WheelCollider, Behaviour)
public:
    // ---- authored shape and tuning ----
    float radius = 0.5f;                // tyre radius, metres
    float suspensionRestLength = 0.4f;  // mount to wheel centre with the spring unloaded, m
    float suspensionTravel = 0.25f;     // how far the wheel rises from rest before it bottoms, m
    float suspensionStiffness = 60000;  // spring rate, N/m
    float suspensionDamping = 6000;     // damper rate, N·s/m
    float frictionSlip = 1.0f;          // tyre grip: the largest tyre force over the load
    float sidewaysGrip = 1.0f;          // share of that grip across the wheel (tracks: below 1)
    /// Height of the tyre forces between the contact point (0) and the body's centre (1):
    /// higher values roll the body less in turns.
    float rollStability = 0.7f;
    bool steered = false;  // turned by steerAngle
    bool driven = false;   // pushed by motorTorque
    bool braked = true;    // held by brakeTorque

    // ---- inputs, set by the vehicle's controller ----
    float steerAngle = 0.0f;   // degrees about the body's up axis, positive turns right
    float motorTorque = 0.0f;  // N·m at the axle, positive drives forward
    float brakeTorque = 0.0f;  // N·m, at least 0

    // ---- state of the last physics step ----
    bool IsGrounded() const { return grounded_; }
    /// World point where the tyre touches the ground (the bottom of the hanging wheel when
    /// airborne), the ground's normal, and the collider under the wheel (empty when airborne).
    Vec3 ContactPoint() const { return contactPoint_; }
    Vec3 ContactNormal() const { return contactNormal_; }
    Collider* GroundCollider() const;
    /// Mount to wheel centre, metres.
    float SuspensionLength() const { return suspensionLength_; }
    /// How far the spring is pushed in from rest, metres (0..suspensionTravel).
    float Compression() const { return suspensionRestLength - suspensionLength_; }
    /// Load the ground carries at this wheel, N.
    float Load() const { return load_; }
    /// Speed of the body along the wheel's rolling direction at the contact, m/s.
    float ForwardSpeed() const { return forwardSpeed_; }
    /// Side slip speed at the contact, m/s.
    float SidewaysSpeed() const { return sidewaysSpeed_; }
    /// Turning speed of the wheel, revolutions per minute (positive rolling forward).
    float Rpm() const { return spin_ * 9.5492966f; }
    /// Angle the wheel has rolled through, degrees in [0, 360).
    float RollAngle() const { return rollAngle_; }
    /// The rigid body the wheel belongs to, or null.
    Rigidbody* AttachedBody() const { return body_.Get(); }
    /// World placement of the wheel's centre and its turn (steer, then roll), for drawing it.
    Vec3 WheelCenter() const;
    Quat WheelRotation() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnPhysicsStep() override;

private:
    void FindBody();
    Rigidbody* AttachedBodyGuess() const;
    Ref<Rigidbody> body_;
    Ref<Collider> ground_;
    int wheelsOnBody_ = 1;
    uint64_t countedAt_ = 0;
    bool grounded_ = false;
    Vec3 contactPoint_{0.0f}, contactNormal_{0.0f, 1.0f, 0.0f};
    float suspensionLength_ = 0.4f;
    float load_ = 0.0f;
    float forwardSpeed_ = 0.0f, sidewaysSpeed_ = 0.0f;
    float spin_ = 0.0f;       // rad/s
    float rollAngle_ = 0.0f;  // degrees
};

}  // namespace Engine
