/*
 * Reads and writes the mode as an integer in the world's store, or in a process-wide variable that
 * all worlds without a store share.
 */
#include "platform/vehicle/VehicleSettings.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/store/Store.h"

namespace Engine {

namespace {

// The mode of worlds without a store.
MobileControllerMode g_unstoredMode = MobileControllerMode::TouchScreen;

// Joystick is the upper bound, so a mode declared after it would be refused until this line
// changes.
bool Declared(int value) {
    return value >= 0 && value <= static_cast<int>(MobileControllerMode::Joystick);
}

}  // namespace

MobileControllerMode VehicleSettings::Mode(World& world) {
    const Store* store = world.GetSubsystem<Store>();
    if (!store) return g_unstoredMode;
    const int value = store->GetInt(kModeKey, 0);
    return Declared(value) ? static_cast<MobileControllerMode>(value)
                           : MobileControllerMode::TouchScreen;
}

void VehicleSettings::SetMode(World& world, MobileControllerMode mode) {
    const int value = static_cast<int>(mode);
    if (!Declared(value)) {
        Log::Error("[VehicleSettings] Unknown mobile controller mode ", value);
        return;
    }
    if (Store* store = world.GetSubsystem<Store>()) {
        // A missing key also reads as 0, so HasKey is what lets the mode numbered 0 be written the
        // first time. A value already stored is not written again.
        if (store->GetInt(kModeKey, 0) != value || !store->HasKey(kModeKey))
            store->SetInt(kModeKey, value);
    } else {
        g_unstoredMode = mode;
    }
}

}  // namespace Engine
