// A picture for the user interface: RGBA8 pixels in memory and the border widths that stay
// unscaled when it is stretched (nine-slice). Sprites are assets: PNG files, with the border in
// an optional JSON file beside them ("panel.png.json": {"border": [left, top, right, bottom]}),
// or pictures drawn in code.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Math.h"

namespace Engine {

struct Sprite {
    static constexpr const char* kAssetType = "Sprite";

    int width = 0;
    int height = 0;
    /// width * height * 4 bytes, first row at the top.
    std::vector<uint8_t> rgba;
    /// Unscaled borders in sprite pixels: left, top, right, bottom (zero: plain stretch).
    Vec4 border{0, 0, 0, 0};

    bool Sliced() const { return border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0; }

    /// Reads a PNG (and its border file, if any). On failure returns null and sets `error`
    /// naming the file and the fault.
    static std::shared_ptr<Sprite> Load(const std::string& file, std::string& error);
};

}  // namespace Engine
