// An RGBA8 image in memory (rows top to bottom) and writing it as a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes, first row at the top

    /// The pixel at (x, y) from the top-left corner, as r, g, b, a bytes (zeros outside).
    void Pixel(int x, int y, uint8_t out[4]) const;
    /// Writes the image as a PNG. On failure returns false and sets `error`.
    bool WritePng(const std::string& path, std::string& error) const;
};

}  // namespace Engine
