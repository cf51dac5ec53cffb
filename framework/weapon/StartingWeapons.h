// Weapons a character starts with: at start-up each listed weapon of the scene goes into the
// inventory on the same object, in order, as a pickup would put it there.
#pragma once

#include <vector>

#include "platform/core/Component.h"

namespace Gaitwork::Weapon {

class WeaponBase;

class StartingWeapons : public Engine::Behaviour {
    SW_COMPONENT(StartingWeapons, Engine::Behaviour)
public:
    /// The weapons given at start-up, slot 0 first.
    std::vector<Engine::Ref<WeaponBase>> weapons;

    void OnStart() override;
};

}  // namespace Gaitwork::Weapon
