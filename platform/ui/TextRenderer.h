// Lays out and draws text with a Font through the overlay: keeps one atlas texture per font,
// uploaded when the font's atlas changes, and reuses its line buffers from frame to frame.
// A text it draws is laid out once: the lines and glyphs are kept until the text, the font,
// its size or the wrap width change (or the font's atlas does), and a text not drawn for a
// while is forgotten.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/render/Overlay2D.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextAlignment.h"

namespace Engine {

class TextRenderer {
public:
    /// One line of laid-out text: a byte range of the string and its width in pixels.
    struct Line {
        size_t begin = 0, end = 0;
        float width = 0;
    };

    /// Draws into `overlay` (null: measure only). Its textures stay with the overlay unless
    /// released.
    explicit TextRenderer(Overlay2D* overlay);
    ~TextRenderer();
    /// Frees the atlas textures it made in the overlay.
    void ReleaseTextures();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    /// Breaks text into lines at '\n' and, with `wrapWidth` > 0, at spaces to fit that width.
    const std::vector<Line>& LayOut(Font& font, std::string_view text, int pixelSize,
                                    float wrapWidth);
    /// Draws text aligned in a rectangle; returns the number of glyph quads drawn.
    int Draw(const std::shared_ptr<Font>& font, const PixelRect& rect, std::string_view text,
             int pixelSize, TextAlignment alignment, const Color& color, bool wrap);
    /// Width and height of text in pixels.
    Vec2 Measure(Font& font, std::string_view text, int pixelSize, float wrapWidth = 0);
    /// Frees the textures of fonts nobody holds any more; once a frame.
    void Sweep();
    /// Texts laid out and kept for drawing.
    size_t CachedTexts() const { return shaped_.size(); }

private:
    struct Atlas {
        std::weak_ptr<Font> font;
        const Font* key = nullptr;
        TextureId texture;
        uint32_t version = 0;
    };
    // One glyph of a kept text: what drawing needs without asking the font.
    struct ShapedGlyph {
        float kerning, advance, offsetX, offsetY, w, h;
        Vec4 uv;
    };
    struct Shaped {
        std::weak_ptr<Font> font;
        const Font* key = nullptr;
        uint32_t version = 0;  // the font's atlas when laid out
        int pixelSize = 0;
        float wrapWidth = 0;
        std::string text;
        std::vector<Line> lines;
        std::vector<uint32_t> firstGlyph;  // per line, into glyphs
        std::vector<ShapedGlyph> glyphs;
        uint64_t lastUse = 0;
    };
    // The kept layout of a text, made now if there is none or it is out of date.
    const Shaped& ShapedFor(const std::shared_ptr<Font>& font, std::string_view text, int pixelSize,
                            float wrapWidth);
    TextureId TextureOf(const std::shared_ptr<Font>& font);
    float Advance(Font& font, std::string_view text, size_t begin, size_t end, int pixelSize);

    Overlay2D* overlay_;
    std::vector<Atlas> atlases_;
    std::vector<Line> lines_;
    std::unordered_multimap<uint64_t, Shaped> shaped_;  // by a hash of text, font and size
    uint64_t frame_ = 0;                                // Sweep calls, for forgetting texts
};

}  // namespace Engine
