// Layout for every screen shape: the shorter-side scale, the safe area, elements kept to some
// screen shapes, and rows that wrap and shrink to fit.
#include <gtest/gtest.h>

#include "platform/ui/UiFlowLayout.h"
#include "tests/platform/ui/UiFixture.h"

using namespace Engine;

namespace {

class LayoutTest : public Testing::UiTest {
protected:
    void ExpectRect(const Object* o, const PixelRect& want) {
        const PixelRect& r = o->GetComponent<UiRect>()->ScreenRect();
        EXPECT_NEAR(r.x, want.x, 0.01f);
        EXPECT_NEAR(r.y, want.y, 0.01f);
        EXPECT_NEAR(r.w, want.w, 0.01f);
        EXPECT_NEAR(r.h, want.h, 0.01f);
    }
};

TEST_F(LayoutTest, ShorterSideScaleKeepsControlsOneSizeAcrossShapesAndTurns) {
    UiCanvas* c = canvas->GetComponent<UiCanvas>();
    c->shorterSide = true;
    const struct {
        Vec2 screen;
        float scale;
    } cases[] = {
        {{1920, 1080}, 1.0f}, {{1024, 768}, 768 / 1080.0f}, {{2340, 1080}, 1.0f},
        {{2520, 1080}, 1.0f}, {{720, 1280}, 720 / 1080.0f}, {{1080, 1920}, 1.0f},
        {{3840, 2160}, 2.0f},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.screen.x << "x" << k.screen.y);
        EXPECT_FLOAT_EQ(c->ScaleFor(k.screen), k.scale);
    }
    // A button in the bottom-right corner keeps its margin and size against the shorter side.
    Object* b = Make("Corner", canvas);
    b->AddComponent<UiRect>()->Set({1, 1}, {1, 1}, {1, 1}, {-40, -40}, {150, 150});
    overlay.screen = {1024, 768};
    Frame();
    const float s = 768 / 1080.0f;
    ExpectRect(b, {1024 - 190 * s, 768 - 190 * s, 150 * s, 150 * s});
}

TEST_F(LayoutTest, SafeAreaElementsKeepOutOfTheCoveredEdges) {
    // A notch of 90 px on the left, a bar of 40 px at the bottom.
    ui->SetSafeInsets({90, 0, 0, 40});
    Object* inside = Make("Inside", canvas);
    inside->AddComponent<UiRect>()->Set({0, 1}, {0, 1}, {0, 1}, {20, -20}, {100, 100});
    inside->GetComponent<UiRect>()->safeArea = true;
    Object* plain = Make("Plain", canvas);
    plain->AddComponent<UiRect>()->Set({0, 1}, {0, 1}, {0, 1}, {20, -20}, {100, 100});
    Object* band = Make("Band", canvas);  // stretched: the whole safe width
    band->AddComponent<UiRect>()->Set({0, 0}, {1, 0}, {0, 0}, {0, 0}, {0, 50});
    band->GetComponent<UiRect>()->safeArea = true;
    Frame();
    EXPECT_FLOAT_EQ(ui->SafeRect().x, 90);
    EXPECT_FLOAT_EQ(ui->SafeRect().h, 1040);
    ExpectRect(inside, {110, 1080 - 40 - 120, 100, 100});
    ExpectRect(plain, {20, 1080 - 120, 100, 100});
    ExpectRect(band, {90, 0, 1830, 50});
}

TEST_F(LayoutTest, ElementsKeptToScreenShapesAreNeitherDrawnNorTouched) {
    // A prompt for tall screens over a button: on a wide screen only the button is there.
    Object* button = Button("Play", nullptr, {100, 100});
    Object* prompt = Element("TurnPrompt", nullptr, {0, 0}, {1920, 1920});
    prompt->GetComponent<UiRect>()->maxAspect = 1.0f;
    Object* label = Element("Text", prompt, {0, 0}, {10, 10});
    const struct {
        Vec2 screen;
        bool prompted;
    } cases[] = {{{1920, 1080}, false}, {{1080, 1080}, true}, {{720, 1280}, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.screen.x << "x" << k.screen.y);
        overlay.screen = k.screen;
        Frame();
        bool promptLaidOut = false, labelLaidOut = false;
        for (const UiSystem::Element& e : ui->LaidOut()) {
            promptLaidOut = promptLaidOut || e.object == prompt;
            labelLaidOut = labelLaidOut || e.object == label;
        }
        EXPECT_EQ(promptLaidOut, k.prompted);
        EXPECT_EQ(labelLaidOut, k.prompted);
        EXPECT_EQ(ui->TargetAt({120, 120}) == button, !k.prompted);
        EXPECT_TRUE(prompt->ActiveSelf());
    }
}

