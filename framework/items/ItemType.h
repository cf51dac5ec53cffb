// What using an item does: heal, armour (taken, changes nothing) or a weapon.
#pragma once

#include "platform/core/Reflection.h"

namespace Gaitwork::Core::Scriptables {

SW_ENUM(ItemType, Health, Armor, Weapon)

}  // namespace Gaitwork::Core::Scriptables
