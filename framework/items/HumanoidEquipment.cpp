/*
 * Passes a slot number on to the HumanoidCore that OnStart looks up on the same object, replacing
 * any reference set before. Without a core the number is still recorded, but no weapon is
 * switched.
 */
#include "framework/items/HumanoidEquipment.h"

#include "framework/core/HumanoidCore.h"
#include "platform/core/Object.h"

using namespace Engine;

namespace Gaitwork::Player {

SW_REFLECT(HumanoidEquipment) {
    type.Field("humanoidCore", &HumanoidEquipment::humanoidCore);
    type.Field("weaponSlot", &HumanoidEquipment::weaponSlot);
    type.Op("UseEquipment", &HumanoidEquipment::UseEquipment);
}

void HumanoidEquipment::OnStart() {
    humanoidCore = GetComponent<HumanoidCore>();
}

void HumanoidEquipment::UseEquipment(int itemSlot) {
    weaponSlot = itemSlot;
    if (HumanoidCore* core = humanoidCore.Get()) core->SwitchWeapon(itemSlot);
}

}  // namespace Gaitwork::Player
