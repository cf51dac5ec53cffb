/*
 * Polls the world's mobile controller mode each frame and switches the four layout objects when it
 * changes, with a forced pass on enable that sets all four whatever was shown before.
 */
#include "platform/vehicle/VehicleControls.h"

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/vehicle/VehicleSettings.h"

namespace Engine {

SW_REFLECT(VehicleControls) {
    type.Field("touchLayout", &VehicleControls::touchLayout);
    type.Field("gyroLayout", &VehicleControls::gyroLayout);
    type.Field("steeringWheelLayout", &VehicleControls::steeringWheelLayout);
    type.Field("joystickLayout", &VehicleControls::joystickLayout);
}

void VehicleControls::OnEnable() {
    Apply(true);
}

void VehicleControls::OnFrame() {
    Apply(false);
}

void VehicleControls::Apply(bool force) {
    const MobileControllerMode mode = VehicleSettings::Mode(GetWorld());
    // applied_ keeps the initial TouchScreen in shown_ from passing for a mode that has already
    // been put on screen.
    if (!force && applied_ && mode == shown_) return;
    shown_ = mode;
    applied_ = true;
    SetActive(touchLayout, mode == MobileControllerMode::TouchScreen);
    SetActive(gyroLayout, mode == MobileControllerMode::Gyro);
    SetActive(steeringWheelLayout, mode == MobileControllerMode::SteeringWheel);
    SetActive(joystickLayout, mode == MobileControllerMode::Joystick);
}

}  // namespace Engine
