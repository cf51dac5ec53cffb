// The character framework's core module: the character core and the parts on a character's
// model object it works with (the test area "ProvingGround" walks them with the bots module's
// `LocomotionTestDriver`). Called once from the game's module list (app/GameModules.cpp).
#pragma once

void RegisterCoreModule();
