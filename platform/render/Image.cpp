#include "platform/render/Image.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <string>

#include "platform/core/RegularFile.h"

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

namespace {
// libpng's output goes to memory, so the file itself is written in one safe replace.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), length);
}
void NoFlush(png_structp) {}

enum class Encoded { Done, NoMemory, Failed };

// libpng reports failures by a long jump back into this function, which therefore holds
// nothing that needs destroying (a long jump skips destructors, and the browser build's
// exception handling cannot share a function with setjmp).
Encoded EncodeRgba(const Image& image, std::string* out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        return Encoded::NoMemory;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return Encoded::Failed;
    }
    png_set_write_fn(png, out, AppendBytes, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y)
        png_write_row(png,
                      const_cast<png_bytep>(&image.rgba[static_cast<size_t>(y) * image.width * 4]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return Encoded::Done;
}
}  // namespace

bool Image::WritePng(const std::string& path, std::string& error) const {
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
        error = "cannot write \"" + path + "\": the image is empty";
        return false;
    }
    std::string encoded;
    switch (EncodeRgba(*this, &encoded)) {
        case Encoded::Done:
            break;
        case Encoded::NoMemory:
            error = "cannot write \"" + path + "\": out of memory";
            return false;
        case Encoded::Failed:
            error = "cannot write \"" + path + "\": the PNG encoder failed";
            return false;
    }
    // A link planted at the path or beside it is never written through; a pipe, a device or a
    // folder there is refused and left as it is.
    std::string why;
    if (!RegularFile::Write(path, encoded, why)) {
        error = "cannot write \"" + path + "\": " + why;
        return false;
    }
    return true;
}

}  // namespace Engine
