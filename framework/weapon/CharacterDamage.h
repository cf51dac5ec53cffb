// Damage dealt to a character by a weapon: its health component on the character's root.
#pragma once

namespace Engine {
class Object;
}

namespace Gaitwork::Weapon {

/// Takes `amount` from the health on the character root `root`; a root without health is left
/// alone. Returns whether it had health.
bool DamageCharacter(Engine::Object& root, int amount);

}  // namespace Gaitwork::Weapon
