// The character framework's weapon module: the weapon component and the projectile (the
// range "Proving/Range" of the test area shows them). Called once from the game's module list
// (app/GameModules.cpp).
#pragma once

void RegisterWeaponModule();
