/*
 * Hands the listed weapons to the object's HumanoidInventory in OnStart; without an inventory it
 * logs an error and gives nothing.
 */
#include "framework/weapon/StartingWeapons.h"

#include "framework/items/HumanoidInventory.h"
#include "framework/weapon/WeaponBase.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"

using namespace Engine;

namespace Gaitwork::Weapon {

SW_REFLECT(StartingWeapons) {
    type.Field("weapons", &StartingWeapons::weapons);
}

void StartingWeapons::OnStart() {
    auto* inventory = GetObject().GetComponent<Player::HumanoidInventory>();
    if (!inventory) {
        Log::Error("[StartingWeapons] \"", GetObject().Name(),
                   "\": no HumanoidInventory on the object; no weapons given");
        return;
    }
    // An empty reference is skipped: the list A, empty, B makes two AddWeapon calls, A then B.
    for (const Ref<WeaponBase>& weapon : weapons)
        if (WeaponBase* w = weapon.Get()) inventory->AddWeapon(w);
}

}  // namespace Gaitwork::Weapon
