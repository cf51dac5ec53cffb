// The character framework's core module: the character core and the parts on a character's
// model object it works with, and the test area "ProvingGround" with its test driver. Called
// once from the game's module list (app/GameModules.cpp).
#pragma once

void RegisterCoreModule();
