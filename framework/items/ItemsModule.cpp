/*
 * Enters the types of this module in the engine's registries, components in one and the item
 * database in another.
 */
#include "framework/items/ItemsModule.h"

#include "framework/items/AlertMessage.h"
#include "framework/items/GameManager.h"
#include "framework/items/HumanoidEquipment.h"
#include "framework/items/HumanoidHealth.h"
#include "framework/items/HumanoidInventory.h"
#include "framework/items/HumanoidPickup.h"
#include "framework/items/HumanoidPickupContact.h"
#include "framework/items/InventoryDatabase.h"
#include "framework/items/ItemPickup.h"
#include "platform/assets/Resources.h"

// The using directive ends with the function, so the shortened names do not reach the rest of the
// file.
void RegisterItemsModule() {
    using namespace Gaitwork;
    Engine::TypeRegistry::Register<Player::HumanoidHealth>();
    Engine::TypeRegistry::Register<Player::HumanoidInventory>();
    // The database is a plain class, not a component, so it goes to the resource system as a data
    // asset.
    Engine::Resources::RegisterDataAsset<Core::Scriptables::InventoryDatabase>();
    Engine::TypeRegistry::Register<AlertMessage>();
    Engine::TypeRegistry::Register<Core::GameManager>();
    Engine::TypeRegistry::Register<Player::HumanoidEquipment>();
    Engine::TypeRegistry::Register<Core::ItemPickup>();
    Engine::TypeRegistry::Register<Player::HumanoidPickup>();
    Engine::TypeRegistry::Register<Player::HumanoidPickupContact>();
}
