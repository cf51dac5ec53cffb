/*
 * Passes damage to the HumanoidHealth found on the given object itself, so callers resolve a
 * struck limb to its root first.
 */
#include "framework/weapon/CharacterDamage.h"

#include "framework/items/HumanoidHealth.h"
#include "platform/core/Object.h"

namespace Gaitwork::Weapon {

bool DamageCharacter(Engine::Object& root, int amount) {
    auto* health = root.GetComponent<Player::HumanoidHealth>();
    if (!health) return false;
    health->Damage(amount);
    return true;
}

}  // namespace Gaitwork::Weapon
