// Buttons of a game controller, in the layout of the common two-stick pad. The triggers count
// as buttons once pulled past the service's trigger threshold.
#pragma once

#include "platform/core/Reflection.h"

namespace Engine {

/// A button of a game controller.
SW_ENUM(GamepadButton, South, East, West, North, Back, Guide, Start, LeftStick, RightStick,
        LeftShoulder, RightShoulder, DpadUp, DpadDown, DpadLeft, DpadRight, LeftTrigger,
        RightTrigger, Count)

/// An analogue input of a game controller; sticks read -1..1 with +y downward, triggers 0..1.
SW_ENUM(GamepadAxis, LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count)

inline constexpr int kGamepadButtonCount = static_cast<int>(GamepadButton::Count);
inline constexpr int kGamepadAxisCount = static_cast<int>(GamepadAxis::Count);

}  // namespace Engine
