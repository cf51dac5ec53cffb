// The sounds module: the game's sounds and music, synthesised by our own recipes
// (GameSounds.h). Called once from the game's module list (app/GameModules.cpp), before the
// modules whose scenes refer to the sounds.
#pragma once

/// Puts every game sound into the asset registry as "sounds/<name>" (made on first use).
void RegisterSoundsModule();
