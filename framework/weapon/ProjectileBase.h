// A projectile a weapon launches from its barrel, such as a rocket. It pushes itself forward
// through its rigid body, once or every physics step, and on its first contact it explodes:
// the characters in its radius lose health (less the farther their root lies) and go limp,
// every body there is pushed away, an explosion effect is left at the blast point, the trail is
// released to fade where it is, and the projectile removes itself. See docs/weapons.md.
#pragma once

#include <string>

#include "platform/core/Component.h"

namespace Engine {
class Collider;
class Object;
class Rigidbody;
}  // namespace Engine

namespace Gaitwork::Weapon {

class ProjectileBase : public Engine::Behaviour {
    SW_COMPONENT(ProjectileBase, Engine::Behaviour)
public:
    /// When the push is applied: once when launched, or in every physics step.
    SW_NESTED_ENUM(DoForce, AtStart, InFixedUpdate)

    /// The most colliders one blast considers; the rest of a crowd is left alone.
    static constexpr int BlastCapacity = 50;
    /// s an explosion effect and a released trail stay before they are removed.
    static constexpr float EffectLifetime = 5.0f;

    // ---- configuration, in declared order ------------------------------------------------------
    float force = 2000.0f;  // m/s², forward acceleration per push
    DoForce addForce = DoForce::AtStart;
    int damage = 70;                 // base damage before the division by the distance
    float explosionForce = 1000.0f;  // strength of the blast push
    float explosionRadius = 30.0f;   // m
    /// Template resource path of the explosion effect; empty leaves no effect.
    std::string particle;
    /// A trail object under the projectile, released at the blast.
    Engine::Ref<Engine::Object> trail;

    /// Damage a character whose root lies `distance` m from the blast centre takes per
    /// collider caught: `base` divided by the whole metres of the distance, the whole of it
    /// within the first metre.
    static int BlastDamage(int base, float distance);
    /// Whether the blast has happened (the object is then on its way out).
    bool Exploded() const { return exploded_; }

    // ---- engine hooks -------------------------------------------------------------------------
    void OnStart() override;
    void OnPhysicsStep() override;
    void OnCollisionEnter(const Engine::Collision& c) override;

private:
    void Push();
    void Explode();

    Engine::Ref<Engine::Rigidbody> rb;
    bool exploded_ = false;
};

}  // namespace Gaitwork::Weapon
