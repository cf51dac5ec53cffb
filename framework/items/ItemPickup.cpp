/*
 * Runs an item in the world from placement to handover. OnStart fetches the database record and
 * fixes the floating path; OnFrame then moves the item and tries the handover. The trigger
 * callback only records a character and warns it about full lists, and AutomaticPickup acts on
 * that record from OnFrame, so `collidedObject` is the link between physics and frame updates. A
 * successful handover ends by disabling the component and dropping the record.
 */
#include "framework/items/ItemPickup.h"

#include "framework/core/HumanoidCore.h"
#include "framework/items/AlertMessage.h"
#include "framework/items/GameManager.h"
#include "framework/items/HumanoidHealth.h"
#include "framework/items/HumanoidInventory.h"
#include "framework/weapon/WeaponBase.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"

using namespace Engine;

namespace Gaitwork::Core {

using Player::HumanoidCore;
using Player::HumanoidHealth;
using Player::HumanoidInventory;

// OnStart looks up `boxCollider` and `particleEffect` again, and `weaponBase` for a WeaponItem, so
// values given to these fields are replaced at start.
SW_REFLECT(ItemPickup) {
    type.Field("type", &ItemPickup::type);
    type.Field("inventoryId", &ItemPickup::inventoryId);
    type.Field("distance", &ItemPickup::distance);
    type.Field("automaticPickup", &ItemPickup::automaticPickup);
    type.Field("meshRenderer", &ItemPickup::meshRenderer);
    type.Field("pickupMessage", &ItemPickup::pickupMessage);
    type.Field("pickupMessageCooldown", &ItemPickup::pickupMessageCooldown);
    type.Field("pickupSound", &ItemPickup::pickupSound);
    type.Field("boxCollider", &ItemPickup::boxCollider);
    type.Field("particleEffect", &ItemPickup::particleEffect);
    type.Field("weaponBase", &ItemPickup::weaponBase);
    type.Field("itemFloat", &ItemPickup::itemFloat);
    type.Field("floatLerpSpeed", &ItemPickup::floatLerpSpeed);
    type.Field("itemRotate", &ItemPickup::itemRotate);
    type.Field("rotationSpeed", &ItemPickup::rotationSpeed);
    type.Field("rotationAxis", &ItemPickup::rotationAxis);
}

void ItemPickup::OnStart() {
    // Without its record the pickup cannot work: it says why and stays inert.
    GameManager* manager = GameManager::Instance(GetWorld());
    const Scriptables::InventoryDatabase* database =
        manager ? manager->inventoryDatabase.get() : nullptr;
    if (!database) {
        if (manager)
            Log::Error("[ItemPickup] \"", GetObject().Name(),
                       "\": the GameManager has no inventoryDatabase; the pickup stays inert");
        SetEnabled(false);
        return;
    }
    // Valid ids run from 0 to size - 1: with 5 entries, 4 passes and 5 is refused. The check has
    // to come before the indexing below, which does no check itself.
    if (inventoryId < 0 || inventoryId >= static_cast<int>(database->itemDatabase.size())) {
        Log::Error("[ItemPickup] \"", GetObject().Name(), "\": inventoryId ", inventoryId,
                   " is outside the item database (", database->itemDatabase.size(),
                   " entries); the pickup stays inert");
        SetEnabled(false);
        return;
    }
    inventoryItem = database->itemDatabase[static_cast<size_t>(inventoryId)];
    audioSource = GetComponent<AudioSource>();
    boxCollider = GetComponent<BoxCollider>();
    particleEffect = GetComponent<ParticleSystem>();
    // The path is fixed in world space from the position at start. With y = 1 and `distance` 0.25
    // it runs between 1.25 and 0.75. Moving the object later has no lasting effect while it
    // floats, since FloatEffect sets the position each frame.
    const Vec3 p = GetTransform().Position();
    top = p + Vec3(0.0f, distance, 0.0f);
    bottom = p - Vec3(0.0f, distance, 0.0f);
    if (type == PickupType::WeaponItem) weaponBase = GetComponent<Weapon::WeaponBase>();
}

void ItemPickup::OnFrame() {
    const float dt = GetWorld().GetTime().deltaTime;
    if (itemFloat) FloatEffect(dt);
    if (itemRotate) RotateEffect(dt);
    if (automaticPickup) AutomaticPickup();
}

void ItemPickup::FloatEffect(float dt) {
    if (floatPercent < 1.0f) {
        // At `floatLerpSpeed` 0.5 a frame of 0.02 s adds 0.01, so a half cycle lasts 2 s. `Up`
        // runs from `top` to `bottom` and `Down` back.
        floatPercent += dt * floatLerpSpeed;
        const bool up = direction == Direction::Up;
        GetTransform().SetPosition(Lerp(up ? top : bottom, up ? bottom : top, floatPercent));
    }
    if (floatPercent >= 1.0f) {
        floatPercent = 0.0f;
        direction = direction == Direction::Up ? Direction::Down : Direction::Up;
    }
}

void ItemPickup::RotateEffect(float dt) {
    Transform& t = GetTransform();
    // Multiplying on the right turns about the object's own axis; on the left the axis would be
    // the parent's.
    t.SetLocalRotation(t.LocalRotation() * AngleAxis(dt * rotationSpeed, rotationAxis));
}

void ItemPickup::OnTriggerEnter(Collider& other) {
    Object& touched = other.GetObject();
    if (!touched.CompareTag("Player") && !touched.CompareTag("Bone")) return;
    // The character's root: the nearest object above with a core (a character may stand
    // inside a group of the scene), else the top of the hierarchy.
    auto* owner = touched.GetComponentInParent<HumanoidCore>();
    Object& root = owner ? owner->GetObject() : touched.GetTransform().Root().GetObject();
    // Several colliders of one character can enter in turn. Ignoring a root already recorded keeps
    // them from queueing the alert and starting a cooldown again.
    if (collidedObject.hasCollided && collidedObject.gameObject.Get() == &root) return;
    auto* core = root.GetComponent<HumanoidCore>();
    auto* health = root.GetComponent<HumanoidHealth>();
    auto* inventory = root.GetComponent<HumanoidInventory>();
    if (!core || !health || !inventory) return;
    collidedObject = {true, &root, core, health, inventory};
    // An item used at once takes no room, so full lists do not matter to it.
    if (type == PickupType::InstantUseItem) return;
    // The core's own inventory is the one counted; a core without one counts the root's.
    const HumanoidInventory* held = core->humanoidInventory.Get();
    if (!held) held = inventory;
    if (held->WeaponCount() >= inventory->weaponLimit) {
        Alert(NoRoomForWeapons);
        StartSequence(MessageCooldown());
    }
    if (held->ItemCount() >= inventory->itemLimit) {
        Alert(NoRoomForItems);
        StartSequence(MessageCooldown());
    }
}

// Keeps the record, and with it the check against repeated alerts, for `pickupMessageCooldown`
// seconds; after that the same character can be recorded and warned again.
Sequence ItemPickup::MessageCooldown() {
    co_await Wait(pickupMessageCooldown);
    Forget();
}

// Leaves the health and inventory references set; AutomaticPickup reads them only while
// `hasCollided` is true.
void ItemPickup::Forget() {
    collidedObject.hasCollided = false;
    collidedObject.gameObject = nullptr;
    collidedObject.humanoidCore = nullptr;
}

void ItemPickup::Alert(const std::string& message) {
    // The queue is the player's screen: what a computer-controlled character takes, or has
    // no room for, is not the player's news.
    const HumanoidCore* core = collidedObject.humanoidCore.Get();
    // With no core recorded the alert goes through, so Alert has to run before Forget clears the
    // core.
    if (core && core->humanoidType != HumanoidCore::HumanoidType::Player) return;
    GameManager* manager = GameManager::Instance(GetWorld());
    if (AlertMessage* alerts = manager ? manager->alertMessage.Get() : nullptr)
        alerts->AddAlert(message);
}

void ItemPickup::AutomaticPickup() {
    if (!collidedObject.hasCollided) return;
    HumanoidInventory* inventory = collidedObject.humanoidInventory.Get();
    HumanoidHealth* health = collidedObject.humanoidHealth.Get();
    if (!inventory || !health) {
        Forget();  // the character went meanwhile
        return;
    }
    // Each refusal returns before the sound, message and hiding below, leaving the item in place
    // and the character recorded for another try next frame.
    switch (type) {
        case PickupType::InventoryItem:
            if (inventory->ItemCount() >= inventory->itemLimit) return;  // waits for room
            inventory->AddItem(inventoryItem);
            break;
        case PickupType::WeaponItem:
            if (inventory->WeaponCount() >= inventory->weaponLimit) return;
            inventory->AddWeapon(weaponBase.Get());
            break;
        case PickupType::InstantUseItem:
            // Armor enters neither branch, so it is taken without effect.
            if (inventoryItem->itemType == Scriptables::ItemType::Health) {
                health->Heal(inventoryItem->healthBoost);
            } else if (inventoryItem->itemType != Scriptables::ItemType::Armor) {
                // Not an item to use: it stays where it is, said once.
                if (!refusedKind)
                    Log::Error("[ItemPickup] \"", GetObject().Name(), "\": the item \"",
                               inventoryItem->name, "\" is not an item to use at once");
                refusedKind = true;
                return;
            }
            break;
    }
    // From here the item counts as given, so nothing below may return early; otherwise it could be
    // handed over again next frame.
    if (pickupSound)
        if (AudioSource* source = audioSource.Get()) source->PlayOneShot(pickupSound);
    if (!pickupMessage.empty()) Alert(pickupMessage);
    if (MeshRenderer* look = meshRenderer.Get())
        for (MeshRenderer* part : look->GetObject().GetComponentsInChildren<MeshRenderer>())
            part->SetEnabled(false);
    if (BoxCollider* box = boxCollider.Get()) box->SetEnabled(false);
    if (ParticleSystem* particles = particleEffect.Get()) {
        particles->Stop();
        particles->Clear();
    }
    SetEnabled(false);
    Forget();
}

}  // namespace Gaitwork::Core
