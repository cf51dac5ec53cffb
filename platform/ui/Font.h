// A TrueType font and the glyphs rasterised from it so far. Glyphs are drawn on demand, per
// pixel size, into one coverage atlas (white RGBA with the coverage in alpha) that the text
// renderer uploads whenever its version changes. Fonts are assets shared by reference.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Font {
public:
    static constexpr const char* kAssetType = "Font";
    /// Side of the square glyph atlas, in pixels.
    static constexpr int kAtlasSize = 1024;

    /// One rasterised glyph: its place in the atlas and how it sits on the baseline (pixels).
    struct Glyph {
        int x = 0, y = 0, w = 0, h = 0;  // atlas rectangle
        float offsetX = 0, offsetY = 0;  // top-left of the bitmap from the pen on the baseline
        float advance = 0;               // pen movement to the next glyph
        int index = 0;                   // the font's glyph number, for kerning
    };
    /// Vertical measures of a pixel size: ascent above the baseline, line height.
    struct Metrics {
        float ascent = 0;
        float lineHeight = 0;
    };

    /// Reads a TTF file. On failure returns null and sets `error` naming the file and why.
    static std::shared_ptr<Font> Load(const std::string& file, std::string& error);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    /// The file the font was read from.
    const std::string& File() const { return file_; }
    /// The glyph of a code point at an em size in pixels; missing code points give the
    /// font's replacement glyph.
    const Glyph& GlyphFor(uint32_t codepoint, int pixelSize);
    Metrics MetricsFor(int pixelSize) const;
    /// Extra pen movement between two code points, in pixels.
    float Kerning(uint32_t left, uint32_t right, int pixelSize) const;
    /// Extra pen movement between two glyphs (by Glyph::index), in pixels.
    float GlyphKerning(int left, int right, int pixelSize);

    /// The atlas pixels (kAtlasSize squared, RGBA8) and a number that grows when they change.
    const uint8_t* AtlasPixels() const;
    uint32_t AtlasVersion() const { return atlasVersion_; }
    /// Number of glyphs in the atlas.
    size_t GlyphCount() const;

private:
    Font();
    void MakeAtlas() const;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string file_;
    mutable std::vector<uint8_t> atlas_;  // empty until a glyph or a reader needs it
    uint32_t atlasVersion_ = 1;
};

/// Reads the next code point of UTF-8 text at `pos` and moves past it; malformed bytes give
/// U+FFFD and move by one byte.
uint32_t NextCodepoint(std::string_view text, size_t& pos);

}  // namespace Engine
