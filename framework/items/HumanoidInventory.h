// The weapons and items one character has picked up. Pickups fill it, the core draws its
// weapons from it (the list position is the weapon slot), and the HUD shows what it holds.
// Adding never refuses: the callers compare WeaponCount() and ItemCount() with the limits
// before they add.
#pragma once

#include <memory>
#include <vector>

#include "framework/items/InventoryDatabase.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Gaitwork::Weapon {
class WeaponBase;
}

namespace Gaitwork::Player {

class HumanoidCore;

class HumanoidInventory : public Engine::Behaviour {
    SW_COMPONENT(HumanoidInventory, Engine::Behaviour)
public:
    using Item = Core::Scriptables::InventoryDatabase::Item;

    static constexpr const char* Version = "0.1.0";

    /// The core on the same object, found at start.
    Engine::Ref<HumanoidCore> humanoidCore;
    /// Most weapons, and most items, that pickups add (the callers' check).
    int weaponLimit = 4;
    int itemLimit = 20;
    /// Weapons held, in pickup order; the position is the slot of the core's currentWeaponID.
    std::vector<Engine::Ref<Weapon::WeaponBase>> weapons;
    /// Items held, in pickup order: the database's own records, one entry per pickup.
    std::vector<std::shared_ptr<Item>> items;

    /// Appends the record to `items`; no limit check.
    void AddItem(std::shared_ptr<Item> item);
    /// A new kind of weapon goes hidden under the core's aim pivot into the next slot; a
    /// weapon of a name already held gives its reserve and loaded bullets to the held one's
    /// reserve and is destroyed. No limit check. A weapon already in the list (the same
    /// object) is left as it is.
    void AddWeapon(Weapon::WeaponBase* weapon);
    int WeaponCount() const { return static_cast<int>(weapons.size()); }
    int ItemCount() const { return static_cast<int>(items.size()); }

    void OnStart() override;

private:
    /// The first slot whose weapon has the same name as `weapon` (exact), or -1.
    int HasWeapon(const Weapon::WeaponBase& weapon) const;
};

}  // namespace Gaitwork::Player
