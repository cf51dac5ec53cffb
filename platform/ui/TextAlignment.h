// Where text sits in its rectangle: three rows times three columns.
#pragma once

#include "platform/core/Reflection.h"

namespace Engine {

/// Vertical then horizontal placement of text in its rectangle.
SW_ENUM(TextAlignment, TopLeft, TopCenter, TopRight, MiddleLeft, MiddleCenter, MiddleRight,
        BottomLeft, BottomCenter, BottomRight)

}  // namespace Engine
