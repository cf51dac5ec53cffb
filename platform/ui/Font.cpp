#include "platform/ui/Font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <unordered_map>

#include "platform/core/Log.h"
#include "platform/core/RegularFile.h"

namespace Engine {

struct Font::Impl {
    // The font file's bytes. `info` points into this buffer, so it must not be resized or freed
    // while the font is in use.
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    // Keyed by pixel size in the upper 32 bits and code point in the lower.
    std::unordered_map<uint64_t, Glyph> glyphs;
    // Shelf packing of the atlas: glyphs fill rows left to right, rows top to bottom.
    int penX = 1, penY = 1, rowHeight = 0;
    std::vector<unsigned char> scratch;
    bool hasKerning = false;
    std::unordered_map<uint32_t, int> kerning;  // font units by glyph pair
};

namespace {

// Font files store numbers with the high byte first: 01 02 reads as 258. The caller must have
// checked that the bytes exist, and `bytes` may be at most 4.
uint32_t BigEndian(const std::vector<unsigned char>& d, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | d[at + static_cast<size_t>(i)];
    return v;
}

// The font reader trusts the table directory, so a cut or damaged file is checked first:
// the directory and every table it lists must lie inside the file.
bool TablesInside(const std::vector<unsigned char>& d, size_t offset) {
    if (offset + 12 > d.size()) return false;
    const size_t tables = BigEndian(d, offset + 4, 2);
    // A 12-byte header is followed by 16 bytes per table, so 10 tables need 172 bytes. Checking
    // this first keeps the record reads below in bounds.
    if (offset + 12 + 16 * tables > d.size()) return false;
    for (size_t i = 0; i < tables; ++i) {
        const size_t record = offset + 12 + 16 * i;
        // Held in 64 bits so that start + length cannot wrap round and pass the check.
        const uint64_t start = BigEndian(d, record + 8, 4);
        const uint64_t length = BigEndian(d, record + 12, 4);
        if (start + length > d.size()) return false;
    }
    return true;
}

}  // namespace

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

std::shared_ptr<Font> Font::Load(const std::string& file, std::string& error) {
    // Fonts are a few megabytes at most; a pipe or a device at the path is refused unread.
    constexpr size_t kMaxFontBytes = 64u << 20;
    std::string bytes, why;
    if (!RegularFile::Read(file, kMaxFontBytes, bytes, why)) {
        error = "cannot read the font file \"" + file + "\": " + why;
        return nullptr;
    }
    std::shared_ptr<Font> font(new Font());
    auto& data = font->impl_->data;
    data.assign(bytes.begin(), bytes.end());
    const int offset = data.size() >= 12 ? stbtt_GetFontOffsetForIndex(data.data(), 0) : -1;
    if (offset >= 0 && !TablesInside(data, static_cast<size_t>(offset))) {
        error = "\"" + file + "\" is not a usable font (its tables run past the end of the file)";
        return nullptr;
    }
    if (offset < 0 || !stbtt_InitFont(&font->impl_->info, data.data(), offset)) {
        error = "\"" + file + "\" is not a TrueType font (header at byte 0 not recognised)";
        return nullptr;
    }
    font->file_ = file;
    font->impl_->hasKerning = font->impl_->info.kern != 0 || font->impl_->info.gpos != 0;
    return font;
}

// The atlas is made with the first glyph drawn into it or the first look at its pixels: a
// font that only measures, or a headless run that draws nothing, never holds its 4 MiB.
void Font::MakeAtlas() const {
    if (!atlas_.empty()) return;
    atlas_.assign(static_cast<size_t>(kAtlasSize) * kAtlasSize * 4, 0);
    for (size_t i = 0; i < atlas_.size(); i += 4) atlas_[i] = atlas_[i + 1] = atlas_[i + 2] = 255;
}

const uint8_t* Font::AtlasPixels() const {
    MakeAtlas();
    return atlas_.data();
}

size_t Font::GlyphCount() const {
    return impl_->glyphs.size();
}

Font::Metrics Font::MetricsFor(int pixelSize) const {
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&impl_->info, &ascent, &descent, &gap);
    const float s = stbtt_ScaleForMappingEmToPixels(&impl_->info, static_cast<float>(pixelSize));
    // Descent is negative below the baseline, so subtracting it adds to the line height. With 2000
    // units per em at 20 pixels, ascent 1900, descent -500 and gap 0 give 19 and 24.
    return {ascent * s, (ascent - descent + gap) * s};
}

// Takes code points and searches the font on each call; GlyphKerning takes glyph indices and
// caches its pairs.
float Font::Kerning(uint32_t left, uint32_t right, int pixelSize) const {
    const float s = stbtt_ScaleForMappingEmToPixels(&impl_->info, static_cast<float>(pixelSize));
    return stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(left),
                                         static_cast<int>(right)) *
           s;
}

