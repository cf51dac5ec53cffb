// The immediate-mode GUI: calls a component makes from its OnGui hook, which the engine runs
// once per frame after the scene is drawn. Coordinates are screen pixels from the top-left.
// Outside the GUI pass (or without a UI system) the calls draw nothing.
#pragma once

#include <string_view>

#include "platform/render/Overlay2D.h"
#include "platform/ui/TextStyle.h"

namespace Engine::Gui {

/// Draws text in a rectangle with a style (UTF-8; lines break at '\n').
void Label(const PixelRect& rect, std::string_view text, const TextStyle& style = {});
/// Draws a plain coloured rectangle.
void Box(const PixelRect& rect, const Color& color);
/// Width and height of the screen in pixels.
int ScreenWidth();
int ScreenHeight();
/// True while the GUI pass runs.
bool InPass();
/// True while the GUI pass draws into a screen that shows. Without one (a run without a
/// window) the drawing calls do nothing, and a hook may skip the work it does to place them.
bool Shown();

}  // namespace Engine::Gui
