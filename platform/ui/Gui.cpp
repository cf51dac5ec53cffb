#include "platform/ui/Gui.h"

#include "platform/ui/UiSystem.h"

namespace Engine {
namespace GuiPass {
// The UI system whose GUI pass is running; set only between its Render and Present hooks.
UiSystem* current = nullptr;
}  // namespace GuiPass

namespace Gui {

void Label(const PixelRect& rect, std::string_view text, const TextStyle& style) {
    if (GuiPass::current) GuiPass::current->DrawLabel(rect, text, style);
}

void Box(const PixelRect& rect, const Color& color) {
    if (GuiPass::current) GuiPass::current->DrawBox(rect, color);
}

int ScreenWidth() {
    return GuiPass::current ? static_cast<int>(GuiPass::current->ScreenSize().x) : 0;
}

int ScreenHeight() {
    return GuiPass::current ? static_cast<int>(GuiPass::current->ScreenSize().y) : 0;
}

bool InPass() {
    return GuiPass::current != nullptr;
}

bool Shown() {
    return GuiPass::current && GuiPass::current->Drawing();
}

}  // namespace Gui
}  // namespace Engine
