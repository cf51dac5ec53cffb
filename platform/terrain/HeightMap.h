// A grey-scale picture read as heights: one value from 0 (black) to 1 (white) per pixel,
// rows top to bottom. Loaded from PNG files as the asset class "HeightMap".
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Engine {

class HeightMap {
public:
    static constexpr const char* kAssetType = "HeightMap";

    /// Reads a PNG file (any colour type; colour pictures are turned to grey). Null with
    /// `error` naming the file on failure.
    static std::shared_ptr<HeightMap> Load(const std::string& file, std::string& error);
    /// A map made in code: `values` row-major, width × height of them.
    HeightMap(int width, int height, std::vector<float> values);

    int Width() const { return width_; }
    int Height() const { return height_; }
    /// The value at pixel (x, y), clamped to the picture.
    float At(int x, int y) const;
    /// The value at (u, v) from 0 to 1 across the picture (u along rows, v down the rows),
    /// interpolated between pixel centres.
    float Sample(float u, float v) const;

private:
    int width_ = 0, height_ = 0;
    std::vector<float> values_;
};

}  // namespace Engine
