/*
 * Turns physical contact with an object tagged "Item" into a pickup. Contact reports fill
 * collidedWith, and PickUpItem uses it up, either on request or each frame when automaticPickup is
 * set. There is room for one candidate, so the item reported last wins. Depending on its type the
 * item goes to the inventory or takes effect at once, after which its pickup parts are switched
 * off and the candidate is cleared.
 */
#include "framework/items/HumanoidPickup.h"

#include "framework/core/HumanoidCore.h"
#include "framework/items/HumanoidHealth.h"
#include "framework/items/HumanoidInventory.h"
#include "framework/items/HumanoidPickupContact.h"
#include "framework/items/ItemPickup.h"
#include "framework/weapon/WeaponBase.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"

using namespace Engine;

namespace Gaitwork::Player {

using Core::ItemPickup;

SW_REFLECT(HumanoidPickup) {
    type.Field("humanoidCore", &HumanoidPickup::humanoidCore);
    type.Field("humanoidHealth", &HumanoidPickup::humanoidHealth);
    type.Field("humanoidInventory", &HumanoidPickup::humanoidInventory);
    type.Field("automaticPickup", &HumanoidPickup::automaticPickup);
    type.Op("PickUpItem", &HumanoidPickup::PickUpItem);
}

void HumanoidPickup::OnStart() {
    humanoidCore = GetComponent<HumanoidCore>();
    humanoidHealth = GetComponent<HumanoidHealth>();
    humanoidInventory = GetComponent<HumanoidInventory>();
    // The body reports its contacts on its own object: a listener there passes them on.
    HumanoidCore* core = humanoidCore.Get();
    // The body is read once, here: if the core has none yet, no listener is attached.
    Rigidbody* body = core ? core->rb.Get() : nullptr;
    Object* bodyObject = body ? &body->GetObject() : nullptr;
    if (bodyObject && bodyObject != &GetObject()) {
        auto* contact = bodyObject->GetComponent<HumanoidPickupContact>();
        // A listener already on the body is reused, so that one contact is not passed on twice.
        if (!contact) contact = bodyObject->AddComponent<HumanoidPickupContact>();
        contact->pickup = this;
    }
}

void HumanoidPickup::OnFrame() {
    if (automaticPickup) PickUpItem();
}

void HumanoidPickup::ContactStay(const Collision& contact) {
    Object* other = contact.object;
    if (!other || !other->CompareTag("Item")) return;
    hasCollidedWith = true;
    auto* item = other->GetComponent<ItemPickup>();
    if (!item) {
        // A tagged object without an ItemPickup also drops the candidate from an earlier contact.
        Clear();
        return;
    }
    collidedWith.gameObject = other;
    collidedWith.isItem = true;
    collidedWith.itemPickup = item;
    collidedWith.particleSystem = other->GetComponent<ParticleSystem>();
    // Looked up only for weapon pickups; for the other types it is null, which also wipes the
    // weapon of an earlier candidate.
    collidedWith.weaponBase = item->type == ItemPickup::PickupType::WeaponItem
                                  ? other->GetComponent<Weapon::WeaponBase>()
                                  : nullptr;
}

void HumanoidPickup::ContactExit(const Collision&) {
    // Leaving any object drops the candidate, whichever one it was; an item still being touched is
    // entered again by its next ContactStay.
    Clear();
}

void HumanoidPickup::Clear() {
    hasCollidedWith = false;
    collidedWith = CollidedWith{};
}

void HumanoidPickup::PickUpItem() {
    ItemPickup* item = collidedWith.itemPickup.Get();
    // The item reference can be empty although the flags are set, if the item was destroyed after
    // its last contact report.
    if (!hasCollidedWith || !collidedWith.isItem || !item) return;
    HumanoidInventory* inventory = humanoidInventory.Get();
    HumanoidCore* core = humanoidCore.Get();
    if (!inventory || !core) return;
    if (inventory->WeaponCount() >= inventory->weaponLimit) return;
    const auto& record = item->inventoryItem;
    if (!record) return;  // a pickup that never found its record (its start said why)
    // Cases that end in break share the clean-up after the switch. The refusal returns instead, so
    // that item stays in the world and remains the candidate.
    switch (item->type) {
        case ItemPickup::PickupType::InventoryItem:
            inventory->AddItem(record);
            break;
        case ItemPickup::PickupType::WeaponItem:
            // A duplicate is given up for destruction in there, but like an item used at once it
            // lasts out the frame, so the clean-up below can still reach it.
            inventory->AddWeapon(collidedWith.weaponBase.Get());
            break;
        case ItemPickup::PickupType::InstantUseItem: {
            if (record->itemType == Core::Scriptables::ItemType::Health) {
                if (HumanoidHealth* health = humanoidHealth.Get())
                    health->Heal(record->healthBoost);
            } else if (record->itemType != Core::Scriptables::ItemType::Armor) {
                // With automaticPickup a refused item is tried again each frame while it is
                // touched; the flag keeps that to a single log entry.
                if (!refusedKind)
                    Log::Error("[HumanoidPickup] \"", item->GetObject().Name(), "\": the item \"",
                               record->name, "\" is not an item to use at once");
                refusedKind = true;
                return;
            }
            if (record->itemSounds.useSound)
                if (AudioSource* source = core->audioSource.Get())
                    source->PlayOneShot(record->itemSounds.useSound,
                                        record->itemSounds.soundVolume);
            // Gone after this frame; what follows still applies to it meanwhile.
            GetWorld().Destroy(&item->GetObject());
            break;
        }
    }
    if (item->pickupSound)
        if (AudioSource* source = core->audioSource.Get()) source->PlayOneShot(item->pickupSound);
    // Only the pickup parts are switched off, not the whole object, because a weapon just taken
    // lives on as the one in the inventory. With its collider off it cannot be offered again
    // through that box.
    if (BoxCollider* box = item->boxCollider.Get()) box->SetEnabled(false);
    if (ParticleSystem* particles = collidedWith.particleSystem.Get()) {
        particles->Stop();
        particles->Clear();
    }
    item->SetEnabled(false);
    // Emptied right away, so that the next frame's automatic pickup does not add the same item a
    // second time.
    Clear();
}

}  // namespace Gaitwork::Player
