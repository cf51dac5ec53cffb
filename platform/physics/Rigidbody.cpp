/*
 * Keeps a body component and its Bullet body in agreement. While rec_ is set, calls reach the
 * Bullet body through it; without it, setters only store values, readers fall back on fields and
 * the transform, and forces are dropped. Bullet places a body by its centre of mass, so poses are
 * converted with ComOffset on the way in and out. Some setters have the body rebuilt, while
 * lighter ones change it in place and then refresh the record's snapshot of built values through
 * KeepBuiltValues.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsDetail.h"

namespace Engine {

using namespace PhysicsDetail;

SW_REFLECT(Rigidbody) {
    type.Field("mass", &Rigidbody::mass);
    type.Field("drag", &Rigidbody::drag);
    type.Field("angularDrag", &Rigidbody::angularDrag);
    type.Field("useGravity", &Rigidbody::useGravity);
    type.Field("isKinematic", &Rigidbody::isKinematic);
    type.Field("freezeRotationX", &Rigidbody::freezeRotationX);
    type.Field("freezeRotationY", &Rigidbody::freezeRotationY);
    type.Field("freezeRotationZ", &Rigidbody::freezeRotationZ);
    type.Field("sleepThreshold", &Rigidbody::sleepThreshold);
    type.Field("centerOfMass", &Rigidbody::centerOfMass);
    type.Field("kinematicMeetsOnlyTriggers", &Rigidbody::kinematicMeetsOnlyTriggers);
}

void Rigidbody::OnEnable() {
    if (PhysicsWorld* pw = PhysicsWorld::Of(GetWorld())) pw->impl_->AddBody(*this);
}

// Goes through the record and not through the world, so it does nothing once the physics world has
// gone and cleared rec_.
void Rigidbody::OnDisable() {
    if (rec_) rec_->impl->RemoveBody(*this);
}

void Rigidbody::SetKinematicMeetsOnlyTriggers(bool on) {
    if (kinematicMeetsOnlyTriggers == on) return;
    kinematicMeetsOnlyTriggers = on;
    // The pairs the body has are found again as it re-enters the broadphase.
    if (rec_) rec_->impl->RebuildRigid(*rec_);
}

void Rigidbody::SetKinematic(bool on) {
    if (isKinematic == on) return;
    isKinematic = on;
    if (rec_) {
        // Marks the transform's changes so far as taken in, as the pose is copied to Bullet right
        // below.
        rec_->lastChange = GetTransform().ChangeCount();
        rec_->bt->setWorldTransform(
            btTransform(ToBt(GetTransform().Rotation()), ToBt(GetTransform().Position())) *
            ComOffset(*this));
        // Bullet derives a kinematic body's velocity from the gap between this pose and the
        // current one; an old pose here would give it a false speed.
        rec_->bt->setInterpolationWorldTransform(rec_->bt->getWorldTransform());
        rec_->impl->RebuildRigid(*rec_);
    }
}

void Rigidbody::SetUseGravity(bool on) {
    useGravity = on;
    if (!rec_) return;
    btRigidBody& bt = *rec_->bt;
    // Both steps are needed: the flag keeps Bullet from handing the world's gravity to the body
    // later, and setGravity replaces the value it holds now.
    bt.setFlags(on ? bt.getFlags() & ~BT_DISABLE_WORLD_GRAVITY
                   : bt.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    bt.setGravity(on ? ToBt(rec_->impl->gravity) : btVector3(0, 0, 0));
    bt.activate(true);
    KeepBuiltValues();
}

void Rigidbody::SetMass(float kg) {
    // Bullet treats a mass of zero as static, so SetMass(0) stores 0.0001. The comparison is
    // written so that NaN also ends at this minimum.
    mass = kg > 1e-4f ? kg : 1e-4f;
    if (rec_) rec_->impl->RebuildRigid(*rec_);
}

void Rigidbody::SetSleepThreshold(float speed) {
    sleepThreshold = speed < 0.0f ? 0.0f : speed;
    if (!rec_) return;
    // One value serves as both the linear and the angular limit.
    rec_->bt->setSleepingThresholds(sleepThreshold, sleepThreshold);
    KeepBuiltValues();
}

void Rigidbody::SetFreezeRotation(bool on) {
    SetFreezeRotation(on, on, on);
}

void Rigidbody::SetFreezeRotation(bool x, bool y, bool z) {
    freezeRotationX = x;
    freezeRotationY = y;
    freezeRotationZ = z;
    if (!rec_) return;
    // A factor of 0 blocks turning about a world axis: freezing x and z gives (0, 1, 0), which
    // leaves only turning about y.
    rec_->bt->setAngularFactor(btVector3(x ? 0.0f : 1.0f, y ? 0.0f : 1.0f, z ? 0.0f : 1.0f));
    KeepBuiltValues();
}

Vec3 Rigidbody::Velocity() const {
    return rec_ ? FromBt(rec_->bt->getLinearVelocity()) : velocity_;
}

// Without a body the value is kept in velocity_, where Velocity() reads it back. A kinematic body
// ignores the call, since its motion comes from its transform.
void Rigidbody::SetVelocity(const Vec3& v) {
    if (!rec_) {
        velocity_ = v;
        return;
    }
    if (isKinematic) return;
    rec_->bt->setLinearVelocity(ToBt(v));
    // Bullet does not move a sleeping body, so a real velocity has to wake it. Zero does not,
    // which lets a body that is repeatedly held still fall asleep.
    if (!IsZero(v)) rec_->bt->activate(true);
}

Vec3 Rigidbody::AngularVelocity() const {
    return rec_ ? FromBt(rec_->bt->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
    if (!rec_) {
        angularVelocity_ = w;
        return;
    }
    if (isKinematic) return;
    rec_->bt->setAngularVelocity(ToBt(w));
    if (!IsZero(w)) rec_->bt->activate(true);
}

Vec3 Rigidbody::Position() const {
    // A parked body's pose in Bullet is brought up to date only when queried: its transform
    // is where it is.
    if (!rec_ || rec_->parked) return GetTransform().Position();
    // Undoes the centre of mass shift: with no rotation and a centre at (0, -0.5, 0), a body at
    // height 2 sits at 1.5 in Bullet and comes back as 2.
    return FromBt((rec_->bt->getWorldTransform() * ComOffset(*this).inverse()).getOrigin());
}

Quat Rigidbody::Rotation() const {
    // No offset to undo here, as the centre of mass shifts the pose without turning it.
    return rec_ && !rec_->parked ? FromBt(rec_->bt->getWorldTransform().getRotation())
                                 : GetTransform().Rotation();
}

// Called after a setter has already changed the Bullet body, so that the snapshot matches the
// fields again. It needs rec_, which its callers check first.
void Rigidbody::KeepBuiltValues() {
    // A centre of mass written to the field but not yet taken in stays pending.
    const Vec3 com = rec_->built.centerOfMass;
    rec_->built = Impl::ValuesOf(*this);
    rec_->built.centerOfMass = com;
}

Vec3 Rigidbody::WorldCenterOfMass() const {
    // The origin of Bullet's pose is the centre of mass itself, so no conversion is needed.
    if (rec_ && !rec_->parked) return FromBt(rec_->bt->getWorldTransform().getOrigin());
    return GetTransform().Position() + GetTransform().Rotation() * centerOfMass;
}

void Rigidbody::SetCenterOfMass(const Vec3& local) {
    centerOfMass = local;
    if (rec_) rec_->impl->MoveCenterOfMass(*rec_);
}

void Rigidbody::SetPosition(const Vec3& p) {
    // The transform is written first because Teleport then records its change count; in the other
    // order this write would look like a new move.
    GetTransform().SetPosition(p);
    if (!rec_) return;
    // A teleport, kinematic bodies included: unlike a moved transform, it pushes nothing.
    Teleport(p, Rotation());
}

// Sets both of Bullet's poses, so the jump is not read as motion, and leaves the velocities alone.
// The bounds are refreshed at once, as queries may come before the next step.
void Rigidbody::Teleport(const Vec3& position, const Quat& rotation) {
    const btTransform w = btTransform(ToBt(rotation), ToBt(position)) * ComOffset(*this);
    rec_->bt->setWorldTransform(w);
    rec_->bt->setInterpolationWorldTransform(w);
    rec_->bt->activate(true);
    rec_->impl->UpdateAabb(*rec_);
    ++rec_->impl->boundsEpoch;
    rec_->lastChange = GetTransform().ChangeCount();
}

void Rigidbody::SetRotation(const Quat& r) {
    GetTransform().SetRotation(r);
    if (!rec_) return;
    Teleport(Position(), r);
}

bool Rigidbody::IsSleeping() const {
    return rec_ && !isKinematic && !rec_->bt->isActive();
}

void Rigidbody::WakeUp() {
    if (rec_) rec_->bt->activate(true);
}

void Rigidbody::Sleep() {
    if (rec_ && !isKinematic) {
        // Cleared so that the body does not carry on at its old speed when it is woken.
        rec_->bt->setLinearVelocity(btVector3(0, 0, 0));
        rec_->bt->setAngularVelocity(btVector3(0, 0, 0));
        rec_->bt->setActivationState(ISLAND_SLEEPING);
    }
}

// The linear force calls, explosions included, end here. Bullet knows only forces, which act over
// the step, and impulses, which change the velocity at once, so the modes that disregard mass
// multiply by it first: a VelocityChange of 2 on 10 kg is an impulse of 20, which Bullet divides
// back to 2 m/s.
void Rigidbody::Apply(const Vec3& force, const Vec3* point, ForceMode mode) {
    if (!rec_ || isKinematic || IsZero(force)) return;
    btRigidBody& bt = *rec_->bt;
    // The field can be written without SetMass, so its minimum is applied again.
    const float m = std::max(mass, 1e-4f);
    // Bullet wants the point relative to the centre of mass, not to the object's origin.
    const btVector3 rel =
        point ? ToBt(*point) - bt.getWorldTransform().getOrigin() : btVector3(0, 0, 0);
    const btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force:
            point ? bt.applyForce(f, rel) : bt.applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            point ? bt.applyForce(f * m, rel) : bt.applyCentralForce(f * m);
            break;
        case ForceMode::Impulse:
            point ? bt.applyImpulse(f, rel) : bt.applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            point ? bt.applyImpulse(f * m, rel) : bt.applyCentralImpulse(f * m);
            break;
    }
    bt.activate(true);
}

void Rigidbody::ApplyTorque(const Vec3& torque, ForceMode mode) {
    if (!rec_ || isKinematic || IsZero(torque)) return;
    btRigidBody& bt = *rec_->bt;
    const btVector3 t = ToBt(torque);
    // Bullet applies this factor to torques but not to setAngularVelocity, so the two modes that
    // set the velocity multiply by it themselves to respect frozen axes.
    const btVector3 factor = bt.getAngularFactor();
    switch (mode) {
        case ForceMode::Force:
            bt.applyTorque(t);
            break;
        case ForceMode::Impulse:
            bt.applyTorqueImpulse(t);
            break;
        case ForceMode::Acceleration: {
            // An angular acceleration over one step, whatever the inertia.
            const float dt = GetWorld().GetTime().fixedDeltaTime;
            // Added at once: 10 rad/s² with a step of 0.02 adds 0.2 rad/s per call, so a lasting
            // acceleration takes one call each step.
            bt.setAngularVelocity(bt.getAngularVelocity() + t * factor * dt);
            break;
        }
        case ForceMode::VelocityChange:
            bt.setAngularVelocity(bt.getAngularVelocity() + t * factor);
            break;
    }
    bt.activate(true);
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    Apply(force, nullptr, mode);
}

void Rigidbody::AddRelativeForce(const Vec3& force, ForceMode mode) {
    // Rotation() gives the physics pose, so the local direction follows the body even if the
    // transform differs.
    Apply(Rotation() * force, nullptr, mode);
}

void Rigidbody::AddForceAtPosition(const Vec3& force, const Vec3& point, ForceMode mode) {
    Apply(force, &point, mode);
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
    ApplyTorque(torque, mode);
}

void Rigidbody::AddRelativeTorque(const Vec3& torque, ForceMode mode) {
    ApplyTorque(Rotation() * torque, mode);
}

void Rigidbody::AddExplosionForce(float strength, const Vec3& center, float radius,
                                  float upwardsModifier, ForceMode mode) {
    // Written as a negation so that a NaN radius is refused too.
    if (!rec_ || isKinematic || !(radius > 0.0f)) return;
    // The point of the body's colliders nearest to the centre takes the push.
    Vec3 point = Position();
    // With no colliders the loop leaves the point at the body's position.
    float best = INFINITY;
    for (ColliderRec* c : rec_->colliders) {
        const Vec3 p = rec_->impl->ClosestPoint(*c, center);
        const float d = SqrLength(p - center);
        if (d < best) {
            best = d;
            point = p;
        }
    }
    const float dist = Distance(point, center);
    if (dist > radius) return;
    // The modifier lowers the centre for the direction only, not for the distance: a centre at the
    // origin, a point at (2, 0, 0) and a modifier of 1 give (2, 1, 0), an upward tilt.
    Vec3 dir = point - (center - Axis::Up * upwardsModifier);
    // When the point coincides with the lowered centre there is no direction, so the push goes
    // from the centre toward the body, or straight up if those coincide too.
    if (IsZero(dir)) dir = Position() - center;
    if (IsZero(dir)) dir = Axis::Up;
    // Falls off linearly to zero at the radius: strength 100 at distance 2 of radius 5 gives 60.
    const float magnitude = strength * (1.0f - dist / radius);
    Apply(Normalized(dir) * magnitude, &point, mode);
}

}  // namespace Engine
