// The game shell module: its settings (the pages the main menu opens) and, as they come, the
// menu and gameplay component types. Called once from the game's module list
// (app/GameModules.cpp).
#pragma once

void RegisterShellModule();
