// Fonts, UTF-8, line breaking, text on elements and the immediate-mode label pass.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/ui/Font.h"
#include "platform/ui/Gui.h"
#include "platform/ui/TextRenderer.h"
#include "platform/ui/UiText.h"
#include "tests/platform/ui/UiFixture.h"

using namespace Engine;

namespace {

// The tests that draw or measure text need this font installed; without it their ASSERT_TRUE(font)
// stops them with the loader's error.
const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TEST(Utf8Test, DecodesCodePointsAndReplacesMalformedBytes) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<uint32_t> expected;
    };
    // Each malformed byte is replaced on its own, so the three bytes of the surrogate give three
    // U+FFFD and decoding picks up again at the next byte. A good sequence joins its payload bits:
    // C3 A9 is (0x03 << 6) | 0x29 = 0xE9.
    const Case cases[] = {
        {"ascii", "Ab", {'A', 'b'}},
        {"two bytes", "\xC3\xA9", {0xE9}},
        {"three bytes", "\xE2\x82\xAC", {0x20AC}},
        {"four bytes", "\xF0\x9F\x9A\x9C", {0x1F69C}},
        {"stray continuation",
         "\x80"
         "a",
         {0xFFFD, 'a'}},
        {"overlong slash", "\xC0\xAF", {0xFFFD, 0xFFFD}},
        {"truncated at the end", "a\xE2\x82", {'a', 0xFFFD, 0xFFFD}},
        {"surrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint32_t> got;
        // NextCodepoint moves pos past what it decoded. It has to advance on malformed bytes too,
        // or this loop would not end.
        for (size_t pos = 0; pos < c.text.size();) got.push_back(NextCodepoint(c.text, pos));
        EXPECT_EQ(got, c.expected);
    }
}

