// The vehicles' on-screen controls: on the root of one user-interface object that the game
// shows while a vehicle is driven. Below it lies one layout per mobile controller mode; each
// frame the layout of the current mode is shown and the others hidden, so a mode change
// takes effect at once. The layouts feed the input service: the touch layout holds arrow keys
// through TouchButtons, the steering wheel sets the "VehicleSteer" axis, the gas and brake
// pedals the "VehicleThrottle" and "VehicleBrake" axes (or the arrow keys).
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/vehicle/MobileControllerMode.h"

namespace Engine {

class Object;

class VehicleControls : public Behaviour {
    SW_COMPONENT(VehicleControls, Behaviour)
public:
    Ref<Object> touchLayout;          // left, right, gas and brake buttons
    Ref<Object> gyroLayout;           // gas and brake buttons; tilt steers
    Ref<Object> steeringWheelLayout;  // the wheel, gas and brake buttons
    Ref<Object> joystickLayout;       // one stick

    /// The mode whose layout shows now.
    MobileControllerMode ShownMode() const { return shown_; }

    void OnEnable() override;
    void OnFrame() override;

private:
    void Apply(bool force);
    MobileControllerMode shown_ = MobileControllerMode::TouchScreen;
    bool applied_ = false;
};

}  // namespace Engine
