// The bots module: the scripted players and test drivers of the game, kept apart from the game
// modules they play. Every bot plays through the inputs a player's device gives (taps, keys,
// sticks, tilt) and reads only what a player sees; no game module includes this folder.
// Called once from the game's module list (app/GameModules.cpp), after the game modules.
#pragma once

/// Registers every bot under its `--bot` name, and the test drivers' component types.
void RegisterBotsModule();
