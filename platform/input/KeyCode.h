// The key code set of the input service: letters, digits, the few named keys the game binds,
// the arrow keys and the three mouse buttons. Gamepad buttons are mapped onto these codes.
#pragma once

#include "platform/core/Reflection.h"

namespace Engine {

/// A key or button the input service reports as held, went down or went up.
SW_ENUM(KeyCode, None, A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
        Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9, Space, Tab,
        LeftShift, Escape, Return, UpArrow, DownArrow, LeftArrow, RightArrow, Mouse0, Mouse1,
        Mouse2, Count)

/// Number of key codes, for tables indexed by KeyCode.
inline constexpr int kKeyCodeCount = static_cast<int>(KeyCode::Count);

}  // namespace Engine
