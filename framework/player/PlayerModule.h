// The player's input controller of the character framework.
#pragma once

/// Registers the player's component types. Called once from the game's module list.
void RegisterPlayerModule();
