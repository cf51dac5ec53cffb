// Every screen of the game laid out at the shapes phones and tablets have: each scene and each
// panel and phase in turn, at 4:3, 16:9, 19.5:9 and 21:9 (and a notched 19.5:9, and a desktop
// window a little narrower than 4:3), and tall screens, which ask to turn the phone. A screen
// fails when two widgets that are both in view overlap (a banner counts as a widget drawn over
// everything), a widget leaves the screen or its safe area, a text does not fit its box, or a
// touch control is smaller than a thumb: 110 canvas units on each side, a 1080-unit shorter
// side being some 68 mm on a phone held sideways, so about 7 mm.
#include <cmath>
#include <sstream>

#include "ads/Ads.h"
#include "bots/ButtonTaps.h"
#include "platform/ads/BannerView.h"
#include "platform/ads/MobileAds.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextRenderer.h"
#include "platform/ui/TouchPad.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiText.h"
#include "platform/vehicle/VehicleSettings.h"
#include "tests/shell/ShellFixture.h"

using namespace Engine;

namespace {

constexpr float kThumb = 110.0f;  // canvas units at a 1080-unit shorter side

struct Shape {
    const char* name;
    Vec2 pixels;
    Vec4 insets{0, 0, 0, 0};
};

const Shape kLandscape[] = {
    {"4:3 tablet", {2048, 1536}},
    {"4:3", {1024, 768}},
    {"9:7 window", {900, 700}},
    {"16:9", {1280, 720}},
    {"16:9 full HD", {1920, 1080}},
    {"19.5:9", {2340, 1080}},
    {"19.5:9 notched", {2340, 1080}, {96, 0, 48, 42}},
    {"21:9", {2520, 1080}},
};
const Shape kPortrait[] = {{"9:16", {720, 1280}}, {"9:19.5", {1080, 2340}}};

struct Widget {
    std::string path;
    PixelRect rect;
    const Object* object = nullptr;  // null: a banner
    bool control = false;
};

std::string PathOf(const Object& o) {
    std::string path = o.Name();
    for (const Transform* t = o.GetTransform().Parent(); t; t = t->Parent())
        path = t->GetObject().Name() + "/" + path;
    return path;
}

bool Below(const Object& o, const Object& ancestor) {
    for (const Transform* t = &o.GetTransform(); t; t = t->Parent())
        if (&t->GetObject() == &ancestor) return true;
    return false;
}

bool Overlap(const PixelRect& a, const PixelRect& b) {
    constexpr float e = 0.5f;  // touching edges do not overlap
    return a.x + e < b.x + b.w && b.x + e < a.x + a.w && a.y + e < b.y + b.h && b.y + e < a.y + a.h;
}

bool Inside(const PixelRect& inner, const PixelRect& outer) {
    constexpr float e = 0.5f;
    return inner.x >= outer.x - e && inner.y >= outer.y - e &&
           inner.x + inner.w <= outer.x + outer.w + e && inner.y + inner.h <= outer.y + outer.h + e;
}

std::string Describe(const PixelRect& r) {
    std::ostringstream s;
    s << "(" << r.x << ", " << r.y << ", " << r.w << " x " << r.h << ")";
    return s.str();
}

class ScreenLayoutTest : public Testing::ShellTest {
protected:
    void SetUp() override {
        Start();
        Run(1.5);  // the ads have loaded
    }

    void SetShape(const Shape& shape) {
        UiSystem* ui = UiSystem::Find(*world);
        // Headless nothing is drawn: without the renderer's overlay the interface takes the
        // screen size it is given.
        ui->SetOverlay(nullptr);
        ui->SetScreenSize(shape.pixels);
        ui->SetSafeInsets(shape.insets);
        world->Step(1.0f / 60.0f);  // the ads SDK reads the new size at the frame's start
    }

