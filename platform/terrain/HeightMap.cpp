/*
 * Reads a PNG into a grid of floats from 0 to 1 and answers height lookups on it. Load does the
 * file work and builds the map, so a map exists only after every check has passed. Sample blends
 * four neighbouring pixels fetched through At, whose clamping spares Sample any border handling.
 */
#include "platform/terrain/HeightMap.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Engine {

HeightMap::HeightMap(int width, int height, std::vector<float> values)
    : width_(width), height_(height), values_(std::move(values)) {}

std::shared_ptr<HeightMap> HeightMap::Load(const std::string& file, std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) {
        error = "cannot read height map \"" + file + "\": " + image.message;
        return nullptr;
    }
    // Grey samples exactly as stored (16-bit files keep their precision through the
    // linear format only with gamma conversion, so 8 bits are read).
    image.format = PNG_FORMAT_GRAY;
    // Two pixels a side give Sample a span to interpolate over, and the upper limit caps the
    // buffers at 8192 x 8192 samples. This refusal falls between libpng's begin and finish calls,
    // so the image must be freed here.
    if (image.width < 2 || image.height < 2 || image.width > 8192 || image.height > 8192) {
        error = "height map \"" + file + "\" is " + std::to_string(image.width) + " x " +
                std::to_string(image.height) + " pixels (need 2 to 8192 along each side)";
        png_image_free(&image);
        return nullptr;
    }
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        error = "cannot read height map \"" + file + "\": " + image.message;
        png_image_free(&image);
        return nullptr;
    }
    std::vector<float> values(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) values[i] = static_cast<float>(pixels[i]) / 255.0f;
    return std::make_shared<HeightMap>(static_cast<int>(image.width),
                                       static_cast<int>(image.height), std::move(values));
}

float HeightMap::At(int x, int y) const {
    // Clamping repeats the border pixels outward: At(-3, 0) reads column 0.
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    return values_[static_cast<size_t>(y) * width_ + x];
}

float HeightMap::Sample(float u, float v) const {
    const float x = std::clamp(u, 0.0f, 1.0f) * static_cast<float>(width_ - 1);
    const float y = std::clamp(v, 0.0f, 1.0f) * static_cast<float>(height_ - 1);
    // With 5 columns, u = 0.375 gives x = 1.5, so x0 = 1 and fx = 0.5, halfway between columns 1
    // and 2. At u = 1, x0 + 1 is past the edge and At clamps it.
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    const float a = At(x0, y0) + (At(x0 + 1, y0) - At(x0, y0)) * fx;
    const float b = At(x0, y0 + 1) + (At(x0 + 1, y0 + 1) - At(x0, y0 + 1)) * fx;
    return a + (b - a) * fy;
}

}  // namespace Engine
