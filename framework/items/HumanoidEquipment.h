// A slot selector for scene controls: asks the character's core to switch to a weapon slot and
// remembers the slot asked for.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace Gaitwork::Player {

class HumanoidCore;

class HumanoidEquipment : public Engine::Behaviour {
    SW_COMPONENT(HumanoidEquipment, Engine::Behaviour)
public:
    Engine::Ref<HumanoidCore> humanoidCore;  // the core on the same object, found at start
    int weaponSlot = 0;                      // the slot asked for last

    /// Remembers `itemSlot` and has the core switch to that weapon slot.
    void UseEquipment(int itemSlot);

    void OnStart() override;
};

}  // namespace Gaitwork::Player