    // What is in view: every element drawn after the last full-screen cover (a dim backdrop,
    // a loading panel, the prompt to turn the phone), then the banners over them.
    std::vector<Widget> InView(const Vec2& screen) {
        UiSystem* ui = UiSystem::Find(*world);
        const auto& laid = ui->LaidOut();
        size_t first = 0;
        for (size_t i = 0; i < laid.size(); ++i) {
            const auto& e = laid[i];
            if (e.rect && e.image && e.image->IsActiveAndEnabled() && e.image->color.a > 0 &&
                e.image->takesPointers && Inside({0, 0, screen.x, screen.y}, e.rect->ScreenRect()))
                first = i + 1;
        }
        std::vector<Widget> out;
        for (size_t i = first; i < laid.size(); ++i) {
            const auto& e = laid[i];
            if (!e.rect) continue;
            const bool image = e.image && e.image->IsActiveAndEnabled() && e.image->color.a > 0;
            const bool words = e.text && e.text->IsActiveAndEnabled() && !e.text->text.empty();
            // Drag areas lie under the controls on purpose and show nothing.
            const bool pad = e.object->GetComponent<TouchPad>() != nullptr;
            const bool control = e.handler && !pad;
            if (!image && !words && !control) continue;
            out.push_back({PathOf(*e.object), e.rect->ScreenRect(), e.object, control});
        }
        for (const BannerView* b : MobileAds::Find(*world)->VisibleBanners())
            out.push_back({"banner " + b->AdUnitId() + " " + std::to_string(b->Size().width) + "x" +
                               std::to_string(b->Size().height),
                           b->ScreenRect(), nullptr, false});
        return out;
    }

    // Lays the current state out at every shape and reports what is wrong with it.
    void Check(const std::string& state, bool portrait = false) {
        TextRenderer measure(nullptr);
        UiSystem* ui = UiSystem::Find(*world);
        for (const Shape& shape : kLandscape) CheckShape(state, shape, *ui, measure);
        if (portrait)
            for (const Shape& shape : kPortrait) CheckPrompt(state, shape);
        SetShape(kLandscape[4]);  // the next taps as on a full HD screen
    }

    void CheckShape(const std::string& state, const Shape& shape, UiSystem& ui,
                    TextRenderer& measure) {
        SCOPED_TRACE(state + " at " + shape.name);
        SetShape(shape);
        const Vec2 screen = shape.pixels;
        const PixelRect safe = ui.SafeRect();
        const float unit = std::min(screen.x, screen.y) / 1080.0f;
        const std::vector<Widget> widgets = InView(screen);
        ASSERT_FALSE(widgets.empty());
        for (size_t i = 0; i < widgets.size(); ++i) {
            const Widget& a = widgets[i];
            const bool banner = !a.object;
            EXPECT_TRUE(Inside(a.rect, banner ? PixelRect{0, 0, screen.x, screen.y} : safe))
                << a.path << " " << Describe(a.rect) << " leaves the screen or its safe area";
            if (a.control) {
                EXPECT_TRUE(a.rect.w >= kThumb * unit - 0.5f && a.rect.h >= kThumb * unit - 0.5f)
                    << a.path << " " << Describe(a.rect) << " is smaller than a thumb";
            }
            if (!banner) {
                if (const UiText* t = a.object->GetComponent<UiText>();
                    t && t->IsActiveAndEnabled() && !t->text.empty()) {
                    const int px = static_cast<int>(std::lround(
                        t->fontSize * a.object->GetComponent<UiRect>()->ScreenScale().y));
                    const Vec2 size =
                        measure.Measure(*ui.DefaultFont(), t->text, px, t->wrap ? a.rect.w : 0);
                    EXPECT_TRUE(size.x <= a.rect.w + 1 && size.y <= a.rect.h + 1)
                        << a.path << " \"" << t->text << "\" needs " << size.x << " x " << size.y
                        << " in " << Describe(a.rect);
                }
            }
            for (size_t j = i + 1; j < widgets.size(); ++j) {
                const Widget& b = widgets[j];
                if (a.object && b.object &&
                    (Below(*a.object, *b.object) || Below(*b.object, *a.object)))
                    continue;  // a widget and its own parts
                EXPECT_FALSE(Overlap(a.rect, b.rect))
                    << a.path << " " << Describe(a.rect) << " and " << b.path << " "
                    << Describe(b.rect) << " overlap";
            }
        }
    }