float Font::GlyphKerning(int left, int right, int pixelSize) {
    if (!impl_->hasKerning) return 0.0f;
    // Pair lookups in the font's tables are slow (GPOS walks its lookup lists), and kerning in
    // font units does not depend on the size, so each pair is looked up once.
    const uint32_t key =
        (static_cast<uint32_t>(left) << 16) | (static_cast<uint32_t>(right) & 0xFFFF);
    // TrueType glyph indices fit in 16 bits, so a pair packs into one key without clashes: left 3
    // and right 5 give 0x00030005.
    auto& cache = impl_->kerning;
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.emplace(key, stbtt_GetGlyphKernAdvance(&impl_->info, left, right)).first;
    const float s = stbtt_ScaleForMappingEmToPixels(&impl_->info, static_cast<float>(pixelSize));
    return static_cast<float>(it->second) * s;
}

const Font::Glyph& Font::GlyphFor(uint32_t codepoint, int pixelSize) {
    pixelSize = std::max(1, std::min(pixelSize, 512));
    const uint64_t key = (static_cast<uint64_t>(pixelSize) << 32) | codepoint;
    auto& glyphs = impl_->glyphs;
    if (auto it = glyphs.find(key); it != glyphs.end()) return it->second;

    const stbtt_fontinfo& info = impl_->info;
    int index = stbtt_FindGlyphIndex(&info, static_cast<int>(codepoint));
    if (index == 0 && codepoint != 0xFFFD) index = stbtt_FindGlyphIndex(&info, 0xFFFD);
    const float s = stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(pixelSize));
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&info, index, &advance, &bearing);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&info, index, s, s, &x0, &y0, &x1, &y1);
    Glyph g;
    g.w = x1 - x0;
    g.h = y1 - y0;
    g.offsetX = static_cast<float>(x0);
    g.offsetY = static_cast<float>(y0);
    g.advance = advance * s;
    g.index = index;

    if (g.w > 0 && g.h > 0) {
        MakeAtlas();
        if (g.w + 2 > kAtlasSize || g.h + 2 > kAtlasSize) {
            g.w = g.h = 0;  // larger than the atlas: the glyph is skipped
        } else {
            if (impl_->penX + g.w + 1 > kAtlasSize) {
                impl_->penX = 1;
                impl_->penY += impl_->rowHeight + 1;
                impl_->rowHeight = 0;
            }
            if (impl_->penY + g.h + 1 > kAtlasSize) {
                // Full: start the atlas over. Glyphs are drawn again as text asks for them.
                Log::Warning("[Ui] glyph atlas of \"", file_, "\" is full; starting it over");
                glyphs.clear();
                std::memset(impl_->scratch.data(), 0, impl_->scratch.size());
                for (size_t i = 3; i < atlas_.size(); i += 4) atlas_[i] = 0;
                impl_->penX = impl_->penY = 1;
                impl_->rowHeight = 0;
            }
            g.x = impl_->penX;
            g.y = impl_->penY;
            impl_->penX += g.w + 1;
            impl_->rowHeight = std::max(impl_->rowHeight, g.h);
            impl_->scratch.assign(static_cast<size_t>(g.w) * g.h, 0);
            stbtt_MakeGlyphBitmap(&info, impl_->scratch.data(), g.w, g.h, g.w, s, s, index);
            for (int row = 0; row < g.h; ++row)
                for (int col = 0; col < g.w; ++col)
                    atlas_[((static_cast<size_t>(g.y) + row) * kAtlasSize + g.x + col) * 4 + 3] =
                        impl_->scratch[static_cast<size_t>(row) * g.w + col];
            ++atlasVersion_;
        }
    }
    return glyphs.emplace(key, g).first->second;
}

// Decodes one code point at `pos` and moves `pos` past it; `pos` must be inside the text.
// Malformed input yields U+FFFD and advances a single byte, so a loop over the text always ends
// and picks up again at the next good character.
uint32_t NextCodepoint(std::string_view text, size_t& pos) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char c = byte(pos);
    int extra = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
        ++pos;
        return c;
    } else if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        ++pos;
        return 0xFFFD;
    }
    // The sequence is cut off by the end of the text; testing here keeps the reads below in
    // bounds.
    if (pos + extra >= text.size()) {
        ++pos;
        return 0xFFFD;
    }
    for (int i = 1; i <= extra; ++i) {
        const unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return 0xFFFD;
        }
        // Each continuation byte adds six bits: C3 A9 starts with 3 and becomes (3 << 6) | 0x29 =
        // 0xE9.
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past the last code point are malformed.
    static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // C0 80 decodes to 0, below the two-byte minimum of 0x80, so it is refused and its bytes come
    // out as two U+FFFD.
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return 0xFFFD;
    }
    pos += static_cast<size_t>(extra) + 1;
    return cp;
}

}  // namespace Engine
