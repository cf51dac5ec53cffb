#include "framework/weapon/ProjectileBase.h"

#include <cmath>

#include "framework/core/HumanoidCore.h"
#include "framework/core/RagdollHelper.h"
#include "framework/weapon/CharacterDamage.h"
#include "platform/assets/Resources.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"

using namespace Engine;

namespace Gaitwork::Weapon {

SW_REFLECT(ProjectileBase) {
    type.Field("force", &ProjectileBase::force);
    type.Field("addForce", &ProjectileBase::addForce);
    type.Field("damage", &ProjectileBase::damage);
    type.Field("explosionForce", &ProjectileBase::explosionForce);
    type.Field("explosionRadius", &ProjectileBase::explosionRadius);
    type.Field("particle", &ProjectileBase::particle);
    type.Field("trail", &ProjectileBase::trail);
}

int ProjectileBase::BlastDamage(int base, float distance) {
    // The whole metres of the distance divide the damage; within the first metre there is
    // nothing to divide by, and the character takes the whole of it.
    const int metres = static_cast<int>(std::trunc(distance));
    return metres >= 1 ? base / metres : base;
}

// Launched: the weapon has placed and turned the copy by now, so the push follows the aim.
void ProjectileBase::OnStart() {
    rb = GetObject().GetComponent<Rigidbody>();
    if (addForce == DoForce::AtStart) Push();
}

void ProjectileBase::OnPhysicsStep() {
    if (addForce == DoForce::InFixedUpdate && !exploded_) Push();
}

void ProjectileBase::Push() {
    if (Rigidbody* body = rb.Get())
        body->AddForce(GetTransform().Forward() * force, ForceMode::Acceleration);
}

void ProjectileBase::OnCollisionEnter(const Collision& c) {
    (void)c;
    if (exploded_) return;
    exploded_ = true;
    Explode();
}

void ProjectileBase::Explode() {
    World& world = GetWorld();
    const Vec3 centre = GetTransform().Position();
    const int humanoidLayer = PhysicsLayers::NameToLayer("Humanoid");

    Collider* caught[BlastCapacity];
    const int count = Physics::OverlapSphere(world, centre, explosionRadius, caught, BlastCapacity);
    // Every collider's character is found before any of them goes limp: a limp character's
    // bones hang free of its root, and each of its colliders caught still counts.
    Object* roots[BlastCapacity];
    for (int i = 0; i < count; ++i) {
        Rigidbody* body = caught[i] ? caught[i]->AttachedRigidbody() : nullptr;
        roots[i] = body ? &body->GetTransform().Root().GetObject() : nullptr;
    }
    for (int i = 0; i < count; ++i) {
        Rigidbody* body = caught[i] ? caught[i]->AttachedRigidbody() : nullptr;
        if (!body) continue;
        if (caught[i]->GetObject().Layer() == humanoidLayer) {
            Object& root = *roots[i];
            if (Player::HumanoidCore* core = root.GetComponent<Player::HumanoidCore>()) {
                const float distance = Length(centre - root.GetTransform().Position());
                DamageCharacter(root, BlastDamage(damage, distance));
                const Player::RagdollHelper* ragdoll = core->ragdollHelper.Get();
                if (!ragdoll || !ragdoll->ragdolled()) core->ToggleRagdoll();
            }
        }
        body->AddExplosionForce(explosionForce, centre, explosionRadius);
    }

    if (!particle.empty()) {
        if (Object* original = Resources::LoadTemplate(world, particle)) {
            Object* effect = world.Instantiate(*original, centre, Identity());
            world.Destroy(effect, EffectLifetime);
        }
    }
    if (Object* t = trail.Get()) {
        t->GetTransform().SetParent(nullptr, true);
        if (ParticleSystem* system = t->GetComponent<ParticleSystem>()) system->Stop();
        world.Destroy(t, EffectLifetime);
    }
    world.Destroy(&GetObject());
}

}  // namespace Gaitwork::Weapon
