// The look of an immediate-mode label: font size, alignment and colour.
#pragma once

#include "platform/math/Math.h"
#include "platform/ui/TextAlignment.h"

namespace Engine {

struct TextStyle {
    /// Font size in screen pixels (the em height).
    int fontSize = 14;
    TextAlignment alignment = TextAlignment::TopLeft;
    Color color{0, 0, 0, 1};
    /// Breaks lines at spaces to fit the rectangle's width.
    bool wordWrap = false;
};

}  // namespace Engine
