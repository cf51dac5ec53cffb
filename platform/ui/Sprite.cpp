/*
 * Loads a picture and its optional border file into one Sprite. Load decodes the pixels first,
 * then looks for the sidecar; without one it returns the sprite with zero borders. A sidecar that
 * exists but is malformed fails the whole load, so a bad border never passes as a plain stretch.
 */
#include "platform/ui/Sprite.h"

#include <stb_image.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace Engine {

std::shared_ptr<Sprite> Sprite::Load(const std::string& file, std::string& error) {
    int w = 0, h = 0, channels = 0;
    // The last argument forces four channels per pixel whatever the picture holds, which is why
    // the copy below multiplies by 4 and ignores `channels`.
    unsigned char* pixels = stbi_load(file.c_str(), &w, &h, &channels, 4);
    if (!pixels) {
        error = std::filesystem::exists(file)
                    ? "\"" + file + "\" is not a readable picture: " + stbi_failure_reason()
                    : "cannot open the picture \"" + file + "\"";
        return nullptr;
    }
    auto sprite = std::make_shared<Sprite>();
    sprite->width = w;
    sprite->height = h;
    // The cast comes first so that the whole product is computed in size_t rather than int.
    sprite->rgba.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
    stbi_image_free(pixels);

    const std::string sidecar = file + ".json";
    if (!std::filesystem::exists(sidecar)) return sprite;
    std::ifstream in(sidecar);
    // With exceptions off, a syntax error yields a discarded value, tested next.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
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
        // Opposite borders may meet but not overlap: in a 32 pixel wide picture, left 20 and right
        // 12 pass, left 20 and right 13 fail.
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
