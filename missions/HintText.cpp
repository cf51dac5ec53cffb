#include "missions/HintText.h"

#include <algorithm>

#include "platform/ui/Gui.h"

using namespace Engine;

namespace HintText {

void Draw(std::string_view text, float heightShare, const Color& color) {
    const float w = static_cast<float>(Gui::ScreenWidth());
    const float h = static_cast<float>(Gui::ScreenHeight());
    const float unit = std::min(w, h);
    TextStyle style;
    style.fontSize = static_cast<int>(unit * 0.045f);
    style.alignment = TextAlignment::MiddleCenter;
    style.color = color;
    style.wordWrap = true;
    // Clear of the columns of buttons along the left and right edges; tall enough for two
    // lines where a narrow screen wraps the text.
    const float stripW = std::min(w - unit * 0.44f, unit * 1.1f), stripH = unit * 0.12f;
    const PixelRect strip{(w - stripW) / 2, h * heightShare - stripH / 2, stripW, stripH};
    Gui::Box(strip, Color(0.05f, 0.06f, 0.08f, 0.72f));
    Gui::Label(strip, text, style);
}

}  // namespace HintText
