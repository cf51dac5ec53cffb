/*
 * Keeps a character's weapons and items as two lists in pickup order. Items are simply appended,
 * repeats included. Weapons are merged by name: AddWeapon asks HasWeapon for a slot with the same
 * kind, then either takes the new object in or turns it into ammunition for the held one.
 */
#include "framework/items/HumanoidInventory.h"

#include <algorithm>

#include "framework/core/HumanoidCore.h"
#include "framework/weapon/WeaponBase.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"

using namespace Engine;

namespace Gaitwork::Player {

SW_REFLECT(HumanoidInventory) {
    type.Field("weaponLimit", &HumanoidInventory::weaponLimit);
    type.Field("itemLimit", &HumanoidInventory::itemLimit);
    type.Field("weapons", &HumanoidInventory::weapons);
}

void HumanoidInventory::OnStart() {
    humanoidCore = GetObject().GetComponent<HumanoidCore>();
}

void HumanoidInventory::AddItem(std::shared_ptr<Item> item) {
    items.push_back(std::move(item));
}

int HumanoidInventory::HasWeapon(const Weapon::WeaponBase& weapon) const {
    for (size_t slot = 0; slot < weapons.size(); ++slot) {
        // An empty reference is skipped but still counts as a slot, so the numbers of the weapons
        // after it do not shift.
        const Weapon::WeaponBase* held = weapons[slot].Get();
        if (held && held->weapon == weapon.weapon) return static_cast<int>(slot);
    }
    return -1;
}

void HumanoidInventory::AddWeapon(Weapon::WeaponBase* weapon) {
    if (!weapon) return;
    // The same object handed over again would otherwise match itself by name and be
    // destroyed as its own duplicate, taking the held weapon with it.
    if (std::find(weapons.begin(), weapons.end(), weapon) != weapons.end()) return;
    const int slot = HasWeapon(*weapon);
    if (slot < 0) {
        HumanoidCore* core = humanoidCore.Get();
        if (core && core->aimHelper)
            weapon->GetTransform().SetParent(&core->aimHelper->GetTransform());
        weapon->humanoidCore = core;
        weapon->PutInInventory();
        weapon->ToggleRenderer(false);
        weapons.emplace_back(weapon);
        return;
    }
    Weapon::WeaponBase& held = *weapons[static_cast<size_t>(slot)];
    // The held weapon's loaded rounds stay as they are: a duplicate with 12 loaded and 24 in
    // reserve adds 36 to the reserve.
    held.reloadBullets += weapon->reloadBullets + weapon->currentAmmo;
    GetWorld().Destroy(&weapon->GetObject());
}

}  // namespace Gaitwork::Player
