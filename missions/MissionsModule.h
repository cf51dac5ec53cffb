// The mission triggers of the game's levels.
#pragma once

/// Registers the seven trigger component types, the level goals and the markers, prompts and
/// messages. Called once from the game's module list.
void RegisterMissionsModule();
