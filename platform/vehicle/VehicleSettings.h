// The vehicle package's settings: the mobile controller mode of a world. It is kept in memory,
// so the vehicles and the on-screen controls read it every frame at no cost; an application
// that keeps the player's choice stores it itself and hands it over with SetMode when it
// starts. Earlier versions of the package stored the mode under their own key
// ("VehiclePackage.MobileControllerMode"): the first request in a world reads that key once,
// so a mode chosen then still comes back; nothing writes it any more.
#pragma once

#include "platform/vehicle/MobileControllerMode.h"

namespace Engine {

class World;

class VehicleSettings {
public:
    /// The store key of earlier versions, read once per world.
    static constexpr const char* kModeKey = "VehiclePackage.MobileControllerMode";

    /// The current mode of `world`: TouchScreen until set, unless the world's store holds a
    /// declared mode under kModeKey when it is first asked.
    static MobileControllerMode Mode(World& world);
    /// Sets the mode; the on-screen controls and the steering follow at once. A value outside
    /// the declared modes is an error in the log and changes nothing.
    static void SetMode(World& world, MobileControllerMode mode);
};

}  // namespace Engine