TEST(FontTest, MissingOrBrokenFontFilesAreClearErrors) {
    std::string error;
    EXPECT_EQ(Font::Load("/no/such/font.ttf", error), nullptr);
    EXPECT_NE(error.find("/no/such/font.ttf"), std::string::npos);
    Testing::TempDir dir;
    const std::string bad = dir.Path() + "/bad.ttf";
    { std::ofstream(bad) << "this is not a font at all"; }
    EXPECT_EQ(Font::Load(bad, error), nullptr);
    EXPECT_NE(error.find("not a TrueType font"), std::string::npos);

    // A real font cut short: its table directory points past the end.
    std::ifstream real("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    // The first 400 bytes keep the real signature, so this file gets past the check that turned
    // bad.ttf away and fails at a later one, with a different message.
    std::string head(400, '\0');
    real.read(head.data(), static_cast<std::streamsize>(head.size()));
    // A read of fewer than 400 bytes sets the fail bit, so a font that is not installed stops the
    // test here.
    ASSERT_TRUE(real);
    const std::string cut = dir.Path() + "/cut.ttf";
    { std::ofstream(cut, std::ios::binary) << head; }
    EXPECT_EQ(Font::Load(cut, error), nullptr);
    EXPECT_NE(error.find("is not a usable font"), std::string::npos) << error;
    // A named pipe in the font's place is refused at once, never waited on.
    const std::string pipe = dir.Path() + "/pipe.ttf";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(Font::Load(pipe, error), nullptr);
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

// A text is laid out once and drawn from what was kept: every draw matches what a renderer
// that never saw the text draws, whatever changed in between (text, size, wrap width).
TEST(FontTest, KeptLayoutsDrawLikeFreshOnesAndGoWhenTheTextIsNoLongerDrawn) {
    std::string error;
    const std::shared_ptr<Font> font = Font::Load(kFont, error);
    ASSERT_TRUE(font) << error;
    Testing::RecordingOverlay kept, fresh;
    // This renderer lives through all the cases and may reuse layouts; the one it is compared with
    // is made anew for each draw and has nothing to reuse.
    TextRenderer renderer(&kept);
    struct Case {
        const char* text;
        int size;
        float width;
    };
    // Seven draws with five different combinations of text, size and width: the second repeats the
    // first, and the sixth comes back to it after others were drawn.
    const Case cases[] = {{"Load 12 t", 30, 400},   {"Load 12 t", 30, 400}, {"Load 13 t", 30, 400},
                          {"Load 13 t", 24, 400},   {"Load 13 t", 24, 60},  {"Load 12 t", 30, 400},
                          {"Load\r\n13 t", 30, 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.size));
        kept.quads.clear();
        fresh.quads.clear();
        const PixelRect rect{10.3f, 20.0f, c.width, 100.0f};
        renderer.Draw(font, rect, c.text, c.size, TextAlignment::MiddleCenter, {1, 1, 1, 1}, true);
        TextRenderer(&fresh).Draw(font, rect, c.text, c.size, TextAlignment::MiddleCenter,
                                  {1, 1, 1, 1}, true);
        // An ASSERT, because the loop below indexes both lists by the length of the first.
        ASSERT_EQ(kept.quads.size(), fresh.quads.size());
        for (size_t i = 0; i < kept.quads.size(); ++i) {
            EXPECT_EQ(kept.quads[i].rect.x, fresh.quads[i].rect.x);
            EXPECT_EQ(kept.quads[i].rect.y, fresh.quads[i].rect.y);
            EXPECT_EQ(kept.quads[i].rect.w, fresh.quads[i].rect.w);
            EXPECT_EQ(kept.quads[i].uv, fresh.quads[i].uv);
        }
    }
    // One entry for each different combination above; the two repeated draws added none.
    EXPECT_EQ(renderer.CachedTexts(), 5u);
    // Nothing is drawn between these sweeps, so each kept layout grows older until it is dropped,
    // at some point within the 200.
    for (int frame = 0; frame < 200; ++frame) renderer.Sweep();
    EXPECT_EQ(renderer.CachedTexts(), 0u);
}

TEST(FontTest, LinesBreakAtNewlinesAndWrapAtSpaces) {
    std::string error;
    auto font = Font::Load(kFont, error);
    ASSERT_TRUE(font) << error;
    // Measuring and laying out work without an overlay; nothing is drawn in this test.
    TextRenderer text(nullptr);
    const float word = text.Measure(*font, "wheel", 20).x;
    // The empty line between the two newlines counts, which makes four. A wrap width of 0 means no
    // wrapping.
    EXPECT_EQ(text.LayOut(*font, "one\ntwo\n\nfour", 20, 0).size(), 4u);
    // Room for two words per line, not three.
    const auto& lines = text.LayOut(*font, "wheel wheel wheel wheel", 20, word * 2.5f);
    ASSERT_EQ(lines.size(), 2u);
    // Offsets into the text, with the end exclusive: "wheel wheel" is 5 + 1 + 5 = 11 characters,
    // so the first line is 0 to 11. The space at 11 belongs to neither line and the second starts
    // at 12.
    EXPECT_EQ(lines[0].begin, 0u);
    EXPECT_EQ(lines[0].end, 11u);
    EXPECT_EQ(lines[1].begin, 12u);
    // A word wider than the box breaks inside it rather than overflowing forever.
    EXPECT_GT(text.LayOut(*font, "excavatorexcavator", 20, word).size(), 2u);
    // Glyphs are rasterised once per size.
    const size_t glyphs = font->GlyphCount();
    // The letters of "wheel" were already rasterised at size 20 above, so laying the word out
    // again must leave the count alone.
    text.LayOut(*font, "wheel", 20, 0);
    EXPECT_EQ(font->GlyphCount(), glyphs);
}

// Draws one label in each of three alignments in its OnGui hook.
class ThreeLabels : public Behaviour {
    SW_COMPONENT(ThreeLabels, Behaviour)
public:
    void OnGui() override {
        // Each label has a colour of its own, by which Extent later finds its quads among those of
        // the whole frame.
        Gui::Label({0, 0, 600, 100}, "Left", {20, TextAlignment::TopLeft, {1, 0, 0, 1}});
        Gui::Label({0, 100, 600, 100}, "Centre", {20, TextAlignment::MiddleCenter, {0, 1, 0, 1}});
        Gui::Label({0, 200, 600, 100}, "Right", {20, TextAlignment::BottomRight, {0, 0, 1, 1}});
        screen = {Gui::ScreenWidth(), Gui::ScreenHeight()};
    }
    glm::ivec2 screen{0, 0};
};
SW_REFLECT(ThreeLabels) {}

class GuiTest : public Testing::UiTest {
protected:
    // The horizontal and vertical extent of the quads drawn in a colour.
    PixelRect Extent(const Color& c) {
        // The bounds start inside out so that the first matching quad sets all four. If no quad
        // has the colour, the width comes out at about -2e9, which the position checks in the
        // label test reject.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const auto& q : overlay.quads)
            if (q.color == c) {
                x0 = std::min(x0, q.rect.x);
                y0 = std::min(y0, q.rect.y);
                x1 = std::max(x1, q.rect.x + q.rect.w);
                y1 = std::max(y1, q.rect.y + q.rect.h);
            }
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

TEST_F(GuiTest, LabelsAreAlignedInTheirRectangles) {
    auto* labels = Make("Hud")->AddComponent<ThreeLabels>();
    Frame();
    EXPECT_EQ(labels->screen, glm::ivec2(1920, 1080));
    const PixelRect left = Extent({1, 0, 0, 1});
    const PixelRect centre = Extent({0, 1, 0, 1});
    const PixelRect right = Extent({0, 0, 1, 1});
    // The tolerances leave room for the gap between a glyph's ink and the edge of its line box.
    EXPECT_NEAR(left.x, 0, 3);
    EXPECT_LT(left.y, 6);
    // The label's rectangle runs from 0 to 600 across and 100 to 200 down, so its middle is at
    // 300, 150.
    EXPECT_NEAR(centre.x + centre.w * 0.5f, 300, 3);
    EXPECT_NEAR(centre.y + centre.h * 0.5f, 150, 4);
    EXPECT_NEAR(right.x + right.w, 600, 3);
    EXPECT_GT(right.y + right.h, 290);
    EXPECT_LE(right.y + right.h, 300);
    // Outside the pass nothing is drawn.
    overlay.quads.clear();
    Gui::Label({0, 0, 100, 100}, "late");
    EXPECT_TRUE(overlay.quads.empty());
    EXPECT_FALSE(Gui::InPass());
}

TEST_F(GuiTest, TextElementsScaleWithTheCanvasAndUploadTheAtlasOnlyWhenItChanges) {
    Object* o = Make("Health", canvas);
    o->AddComponent<UiRect>()->Set({0, 0}, {0, 0}, {0, 0}, {100, 100}, {400, 100});
    auto* t = o->AddComponent<UiText>();
    t->text = "100";
    t->fontSize = 40;
    t->color = {1, 1, 0, 1};
    Frame();
    const PixelRect full = Extent({1, 1, 0, 1});
    // One quad for each character of "100", all from a single atlas texture.
    ASSERT_EQ(overlay.quads.size(), 3u);
    ASSERT_EQ(overlay.textures.size(), 1u);
    // The count after the first frame is the baseline: a second frame with the same text must not
    // upload again.
    const int uploads = overlay.textures.begin()->second.updates;
    Frame();
    EXPECT_EQ(overlay.textures.begin()->second.updates, uploads);
    // Half of 1920x1080, so the canvas scale becomes 0.5: the left edge moves from 100 to 50 and
    // the text is drawn at half its size, which needs glyphs the atlas does not hold yet.
    overlay.screen = {960, 540};
    Frame();
    const PixelRect half = Extent({1, 1, 0, 1});
    EXPECT_NEAR(half.w, full.w * 0.5f, 3);
    EXPECT_NEAR(half.x, 50, 3);
    EXPECT_GT(overlay.textures.begin()->second.updates, uploads);  // new glyph size
}

TEST(GuiFontTest, AMissingDefaultFontIsReportedAndTextDrawsNothing) {
    Testing::CheckedLog log;
    Testing::RecordingOverlay overlay;
    UiSettings settings;
    settings.fontPath = "/no/such/DejaVuSans.ttf";
    // Built by hand without a world or input service. The font is looked for in the constructor,
    // so the error is in the log before anything is drawn.
    UiSystem ui(nullptr, &overlay, settings);
    EXPECT_TRUE(log.ContainsError("/no/such/DejaVuSans.ttf"));
    // Drawing with no font must be harmless: no quad and no crash.
    ui.DrawLabel({0, 0, 100, 100}, "text", {});
    EXPECT_TRUE(overlay.quads.empty());
}

}  // namespace
