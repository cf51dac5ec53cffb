// Text on an element: UTF-8, lines broken at '\n' and, with wrapping on, at spaces to fit the
// width; aligned in the element's rectangle.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextAlignment.h"

namespace Engine {

class UiText final : public Behaviour {
    SW_COMPONENT(UiText, Behaviour)
public:
    std::string text;
    /// The font; empty uses the UI system's default font.
    Asset<Font> font;
    /// Em size in canvas units.
    int fontSize = 36;
    TextAlignment alignment = TextAlignment::TopLeft;
    Color color{0, 0, 0, 1};
    bool wrap = false;
    bool takesPointers = false;

    void SetText(std::string value) { text = std::move(value); }
};

}  // namespace Engine
