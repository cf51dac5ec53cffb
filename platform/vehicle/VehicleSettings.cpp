/*
 * Holds one controller mode per world in world-local state that Of fills on the first request,
 * whether that comes from Mode or from SetMode; stored and passed values go through the same range
 * check.
 */
#include "platform/vehicle/VehicleSettings.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/store/Store.h"

namespace Engine {

namespace {

bool Declared(int value) {
    return value >= 0 && value <= static_cast<int>(MobileControllerMode::Joystick);
}

// The mode of one world, with the stored one of earlier versions taken in on first use.
struct ModeOfWorld {
    bool loaded = false;
    MobileControllerMode mode = MobileControllerMode::TouchScreen;
};

ModeOfWorld& Of(World& world) {
    ModeOfWorld& state = world.Local<ModeOfWorld>();
    if (!state.loaded) {
        // Set before the read, so a missing store or an undeclared value also counts as loaded and
        // the default stays.
        state.loaded = true;
        const Store* store = world.GetSubsystem<Store>();
        const int value = store ? store->GetInt(VehicleSettings::kModeKey, 0) : 0;
        if (Declared(value)) state.mode = static_cast<MobileControllerMode>(value);
    }
    return state;
}

}  // namespace

MobileControllerMode VehicleSettings::Mode(World& world) {
    return Of(world).mode;
}

void VehicleSettings::SetMode(World& world, MobileControllerMode mode) {
    const int value = static_cast<int>(mode);
    if (!Declared(value)) {
        Log::Error("[VehicleSettings] Unknown mobile controller mode ", value);
        return;
    }
    // Of marks the state loaded before the assignment, so the stored value cannot replace this
    // mode later.
    Of(world).mode = mode;
}

}  // namespace Engine
