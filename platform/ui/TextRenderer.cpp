/*
 * Breaks text into lines, turns them into measured glyphs and draws these as textured quads
 * through the overlay. Draw first asks ShapedFor for the kept shape of a text, which is laid out
 * again when the font's atlas version has changed, then TextureOf for a texture with the same
 * atlas. That order matters, since shaping can add glyphs to the atlas. Sweep advances the frame
 * count that ages kept shapes and drops what belongs to fonts that are gone.
 */
#include "platform/ui/TextRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Fnv1a.h"

namespace Engine {

TextRenderer::TextRenderer(Overlay2D* overlay) : overlay_(overlay) {}

TextRenderer::~TextRenderer() = default;

// Kept shapes can stay: their coordinates refer to the font's atlas, and TextureOf makes a new
// texture at the next draw.
void TextRenderer::ReleaseTextures() {
    if (overlay_)
        for (const Atlas& a : atlases_) overlay_->DestroyTexture(a.texture);
    atlases_.clear();
}

float TextRenderer::Advance(Font& font, std::string_view text, size_t begin, size_t end,
                            int pixelSize) {
    float width = 0;
    int prev = -1;
    for (size_t pos = begin; pos < end;) {
        const Font::Glyph& g = font.GlyphFor(NextCodepoint(text, pos), pixelSize);
        if (prev >= 0) width += font.GlyphKerning(prev, g.index, pixelSize);
        width += g.advance;
        prev = g.index;
    }
    return width;
}

// Breaks lines greedily in one pass. Lines are byte ranges into `text`, end excluded, and live in
// `lines_`, so the next call overwrites the result. A `wrapWidth` of 0 breaks only at '\n'; empty
// text still gives one line of width 0.
const std::vector<TextRenderer::Line>& TextRenderer::LayOut(Font& font, std::string_view text,
                                                            int pixelSize, float wrapWidth) {
    lines_.clear();
    size_t lineStart = 0;
    size_t lastSpace = std::string_view::npos;
    float width = 0, widthAtSpace = 0;
    int prev = -1;
    for (size_t pos = 0; pos < text.size();) {
        const size_t at = pos;
        const uint32_t cp = NextCodepoint(text, pos);
        if (cp == '\n') {
            lines_.push_back({lineStart, at, width});
            lineStart = pos;
            width = 0;
            lastSpace = std::string_view::npos;
            prev = -1;
            continue;
        }
        // Stays inside the line's byte range but adds no width; ShapedFor skips it as well.
        if (cp == '\r') continue;
        const Font::Glyph g = font.GlyphFor(cp, pixelSize);  // a copy: Advance may redraw the atlas
        const float advance =
            g.advance + (prev >= 0 ? font.GlyphKerning(prev, g.index, pixelSize) : 0);
        // A space never forces a break, so it may hang over the edge. The first character of a
        // line stays whatever its width, which keeps a box narrower than one glyph from producing
        // empty lines.
        if (wrapWidth > 0 && cp != ' ' && width + advance > wrapWidth && at > lineStart) {
            // With glyphs 10 wide, no kerning and a wrap width of 50, "abc def" overflows at 'e':
            // the line "abc" is stored with width 30, the next starts at byte 4, and its width
            // restarts at 20 for "de".
            if (lastSpace != std::string_view::npos) {
                // Break at the last space; the word in progress moves to the next line.
                lines_.push_back({lineStart, lastSpace, widthAtSpace});
                lineStart = lastSpace + 1;
                width = Advance(font, text, lineStart, pos, pixelSize);
            } else {
                // One word wider than the box: break inside it.
                lines_.push_back({lineStart, at, width});
                lineStart = at;
                width = g.advance;
            }
            lastSpace = std::string_view::npos;
            prev = g.index;
            continue;
        }
        if (cp == ' ') {
            // The width is taken before the space is added, so a break here leaves the space out
            // of the alignment.
            lastSpace = at;
            widthAtSpace = width;
        }
        width += advance;
        prev = g.index;
    }
    lines_.push_back({lineStart, text.size(), width});
    return lines_;
}

Vec2 TextRenderer::Measure(Font& font, std::string_view text, int pixelSize, float wrapWidth) {
    const auto& lines = LayOut(font, text, pixelSize, wrapWidth);
    float w = 0;
    for (const Line& l : lines) w = std::max(w, l.width);
    return {w, font.MetricsFor(pixelSize).lineHeight * static_cast<float>(lines.size())};
}

// A freed font's address can be reused by a new one, so a matching key counts only while the
// stored reference has not expired. The whole atlas is uploaded, and only when its version
// differs.
TextureId TextRenderer::TextureOf(const std::shared_ptr<Font>& font) {
    for (Atlas& a : atlases_)
        if (a.key == font.get() && !a.font.expired()) {
            if (a.version != font->AtlasVersion()) {
                overlay_->UpdateTexture(a.texture, Font::kAtlasSize, Font::kAtlasSize,
                                        font->AtlasPixels());
                a.version = font->AtlasVersion();
            }
            return a.texture;
        }
    Atlas a;
    a.font = font;
    a.key = font.get();
    a.texture = overlay_->CreateTexture(Font::kAtlasSize, Font::kAtlasSize, font->AtlasPixels());
    a.version = font->AtlasVersion();
    atlases_.push_back(a);
    return a.texture;
}

namespace {
// Frames a kept text may go undrawn before it is forgotten (also how often that is checked).
constexpr uint64_t kForgetAfter = 64;
}  // namespace

void TextRenderer::Sweep() {
    std::erase_if(atlases_, [&](const Atlas& a) {
        if (!a.font.expired()) return false;
        if (overlay_) overlay_->DestroyTexture(a.texture);
        return true;
    });
    // Age is checked on every 64th call only: a text last used at frame 64 survives the check at
    // 128 (64 + 64 is not below 128) and goes at 192.
    if (++frame_ % kForgetAfter == 0)
        std::erase_if(shaped_, [&](const auto& entry) {
            return entry.second.font.expired() || entry.second.lastUse + kForgetAfter < frame_;
        });
}

const TextRenderer::Shaped& TextRenderer::ShapedFor(const std::shared_ptr<Font>& font,
                                                    std::string_view text, int pixelSize,
                                                    float wrapWidth) {
    Fnv1a h;
    h.Text(text);
    h.Value(pixelSize);
    h.Value(wrapWidth);
    h.Value(font.get());
    const uint64_t hash = h.Result();
    Shaped* found = nullptr;
    for (auto [it, end] = shaped_.equal_range(hash); it != end; ++it) {
        Shaped& s = it->second;
        // The hash only narrows the search; comparing every input keeps two texts with the same
        // hash apart.
        if (s.key == font.get() && !s.font.expired() && s.pixelSize == pixelSize &&
            s.wrapWidth == wrapWidth && s.text == text) {
            found = &s;
            break;
        }
    }
    // An unchanged version means no glyph has been drawn or moved since shaping, so the kept atlas
    // coordinates still hold. Otherwise the entry is refilled in place.
    if (found && found->version == font->AtlasVersion()) {
        found->lastUse = frame_;
        return *found;
    }
    if (!found) {
        found = &shaped_.emplace(hash, Shaped{})->second;
        found->font = font;
        found->key = font.get();
        found->pixelSize = pixelSize;
        found->wrapWidth = wrapWidth;
        found->text = std::string(text);
    }
    // Laying out rasterises every glyph first, so the atlas places are final afterwards.
    found->lines = LayOut(*font, text, pixelSize, wrapWidth);
    found->glyphs.clear();
    found->firstGlyph.clear();
    const float inv = 1.0f / Font::kAtlasSize;
    for (const Line& line : found->lines) {
        // Lines "ab" and "c" give 0, 2 and, from the closing entry after the loop, 3; line i
        // therefore owns the glyphs from entry i up to entry i + 1.
        found->firstGlyph.push_back(static_cast<uint32_t>(found->glyphs.size()));
        int prev = -1;
        for (size_t pos = line.begin; pos < line.end;) {
            const uint32_t cp = NextCodepoint(text, pos);
            if (cp == '\r') continue;
            const Font::Glyph& g = font->GlyphFor(cp, pixelSize);
            const float kerning = prev >= 0 ? font->GlyphKerning(prev, g.index, pixelSize) : 0;
            found->glyphs.push_back(
                {kerning, g.advance, g.offsetX, g.offsetY, static_cast<float>(g.w),
                 static_cast<float>(g.h),
                 Vec4(g.x * inv, g.y * inv, (g.x + g.w) * inv, (g.y + g.h) * inv)});
            prev = g.index;
        }
    }
    found->firstGlyph.push_back(static_cast<uint32_t>(found->glyphs.size()));
    // Read after the layout, which may itself have raised the version.
    found->version = font->AtlasVersion();
    found->lastUse = frame_;
    return *found;
}

int TextRenderer::Draw(const std::shared_ptr<Font>& font, const PixelRect& rect,
                       std::string_view text, int pixelSize, TextAlignment alignment,
                       const Color& color, bool wrap) {
    if (!font || !overlay_ || text.empty() || pixelSize <= 0 || color.a <= 0) return 0;
    // Laying out rasterises every glyph first, so the atlas is uploaded once, complete.
    const Shaped& shaped = ShapedFor(font, text, pixelSize, wrap ? rect.w : 0);
    const std::vector<Line>& lines = shaped.lines;
    const TextureId texture = TextureOf(font);
    const Font::Metrics m = font->MetricsFor(pixelSize);
    // Relies on the enum's order, three columns to a row: BottomCenter is 7, so column 1 and row
    // 2.
    const int a = static_cast<int>(alignment);
    const int column = a % 3, row = a / 3;
    const float total = m.lineHeight * static_cast<float>(lines.size());
    float top = rect.y;
    // Text taller than the box spills out evenly: 40 pixels of lines in a box 20 high start 10
    // above it.
    if (row == 1) top = rect.y + (rect.h - total) * 0.5f;
    if (row == 2) top = rect.y + rect.h - total;
    int quads = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line line = lines[i];
        float pen = rect.x;
        if (column == 1) pen = rect.x + (rect.w - line.width) * 0.5f;
        if (column == 2) pen = rect.x + rect.w - line.width;
        // Whole pixels keep the glyphs sharp.
        pen = std::round(pen);
        const float baseline = std::round(top + m.lineHeight * static_cast<float>(i) + m.ascent);
        for (uint32_t k = shaped.firstGlyph[i]; k < shaped.firstGlyph[i + 1]; ++k) {
            const ShapedGlyph& g = shaped.glyphs[k];
            pen += g.kerning;
            if (g.w > 0 && g.h > 0) {
                // Only the quad is rounded; `pen` keeps its fraction, so rounding errors do not
                // add up along the line.
                const PixelRect q{std::round(pen + g.offsetX), baseline + g.offsetY, g.w, g.h};
                overlay_->DrawQuad(q, color, texture, g.uv);
                ++quads;
            }
            pen += g.advance;
        }
    }
    return quads;
}

}  // namespace Engine
