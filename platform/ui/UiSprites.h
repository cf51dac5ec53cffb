// The game's procedurally drawn interface pictures: rounded panels and buttons (nine-sliced),
// the lock overlay, the joystick base and knob, arrows, the icons of the arm buttons and those
// of the items a character carries. The tool `ui-sprites` writes them as PNGs under assets/ui;
// the same code draws them here so that tests can check the files are current.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Sprite.h"

namespace Engine::UiSprites {

/// Names of the pictures; each is the file name without ".png" under assets/ui.
const std::vector<std::string>& Names();
/// Draws one picture by name; null for an unknown name.
std::shared_ptr<Sprite> Draw(std::string_view name);

}  // namespace Engine::UiSprites