TEST_F(LayoutTest, RowsWrapCentredAndShrinkWhenTheyDoNotFit) {
    Object* row = Make("Row", canvas);
    row->AddComponent<UiRect>()->Set({0, 0}, {0, 0}, {0, 0}, {0, 0}, {1000, 600});
    auto* flow = row->AddComponent<UiFlowLayout>();
    flow->spacing = {20, 20};
    std::vector<Object*> items;
    for (int i = 0; i < 5; ++i) items.push_back(Element("Item", row, {0, 0}, {300, 200}));
    Object* lock = Element("Lock", items[0], {10, 10}, {50, 50});  // inside a placed child
    Frame();
    // 300 + 20 + 300 + 20 + 300 = 940 fits a row of 1000: rows of 3 and 2, 420 high in 600.
    ExpectRect(items[0], {30, 90, 300, 200});
    ExpectRect(items[2], {670, 90, 300, 200});
    ExpectRect(items[3], {190, 310, 300, 200});
    ExpectRect(items[4], {510, 310, 300, 200});
    ExpectRect(lock, {40, 100, 50, 50});
    // A hidden child takes no room: 4 children, two rows of 3 and 1; an offset nudges a child
    // from its place without moving the others.
    items[1]->SetActive(false);
    items[2]->GetComponent<UiRect>()->offset = {-15, 5};
    Frame();
    ExpectRect(items[2], {350 - 15, 90 + 5, 300, 200});
    ExpectRect(items[4], {350, 310, 300, 200});
    items[1]->SetActive(true);
    items[2]->GetComponent<UiRect>()->offset = {0, 0};
    // Too little height for two rows: the children shrink until they fit, never below the floor.
    row->GetComponent<UiRect>()->size = {1000, 300};
    Frame();
    const PixelRect first = items[0]->GetComponent<UiRect>()->ScreenRect();
    const PixelRect last = items[4]->GetComponent<UiRect>()->ScreenRect();
    EXPECT_LT(first.w, 300);
    EXPECT_GE(first.y, 0);
    EXPECT_LE(last.y + last.h, 300.01f);
    EXPECT_NEAR(items[0]->GetComponent<UiRect>()->ScreenScale().x, first.w / 300, 1e-4);
    flow->minScale = 0.9f;
    Frame();
    EXPECT_NEAR(items[0]->GetComponent<UiRect>()->ScreenRect().w, 270, 0.01f);
}

}  // namespace

TEST_F(LayoutTest, OccupiedCountsDrawnControlsAndPanelsOnly) {
    // A button, a panel that takes pointers, a picture that does not, and an invisible drag
    // area over the whole screen (looking around): only the first two take room.
    Button("Gas", nullptr, {100, 100}, {200, 200});
    Element("Panel", nullptr, {1000, 100}, {300, 300});
    Element("Picture", nullptr, {100, 700}, {300, 300})->GetComponent<UiImage>()->takesPointers =
        false;
    Element("LookArea", nullptr, {0, 0}, {1920, 1080})->GetComponent<UiImage>()->color = {1, 1, 1,
                                                                                          0};
    Frame();
    const struct {
        PixelRect box;
        bool occupied;
    } cases[] = {
        {{250, 250, 100, 100}, true},    // over the button's corner
        {{350, 350, 100, 100}, false},   // just past it
        {{1100, 200, 50, 50}, true},     // inside the panel
        {{150, 750, 100, 100}, false},   // over the picture
        {{1500, 800, 100, 100}, false},  // open ground: only the drag area
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.box.x << "," << k.box.y);
        EXPECT_EQ(ui->Occupied(k.box), k.occupied);
    }
}
