// The look of the game's hints on screen: a line of text on a dark strip across the middle,
// sized by the shorter side of the screen so that it reads alike on every phone. Only from an
// OnGui hook.
#pragma once

#include <string_view>

#include "platform/math/Math.h"

namespace HintText {

/// Draws `text` centred on a strip whose middle lies `heightShare` of the screen's height
/// down from its top.
void Draw(std::string_view text, float heightShare, const Engine::Color& color);

}  // namespace HintText
