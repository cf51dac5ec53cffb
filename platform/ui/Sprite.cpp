/*
 * Turns a picture file and its optional border file into one Sprite in memory. The picture is
 * decoded first because the border is checked against its width and height. A failure at any step
 * returns null with `error` set, so a half-filled sprite never reaches the caller.
 */
#include "platform/ui/Sprite.h"

#include <stb_image.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/core/RegularFile.h"

namespace Engine {

std::shared_ptr<Sprite> Sprite::Load(const std::string& file, std::string& error) {
    // Pictures and their side files are read whole, and only from regular files of a bounded
    // size: a pipe or a device at the path is refused before anything is read.
    constexpr size_t kMaxPictureBytes = 32u << 20;
    std::string bytes, why;
    if (!RegularFile::Read(file, kMaxPictureBytes, bytes, why)) {
        error = "cannot open the picture \"" + file + "\": " + why;
        return nullptr;
    }
    int w = 0, h = 0, channels = 0;
    // The final 4 asks for RGBA whatever the file holds; `channels` reports the file's own count
    // and must not be used to size the copy below.
    unsigned char* pixels =
        stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                              static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!pixels) {
        error = "\"" + file + "\" is not a readable picture: " + stbi_failure_reason();
        return nullptr;
    }
    auto sprite = std::make_shared<Sprite>();
    sprite->width = w;
    sprite->height = h;
    sprite->rgba.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
    stbi_image_free(pixels);

    const std::string sidecar = file + ".json";
    // Without a border file the sprite is complete here and keeps its zero border. Once that file
    // exists, a fault in it fails the whole load.
    if (!std::filesystem::exists(sidecar)) return sprite;
    std::string sideText;
    if (!RegularFile::Read(sidecar, RegularFile::kMaxContentBytes, sideText, why)) {
        error = "\"" + sidecar + "\" " + why;
        return nullptr;
    }
    // With exceptions turned off, bad JSON comes back as a discarded value.
    nlohmann::json j = nlohmann::json::parse(sideText, nullptr, false);
    if (j.is_discarded()) {
        error = "\"" + sidecar + "\" is not valid JSON";
        return nullptr;
    }
    if (j.contains("border")) {
        const auto& b = j["border"];
        if (!b.is_array() || b.size() != 4 ||
            !std::all_of(b.begin(), b.end(), [](const auto& v) { return v.is_number(); })) {
            error =
                "\"" + sidecar + "\": \"border\" must be four numbers (left, top, right, bottom)";
            return nullptr;
        }
        const Vec4 border(b[0].get<float>(), b[1].get<float>(), b[2].get<float>(),
                          b[3].get<float>());
        // Opposite borders may meet but not overlap: in a picture 32 wide, left 16 and right 16
        // pass, 17 and 16 are refused.
        if (border.x < 0 || border.y < 0 || border.z < 0 || border.w < 0 ||
            border.x + border.z > w || border.y + border.w > h) {
            error = "\"" + sidecar + "\": \"border\" does not fit the " + std::to_string(w) + "x" +
                    std::to_string(h) + " picture";
            return nullptr;
        }
        sprite->border = border;
    }
    return sprite;
}

}  // namespace Engine
