// Collects the items a character touches: an object tagged "Item" carrying an ItemPickup whose
// solid collider the character's body touches is recorded, and PickUpItem takes it, every
// frame with `automaticPickup` or on the player's pickup key without. Nothing is taken while
// the weapon list is full, whatever the item.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace Engine {
class ParticleSystem;
struct Collision;
}  // namespace Engine

namespace Gaitwork::Weapon {
class WeaponBase;
}

namespace Gaitwork::Core {
class ItemPickup;
}

namespace Gaitwork::Player {

class HumanoidCore;
class HumanoidHealth;
class HumanoidInventory;

class HumanoidPickup : public Engine::Behaviour {
    SW_COMPONENT(HumanoidPickup, Engine::Behaviour)
public:
    /// The item touched.
    struct CollidedWith {
        Engine::Ref<Engine::Object> gameObject;
        bool isItem = false;
        Engine::Ref<Core::ItemPickup> itemPickup;
        Engine::Ref<Weapon::WeaponBase> weaponBase;
        Engine::Ref<Engine::ParticleSystem> particleSystem;
    };

    // The components on the same object, found at start.
    Engine::Ref<HumanoidCore> humanoidCore;
    Engine::Ref<HumanoidHealth> humanoidHealth;
    Engine::Ref<HumanoidInventory> humanoidInventory;
    /// Takes what is touched every frame; off, only the pickup key takes it.
    bool automaticPickup = true;
    CollidedWith collidedWith;

    /// Takes the touched item, if any and if the weapon list has room.
    void PickUpItem();
    bool HasCollidedWith() const { return hasCollidedWith; }

    /// The character's body touching another collider in a physics step (the body lives on
    /// the model object below; HumanoidPickupContact passes its contacts on).
    void ContactStay(const Engine::Collision& contact);
    /// The contact with the recorded item ended.
    void ContactExit(const Engine::Collision& contact);

    void OnStart() override;
    void OnFrame() override;

private:
    void Clear();

    bool hasCollidedWith = false;
    bool refusedKind = false;  // the error about an unusable item kind was logged
};

}  // namespace Gaitwork::Player
