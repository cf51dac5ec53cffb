/*
 * Reads single pixels from an RGBA8 image held in memory and encodes the whole image as a PNG
 * through libpng, both relying on one tightly packed buffer of width * height * 4 bytes.
 */
#include "platform/render/Image.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace Engine {

void Image::Pixel(int x, int y, uint8_t out[4]) const {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        std::memset(out, 0, 4);
        return;
    }
    // The cast makes the index arithmetic run in size_t. In an image 10 wide, pixel (3, 2) starts
    // at byte (2 * 10 + 3) * 4 = 92.
    std::memcpy(out, &rgba[(static_cast<size_t>(y) * width + x) * 4], 4);
}

bool Image::WritePng(const std::string& path, std::string& error) const {
    // Tested before the file is opened, so a bad image leaves an existing file untouched. The size
    // match also keeps each row pointer passed to libpng inside the buffer.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
        error = "cannot write \"" + path + "\": the image is empty";
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot write \"" + path + "\": " + std::strerror(errno);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        error = "cannot write \"" + path + "\": out of memory";
        return false;
    }
    // libpng reports failures by a long jump back here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        error = "cannot write \"" + path + "\": the PNG encoder failed";
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(&rgba[static_cast<size_t>(y) * width * 4]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes what stdio still buffers, so a full disk may show up only here.
    if (std::fclose(file) != 0) {
        error = "cannot write \"" + path + "\": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace Engine
