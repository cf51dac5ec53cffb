#include "framework/weapon/CharacterDamage.h"

#include "platform/core/Object.h"

namespace Gaitwork::Weapon {

bool DamageCharacter(Engine::Object& root, int amount) {
    (void)root;
    (void)amount;
    return false;
}

}  // namespace Gaitwork::Weapon
