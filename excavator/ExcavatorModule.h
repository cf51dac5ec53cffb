// The excavator module: the arm rig, the arm buttons and their desktop and pad controls.
// Called once from the game's module list (app/GameModules.cpp).
#pragma once

void RegisterExcavatorModule();
