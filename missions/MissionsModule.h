// The mission triggers of the game's levels.
#pragma once

/// Registers the seven trigger component types. Called once from the game's module list.
void RegisterMissionsModule();
