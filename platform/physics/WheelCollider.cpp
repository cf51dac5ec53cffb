#include "platform/physics/WheelCollider.h"

#include <cmath>

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RayHit.h"
#include "platform/physics/Rigidbody.h"

namespace Engine {

SW_REFLECT(WheelCollider) {
    type.Field("radius", &WheelCollider::radius);
    type.Field("suspensionRestLength", &WheelCollider::suspensionRestLength);
    type.Field("suspensionTravel", &WheelCollider::suspensionTravel);
    type.Field("suspensionStiffness", &WheelCollider::suspensionStiffness);
    type.Field("suspensionDamping", &WheelCollider::suspensionDamping);
    type.Field("frictionSlip", &WheelCollider::frictionSlip);
    type.Field("sidewaysGrip", &WheelCollider::sidewaysGrip);
    type.Field("rollStability", &WheelCollider::rollStability);
    type.Field("steered", &WheelCollider::steered);
    type.Field("driven", &WheelCollider::driven);
    type.Field("braked", &WheelCollider::braked);
    type.Field("steerAngle", &WheelCollider::steerAngle);
    type.Field("motorTorque", &WheelCollider::motorTorque);
    type.Field("brakeTorque", &WheelCollider::brakeTorque);
}

namespace {
// Changes whenever a wheel is switched on or off, so that each wheel recounts the wheels that
// share its body before its next step (a vehicle's wheels come on one by one).
uint64_t g_wheelChanges = 0;
}  // namespace

void WheelCollider::OnEnable() {
    ++g_wheelChanges;
    FindBody();
    suspensionLength_ = suspensionRestLength;
}

void WheelCollider::OnDisable() {
    ++g_wheelChanges;
    grounded_ = false;
    ground_ = {};
    load_ = 0.0f;
}

void WheelCollider::FindBody() {
    Rigidbody* rb = GetObject().GetComponentInParent<Rigidbody>();
    body_ = rb;
    countedAt_ = g_wheelChanges;
    wheelsOnBody_ = 1;
    if (!rb) return;
    int count = 0;
    for (WheelCollider* w : rb->GetObject().GetComponentsInChildren<WheelCollider>())
        if (w->IsActiveAndEnabled() && w->AttachedBodyGuess() == rb) ++count;
    wheelsOnBody_ = count > 0 ? count : 1;
}

Rigidbody* WheelCollider::AttachedBodyGuess() const {
    return GetObject().GetComponentInParent<Rigidbody>();
}

Collider* WheelCollider::GroundCollider() const {
    return ground_.Get();
}

Vec3 WheelCollider::WheelCenter() const {
    const Transform& t = GetTransform();
    return t.Position() - (t.Rotation() * Axis::Up) * suspensionLength_;
}

Quat WheelCollider::WheelRotation() const {
    const float steer = steered ? steerAngle : 0.0f;
    return GetTransform().Rotation() * AngleAxis(steer, Axis::Up) *
           AngleAxis(rollAngle_, Axis::Right);
}

void WheelCollider::OnPhysicsStep() {
    Rigidbody* rb = body_.Get();
    if (!rb || countedAt_ != g_wheelChanges) {
        FindBody();
        rb = body_.Get();
        if (!rb) return;
    }
    PhysicsWorld* pw = PhysicsWorld::Of(GetWorld());
    const float dt = GetWorld().GetTime().deltaTime;
    if (!pw || !(dt > 0.0f)) return;

    const Transform& t = GetTransform();
    const Vec3 mount = t.Position();
    const Quat rot = t.Rotation();
    const Vec3 up = rot * Axis::Up;
    const float minLength = std::max(0.0f, suspensionRestLength - suspensionTravel);

    RayHit hit;
    grounded_ = rb->IsActiveAndEnabled() &&
                pw->RaycastIgnoring(rb, mount, -up, hit, suspensionRestLength + radius);
    if (!grounded_) {
        suspensionLength_ = suspensionRestLength;
        contactPoint_ = mount - up * (suspensionRestLength + radius);
        contactNormal_ = up;
        ground_ = {};
        load_ = 0.0f;
        forwardSpeed_ = sidewaysSpeed_ = 0.0f;
        // A free wheel slows down; the brake stops it at once.
        spin_ = (braked && brakeTorque > 0.0f) ? 0.0f : spin_ * 0.98f;
        rollAngle_ = Repeat(rollAngle_ + spin_ * kRad2Deg * dt, 360.0f);
        return;
    }

    suspensionLength_ = std::max(hit.distance - radius, minLength);
    contactPoint_ = hit.point;
    contactNormal_ = hit.normal;
    ground_ = hit.collider.Get();

    const Vec3 com = rb->WorldCenterOfMass();
    const Vec3 vel = rb->Velocity() + Cross(rb->AngularVelocity(), contactPoint_ - com);

    // Suspension: spring on the compression, damper on the speed along the body's up axis.
    const float compression = suspensionRestLength - suspensionLength_;
    const float upSpeed = Dot(vel, up);
    float spring = suspensionStiffness * compression - suspensionDamping * upSpeed;
    if (spring < 0.0f) spring = 0.0f;
    load_ = spring;
    // The ground pushes back along its normal: pushing along the body's tilted up axis
    // would leak a sideways push that the tyres' grip has to fight.
    rb->AddForceAtPosition(contactNormal_ * (spring * std::max(0.0f, Dot(contactNormal_, up))),
                           contactPoint_);

    // Tyre: the rolling and side directions in the ground's plane.
    const float steer = steered ? steerAngle : 0.0f;
    Vec3 forward = rot * (AngleAxis(steer, Axis::Up) * Axis::Forward);
    forward = Normalized(forward - contactNormal_ * Dot(forward, contactNormal_));
    if (IsZero(forward)) return;
    const Vec3 side = Cross(contactNormal_, forward);
    forwardSpeed_ = Dot(vel, forward);
    sidewaysSpeed_ = Dot(vel, side);

    // The share of the body's mass this wheel stops: the force that cancels a slip within
    // one step, spread over the body's wheels.
    const float share = rb->mass / static_cast<float>(wheelsOnBody_);
    float along = driven ? motorTorque / radius : 0.0f;
    const float brake = (braked ? std::max(0.0f, brakeTorque) / radius : 0.0f) + 0.015f * load_;
    const float stop = share * std::fabs(forwardSpeed_) / dt;
    along -= Sign(forwardSpeed_) * std::min(brake, stop);
    float across = -sidewaysSpeed_ * share / dt * 0.5f;

    // Friction ellipse: the tyre cannot push harder than its grip times its load.
    const float grip = frictionSlip * load_;
    if (grip <= 0.0f) {
        along = across = 0.0f;
    } else {
        const float a = along / grip;
        const float b = across / (grip * std::max(sidewaysGrip, 1e-3f));
        const float r = std::sqrt(a * a + b * b);
        if (r > 1.0f) {
            along /= r;
            across /= r;
        }
    }
    const Vec3 at = contactPoint_ + up * (Dot(com - contactPoint_, up) * Clamp01(rollStability));
    rb->AddForceAtPosition(forward * along + side * across, at);

    spin_ = forwardSpeed_ / std::max(radius, 1e-3f);
    rollAngle_ = Repeat(rollAngle_ + spin_ * kRad2Deg * dt, 360.0f);
}

}  // namespace Engine
