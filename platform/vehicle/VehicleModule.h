// The vehicle package: driven machines on wheels or tracks, their camera and their on-screen
// controls, with the mobile controller mode setting. Called once from the game's module list
// (app/GameModules.cpp).
#pragma once

namespace Engine {

/// Registers the package's component types.
void RegisterVehicleModule();

}  // namespace Engine
