// The game's modules, registered in one place: each game folder (and each engine package that
// only the game uses) has one registration function that adds its component types, settings
// keys, scenes and bots. The executable and the end-to-end tests both call this, through
// RegisterEngineTypes (app/Facilities.h).
#pragma once

/// Registers every game module. Safe to call more than once.
void RegisterGameModules();