    // On a tall screen a prompt covers everything and takes every pointer.
    void CheckPrompt(const std::string& state, const Shape& shape) {
        SCOPED_TRACE(state + " at " + shape.name);
        SetShape(shape);
        UiSystem* ui = UiSystem::Find(*world);
        Object* prompt = nullptr;
        for (const auto& e : ui->LaidOut())
            if (e.object->Name() == "TurnPhone") prompt = e.object;
        ASSERT_NE(prompt, nullptr) << "no prompt to turn the phone";
        const Vec2 s = shape.pixels;
        for (const Vec2 p : {Vec2{s.x * 0.1f, s.y * 0.9f}, Vec2{s.x * 0.9f, s.y * 0.2f},
                             Vec2{s.x * 0.5f, s.y * 0.5f}})
            EXPECT_EQ(ui->TargetAt(p), nullptr) << "something takes a pointer over the prompt";
        const std::vector<Widget> widgets = InView(s);
        for (const Widget& w : widgets)
            if (w.object) {
                EXPECT_TRUE(Below(*w.object, *prompt)) << w.path << " shows over it";
            }
    }

    // The first object of a name, switched on or off.
    Object* Find(const std::string& name) {
        for (const auto& o : world->Objects())
            if (!o->Dormant() && !o->DestroyPending() && o->Name() == name) return o.get();
        ADD_FAILURE() << "no object " << name;
        return nullptr;
    }
    void Show(const std::string& name, bool on) {
        if (Object* o = Find(name)) o->SetActive(on);
    }
    void EachMode(const std::string& state) {
        for (const MobileControllerMode mode :
             {MobileControllerMode::TouchScreen, MobileControllerMode::Gyro,
              MobileControllerMode::SteeringWheel, MobileControllerMode::Joystick}) {
            VehicleSettings::SetMode(*world, mode);
            world->Step(1.0f / 60.0f);
            Check(state + " in mode " +
                  std::string(EnumInfoOf<MobileControllerMode>().Name(static_cast<int>(mode))));
        }
    }
};

TEST_F(ScreenLayoutTest, MainMenuAndItsPanels) {
    Check("menu", true);
    Tap("SettingButton");
    Check("settings");
    Tap("SettingBackButton");
    Tap("ExitButton");
    Check("quit dialog");
    Tap("NoButton");
    Tap("PlayButton");
    Run(1.0);
    Check("loading");
    Run(3.2);
    Check("mode selection", true);
    Tap("ConstructionButton");
    Check("coming soon");
    Tap("ComingSoonBackButton");  // back through the advertisement loading panel
    Run(1.0);
    Check("advertisement loading");
}

TEST_F(ScreenLayoutTest, LevelListWrapsItsRowAndKeepsBackInView) {
    world->LoadScene("LevelSelection");
    Run(0.2);
    Check("level list", true);
    Tap("LevelButton1");
    Run(1.0);
    Check("loading");
}

TEST_F(ScreenLayoutTest, GamePlayInEveryPhaseAndPanel) {
    world->LoadScene("GamePlay");
    Run(0.5);
    Check("walking", true);
    // The HUD's weapon panel and crosshair, shown while a weapon is drawn and aimed.
    Show("WeaponInfo", true);
    Find("CenterCross")->GetComponent<UiImage>()->SetEnabled(true);
    Check("walking with a weapon aimed");
    Show("WeaponInfo", false);
    Find("CenterCross")->GetComponent<UiImage>()->SetEnabled(false);
    Show("TouchControlPanel", false);
    Show("VehicleControls", true);
    EachMode("truck");
    Show("VehicleControls", false);
    Show("ArmCanvas", true);
    EachMode("excavator");
    Show("ControlsHelp", true);
    Check("excavator with the controls help");
    Show("ControlsHelp", false);
    Show("TransitionPanel", true);
    Check("changing machines");
    // The shade covers the HUD too: nothing is tapped while the machines change.
    EXPECT_EQ(ButtonTaps::Tappable(*world, "PauseButton"), nullptr);
    Show("TransitionPanel", false);
    Tap("SettingButton");
    Check("settings", true);
    Tap("SettingBackButton");
    Tap("PauseButton");
    Run(0.5);
    Check("advertisement panel");
    Run(2.6);
    CloseAd();
    Check("pause", true);
    Tap("ResumeButton");
    RevealMarkerAtPlayer();
    Run(5.1);
    CloseAd();
    Check("completion", true);
}

}  // namespace
