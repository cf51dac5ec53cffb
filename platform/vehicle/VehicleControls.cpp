/*
 * Shows the layout object that matches the current controller mode and hides the other three.
 * Enabling the component always applies the mode, while the per-frame call stops early unless the
 * mode differs from the last one applied. A layout switched by other code therefore stays as it is
 * until the mode changes or the component is enabled again.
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
    if (!force && applied_ && mode == shown_) return;
    shown_ = mode;
    applied_ = true;
    const auto show = [](const Ref<Object>& layout, bool on) {
        // An unset layout is skipped, and SetActive is called only on a real change.
        if (Object* o = layout.Get(); o && o->ActiveSelf() != on) o->SetActive(on);
    };
    show(touchLayout, mode == MobileControllerMode::TouchScreen);
    show(gyroLayout, mode == MobileControllerMode::Gyro);
    show(steeringWheelLayout, mode == MobileControllerMode::SteeringWheel);
    show(joystickLayout, mode == MobileControllerMode::Joystick);
}

}  // namespace Engine
