/*
 * Turns a control number into the vehicle package's mode and shows the marker that goes with it.
 * Choose saves the number first, while ApplyStored uses the saved number or derives one from the
 * package's current mode without saving it. Both end in Apply, the one place that maps numbers to
 * modes.
 */
#include "shell/ControlModes.h"

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/store/Store.h"
#include "platform/vehicle/VehicleSettings.h"

using namespace Engine;

void ControlModes::Choose(World& world, int control, const Markers& markers) {
    if (Store* store = world.GetSubsystem<Store>()) store->SetInt("Control", control);
    Apply(world, control, markers);
}

void ControlModes::ApplyStored(World& world, const Markers& markers) {
    const Store* store = world.GetSubsystem<Store>();
    // HasKey tells a stored 0, which is the touch screen, from no choice at all.
    if (store && store->HasKey("Control")) {
        Apply(world, store->GetInt("Control"), markers);
        return;
    }
    // Nothing chosen yet: the vehicle package's own mode, which it took in from the store of
    // an earlier version if that held one, and the touch screen otherwise.
    switch (VehicleSettings::Mode(world)) {
        case MobileControllerMode::SteeringWheel:
            Apply(world, 2, markers);
            break;
        case MobileControllerMode::Gyro:
            Apply(world, 1, markers);
            break;
        // Joystick lands here too: no control number stands for it, so the touch screen replaces
        // it.
        default:
            Apply(world, 0, markers);
            break;
    }
}

void ControlModes::Apply(World& world, int control, const Markers& markers) {
    MobileControllerMode mode;
    switch (control) {
        case 2:
            mode = MobileControllerMode::SteeringWheel;
            break;
        case 1:
            mode = MobileControllerMode::Gyro;
            break;
        case 0:
            mode = MobileControllerMode::TouchScreen;
            break;
        default:
            return;
    }
    VehicleSettings::SetMode(world, mode);
    Engine::SetActive(markers.steering, control == 2);
    Engine::SetActive(markers.gyro, control == 1);
    Engine::SetActive(markers.touch, control == 0);
}
