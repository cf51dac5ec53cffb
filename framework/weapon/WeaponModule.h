// The weapons of the character framework.
#pragma once

/// Registers the weapon component types. Called once from the game's module list.
void RegisterWeaponModule();
