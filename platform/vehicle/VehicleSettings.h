// The vehicle package's settings: the mobile controller mode, kept in the persistent store
// under the package's own key ("VehiclePackage.MobileControllerMode") so that it comes back
// after a restart. Without a store in the world the mode lives for the process only.
#pragma once

#include "platform/vehicle/MobileControllerMode.h"

namespace Engine {

class World;

class VehicleSettings {
public:
    /// The store key of the mode.
    static constexpr const char* kModeKey = "VehiclePackage.MobileControllerMode";

    /// The current mode; a stored value outside the declared modes reads as TouchScreen.
    static MobileControllerMode Mode(World& world);
    /// Sets (and stores) the mode; the on-screen controls and the steering follow at once.
    /// A value outside the declared modes is an error in the log and changes nothing.
    static void SetMode(World& world, MobileControllerMode mode);
};

}  // namespace Engine
