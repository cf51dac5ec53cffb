// Whether the pointer cursor is captured by the game window.
#pragma once

#include "platform/core/Reflection.h"

namespace Engine {

/// None: the cursor is free and the mouse acts as a finger on the user interface. Locked: the
/// cursor is hidden, the window uses relative mouse mode and mouse motion feeds the look axes.
SW_ENUM(CursorLockMode, None, Locked)

}  // namespace Engine
