// How a phone player steers a vehicle: the on-screen controls shown and where steering is read.
#pragma once

#include "platform/core/Reflection.h"

namespace Engine {

/// TouchScreen: left, right, gas and brake buttons. Gyro: tilting the device steers, with gas
/// and brake buttons. SteeringWheel: an on-screen wheel turned by dragging, with gas and brake
/// buttons. Joystick: one on-screen stick steers and drives.
SW_ENUM(MobileControllerMode, TouchScreen, Gyro, SteeringWheel, Joystick)

}  // namespace Engine
