// An item lying in the world: a health pack or similar used at once, a weapon, or an item for
// the inventory. It bobs up and down and spins, records the character that walks into its
// trigger volume (warning it through the alert queue when its inventory is full) and, with
// `automaticPickup`, hands itself over to that character. A character's HumanoidPickup can
// also take it on contact with its solid collider. Taken, it stays in the scene, inert.
#pragma once

#include <memory>
#include <string>

#include "framework/items/InventoryDatabase.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/math/Math.h"

namespace Engine {
class AudioSource;
class BoxCollider;
class MeshRenderer;
class ParticleSystem;
}  // namespace Engine

namespace Gaitwork::Player {
class HumanoidCore;
class HumanoidHealth;
class HumanoidInventory;
}  // namespace Gaitwork::Player

namespace Gaitwork::Weapon {
class WeaponBase;
}

namespace Gaitwork::Core {

class ItemPickup : public Engine::Behaviour {
    SW_COMPONENT(ItemPickup, Engine::Behaviour)
public:
    /// What the pickup gives. (The kind is `PickupType`: `Type` names the component's type
    /// description in every component.)
    SW_NESTED_ENUM(PickupType, InstantUseItem, WeaponItem, InventoryItem)
    /// The half of the floating cycle under way.
    SW_NESTED_ENUM(Direction, Up, Down)

    /// The character recorded by the trigger volume.
    struct CollidedObject {
        bool hasCollided = false;
        Engine::Ref<Engine::Object> gameObject;  // the character's root object
        Engine::Ref<Player::HumanoidCore> humanoidCore;
        Engine::Ref<Player::HumanoidHealth> humanoidHealth;
        Engine::Ref<Player::HumanoidInventory> humanoidInventory;
    };

    PickupType type = PickupType::InstantUseItem;
    /// The entry of the item database this pickup stands for.
    int inventoryId = 0;
    /// Amplitude of the floating, m up and down from the placed position.
    float distance = 0.0f;
    /// Hands the item over as soon as a character is recorded.
    bool automaticPickup = false;
    /// The item's look, hidden when the trigger volume hands it over: this renderer and every
    /// renderer on its object and below it (a model built of several parts). Optional.
    Engine::Ref<Engine::MeshRenderer> meshRenderer;
    /// The database record, found at start.
    std::shared_ptr<Scriptables::InventoryDatabase::Item> inventoryItem;
    /// Queued as an alert when the trigger volume hands the item over; empty for none.
    std::string pickupMessage = "You picked up an item.";
    /// s before a character recorded with a full inventory is forgotten.
    float pickupMessageCooldown = 10.0f;
    /// Played once when the item is taken. Optional.
    Engine::Asset<Engine::AudioClip> pickupSound;
    Engine::Ref<Engine::BoxCollider> boxCollider;        // found at start; off once taken
    Engine::Ref<Engine::ParticleSystem> particleEffect;  // found at start; cleared once taken
    Engine::Ref<Weapon::WeaponBase> weaponBase;          // found at start for a weapon
    CollidedObject collidedObject;
    bool itemFloat = true;
    float floatLerpSpeed = 0.5f;  // share of a half cycle per second
    bool itemRotate = true;
    float rotationSpeed = 25.0f;                   // degrees per second
    Engine::Vec3 rotationAxis{0.0f, -1.0f, 0.0f};  // in the object's own frame

    static constexpr const char* NoRoomForWeapons = "You have no more room for weapons...";
    static constexpr const char* NoRoomForItems = "You have no more room for items...";

    /// The ends of the floating path, set at start.
    const Engine::Vec3& Top() const { return top; }
    const Engine::Vec3& Bottom() const { return bottom; }

    void OnStart() override;
    void OnFrame() override;
    void OnTriggerEnter(Engine::Collider& other) override;

private:
    void FloatEffect(float dt);
    void RotateEffect(float dt);
    void AutomaticPickup();
    // Queues an alert on the HUD's queue, where the scene has one, for a player's pickup.
    void Alert(const std::string& message);
    Engine::Sequence MessageCooldown();
    void Forget();

    Engine::Ref<Engine::AudioSource> audioSource;
    Engine::Vec3 top{0.0f};
    Engine::Vec3 bottom{0.0f};
    float floatPercent = 0.0f;
    Direction direction = Direction::Up;
    bool refusedKind = false;  // the error about an unusable item kind was logged
};

}  // namespace Gaitwork::Core
