// Pointer routing, buttons, layout and the on-screen touch controls.
#include <gtest/gtest.h>

#include "platform/core/Reflection.h"
#include "platform/ui/TouchButton.h"
#include "platform/ui/TouchJoystick.h"
#include "platform/ui/TouchPad.h"
#include "platform/ui/UiText.h"
#include "tests/platform/ui/UiFixture.h"

using namespace Engine;

namespace {

// A game component on a button's object: counts pointer events and enable notices, and has
// operations a click can be bound to.
class Recorder : public Behaviour, public PointerDownHandler, public PointerUpHandler {
    SW_COMPONENT(Recorder, Behaviour)
public:
    // picked starts at -1 so that a click carrying the argument 0 can be told from no click.
    int downs = 0, ups = 0, disables = 0, clicks = 0, picked = -1;
    // Starts as Down, a value the tests do not expect of a pointer-up, so a check for Cancel
    // passes only if OnPointerUp really ran.
    PointerPhase lastUp = PointerPhase::Down;
    void OnPointerDown(const PointerEvent&) override { ++downs; }
    void OnPointerUp(const PointerEvent& e) override {
        ++ups;
        lastUp = e.phase;
    }
    void OnDisable() override { ++disables; }
    // Reached through a button's binding; the button's text argument arrives here as an int, "4"
    // as 4.
    void Pick(int level) {
        picked = level;
        ++clicks;
    }
};
SW_REFLECT(Recorder) {
    // onClick finds the operation by this name; a name that is not registered is reported as an
    // error, as BrokenBindingsAreReportedAndDoNothing shows.
    type.Op("Pick", &Recorder::Pick);
}

class PointerTest : public Testing::UiTest {
protected:
    // Puts a Recorder on the button's own object and binds the click to its Pick, so one component
    // records both the raw pointer events and the clicks. The object must already have a UiButton.
    Recorder* Bound(Object* button, const std::string& arg) {
        auto* r = button->AddComponent<Recorder>();
        auto* b = button->GetComponent<UiButton>();
        b->onClickObject = button;
        b->onClick = "Pick";
        b->onClickArg = arg;
        return r;
    }
};

TEST_F(PointerTest, DownReachesTheButtonsComponentsAndUpClicks) {
    Object* o = Button("Play", nullptr, {100, 100});
    Recorder* r = Bound(o, "4");
    Frame();
    // The button spans 100 to 300 across and 100 to 200 down. The test screen is 1920x1080, where
    // one canvas unit is one pixel, so touch positions and element positions can be compared
    // directly.
    Touch(1, PointerPhase::Down, {150, 150});
    Frame();
    EXPECT_EQ(r->downs, 1);
    EXPECT_EQ(r->ups, 0);
    EXPECT_TRUE(o->GetComponent<UiButton>()->IsPressed());
    EXPECT_EQ(ui->PressedBy(1), o);
    // Lifted 10 pixels from where it went down but still over the button, so it clicks.
    Touch(1, PointerPhase::Up, {160, 150});
    Frame();
    EXPECT_EQ(r->ups, 1);
    EXPECT_EQ(r->clicks, 1);
    EXPECT_EQ(r->picked, 4);
    EXPECT_FALSE(o->GetComponent<UiButton>()->IsPressed());
}

// The block has to end a press that is under way, swallow what arrives while it is set, and leave
// the button usable afterwards.
TEST_F(PointerTest, PointerBlockEndsPressesAndKeepsPointersFromEveryElement) {
    Object* o = Button("Play", nullptr, {100, 100});
    Recorder* r = Bound(o, "1");
    Frame();
    Touch(1, PointerPhase::Down, {150, 150});
    Frame();
    ASSERT_TRUE(o->GetComponent<UiButton>()->IsPressed());
    ui->SetPointerBlock(true);  // something covers the whole interface: the press ends now
    // Checked before the next frame: SetPointerBlock itself delivers the cancelled pointer-up.
    EXPECT_FALSE(o->GetComponent<UiButton>()->IsPressed());
    EXPECT_EQ(r->ups, 1);
    EXPECT_EQ(r->lastUp, PointerPhase::Cancel);
    Frame();
    // Finger 1 lifts after its press has already ended and finger 2 taps while blocked, so the
    // counts stay at one down, one up and no click.
    Touch(1, PointerPhase::Up, {150, 150});
    Touch(2, PointerPhase::Down, {150, 150});
    Touch(2, PointerPhase::Up, {150, 150});
    Frame();
    EXPECT_EQ(r->downs, 1);
    EXPECT_EQ(r->ups, 1);
    EXPECT_EQ(r->clicks, 0);
    EXPECT_FALSE(input->GetPointerButtonDown(0));  // what blocks owns the pointers
    ui->SetPointerBlock(false);
    // A press and lift injected within the same frame still make a whole click.
    Touch(3, PointerPhase::Down, {150, 150});
    Touch(3, PointerPhase::Up, {150, 150});
    Frame();
    EXPECT_EQ(r->clicks, 1);
}

// The target of a binding may be another object than the button: here three buttons share one
// Recorder and differ only in their argument.
TEST_F(PointerTest, SeveralButtonsBindOneOperationWithTheirOwnArgument) {
    Recorder* target = Make("LevelList")->AddComponent<Recorder>();
    for (int i = 0; i < 3; ++i) {
        // The buttons start at x = 100, 400 and 700 and are 200 wide, so the tap at 450 falls on
        // the second, whose argument is "1".
        auto* b = Button("Level" + std::to_string(i), nullptr, {100.0f + 300 * i, 100})
                      ->GetComponent<UiButton>();
        b->onClickObject = &target->GetObject();
        b->onClick = "Pick";
        b->onClickArg = std::to_string(i);
    }
    Frame();
    Touch(1, PointerPhase::Down, {450, 150});
    Touch(1, PointerPhase::Up, {450, 150});
    Frame();
    EXPECT_EQ(target->picked, 1);
    EXPECT_EQ(target->clicks, 1);
}

TEST_F(PointerTest, NonInteractableButtonGetsNeitherEvent) {
    Object* o = Button("Locked", nullptr, {100, 100});
    Recorder* r = Bound(o, "0");
    // Set directly on the field before the first frame; further down SetInteractable changes it on
    // a running button.
    o->GetComponent<UiButton>()->interactable = false;
    Frame();
    Touch(1, PointerPhase::Down, {150, 150});
    Frame();
    Touch(1, PointerPhase::Up, {150, 150});
    Frame();
    EXPECT_EQ(r->downs, 0);
    EXPECT_EQ(r->ups, 0);
    EXPECT_EQ(r->clicks, 0);
    // Opened later, it works.
    o->GetComponent<UiButton>()->SetInteractable(true);
    Touch(1, PointerPhase::Down, {150, 150});
    Touch(1, PointerPhase::Up, {150, 150});
    Frame();
    EXPECT_EQ(r->clicks, 1);
}

// Presses are kept per finger, so ending one must leave the other held.
TEST_F(PointerTest, TwoFingersHoldTwoButtonsAtOnce) {
    Object* a = Button("BaseLeft", nullptr, {100, 700});
    Object* b = Button("Arm2Up", nullptr, {1500, 700});
    Recorder* ra = a->AddComponent<Recorder>();
    Recorder* rb = b->AddComponent<Recorder>();
    Frame();
    Touch(11, PointerPhase::Down, {150, 750});
    Touch(12, PointerPhase::Down, {1550, 750});
    Frame();
    EXPECT_EQ(ra->downs, 1);
    EXPECT_EQ(rb->downs, 1);
    EXPECT_TRUE(a->GetComponent<UiButton>()->IsPressed());
    EXPECT_TRUE(b->GetComponent<UiButton>()->IsPressed());
    // Only finger 11 lifts; the button under finger 12 must neither hear a pointer-up nor lose its
    // pressed state.
    Touch(11, PointerPhase::Up, {150, 750});
    Frame();
    EXPECT_EQ(ra->ups, 1);
    EXPECT_EQ(rb->ups, 0);
    EXPECT_TRUE(b->GetComponent<UiButton>()->IsPressed());
}

TEST_F(PointerTest, HidingThePanelUnderAHeldFingerEndsThePressWithACancelledPointerUp) {
    Object* panel = Make("ControlPanel", canvas);
    // The panel fills the canvas, so the button's offset within the panel is also its place on the
    // screen.
    panel->AddComponent<UiRect>()->Stretch();
    Object* o = Button("BaseLeft", panel, {100, 100});
    Recorder* r = o->AddComponent<Recorder>();
    Frame();
    Touch(1, PointerPhase::Down, {150, 150});
    Frame();
    ASSERT_EQ(r->downs, 1);
    // No frame runs between this and the checks: hiding the parent disables the button's
    // components and cancels the press within the call.
    panel->SetActive(false);
    EXPECT_EQ(r->disables, 1);
    EXPECT_EQ(r->ups, 1);
    EXPECT_EQ(r->lastUp, PointerPhase::Cancel);
    EXPECT_EQ(ui->PressedBy(1), nullptr);
    EXPECT_FALSE(o->GetComponent<UiButton>()->IsPressed());
    // Shown again before the finger lifts: the old press does not come back.
    panel->SetActive(true);
    Frame();
    // The finger has been down all along and lifts right over the button, but its press is gone,
    // so neither a second pointer-up nor a click may follow.
    Touch(1, PointerPhase::Up, {150, 150});
    Frame();
    EXPECT_EQ(r->ups, 1);
    EXPECT_EQ(r->clicks, 0);
    EXPECT_FALSE(o->GetComponent<UiButton>()->IsPressed());
}

// The pointer-up belongs to the element that took the press, wherever the finger is by then; the
// click also needs the finger to be over that element.
TEST_F(PointerTest, PointerUpGoesToThePressedElementButClicksOnlyOverIt) {
    Object* o = Button("Pause", nullptr, {100, 100});
    Recorder* r = Bound(o, "1");
    Frame();
    Touch(1, PointerPhase::Down, {150, 150});
    Frame();
    // The position 900, 900 is well outside the button, which ends at 300, 200.
    Touch(1, PointerPhase::Move, {900, 900});
    Touch(1, PointerPhase::Up, {900, 900});
    Frame();
    EXPECT_EQ(r->ups, 1);
    EXPECT_EQ(r->clicks, 0);
    // A cancelled touch lets go without a click too.
    Touch(2, PointerPhase::Down, {150, 150});
    Touch(2, PointerPhase::Cancel, {150, 150});
    Frame();
    EXPECT_EQ(r->ups, 2);
    EXPECT_EQ(r->clicks, 0);
}

TEST_F(PointerTest, TopmostElementTakesThePointerAndPanelsBlockWhatIsBelow) {
    // Under covers 100 to 300 across and 100 to 200 down, Over 150 to 350 and 120 to 220. The
    // point 160, 130 lies in both and goes to the later sibling; 110, 110 lies in Under alone.
    Object* under = Button("Under", nullptr, {100, 100});
    Object* over = Button("Over", nullptr, {150, 120});
    Element("Sheet", nullptr, {0, 500}, {1920, 580});
    Object* belowSheet = Button("BelowSheet", nullptr, {0, 0});  // drawn before the sheet
    belowSheet->GetComponent<UiRect>()->offset = {100, 600};
    // The canvas's children are Under, Over, Sheet, BelowSheet. Index 2 moves the last one in
    // front of Sheet, so the sheet is drawn over it and covers it for pointers as well.
    belowSheet->GetTransform().SetSiblingIndex(2);
    Recorder* ru = under->AddComponent<Recorder>();
    Recorder* ro = over->AddComponent<Recorder>();
    Recorder* rs = belowSheet->AddComponent<Recorder>();
    Frame();
    EXPECT_EQ(ui->TargetAt({160, 130}), over);
    EXPECT_EQ(ui->TargetAt({110, 110}), under);
    EXPECT_EQ(ui->TargetAt({150, 650}), nullptr);  // the sheet is on top and has no handlers
    EXPECT_EQ(ui->TargetAt({1900, 50}), nullptr);  // nothing there
    Touch(1, PointerPhase::Down, {160, 130});
    Touch(2, PointerPhase::Down, {150, 650});
    Frame();
    // Each touch goes to the topmost element or to nobody. The sheet has no handlers, yet the
    // press on it must not fall through to the button beneath.
    EXPECT_EQ(ro->downs, 1);
    EXPECT_EQ(ru->downs, 0);
    EXPECT_EQ(rs->downs, 0);
}

TEST_F(PointerTest, ButtonsShowTheirStateOnTheirImage) {
    Object* o = Button("Horn", nullptr, {100, 100});
    auto* b = o->GetComponent<UiButton>();
    // A half-transparent white: the state colour is multiplied in, so its red, green and blue show
    // unchanged while its alpha is halved. Replacing the colour instead would lose the 0.5.
    o->GetComponent<UiImage>()->color = {1, 1, 1, 0.5f};
    // Finds the button's quad by its top-left corner. If there is none, the failure is recorded
    // and the default colour returned, as a lambda with a return value cannot use a fatal ASSERT.
    auto drawn = [&] {
        for (const auto& q : overlay.quads)
            if (q.rect.x == 100 && q.rect.y == 100) return q.color;
        ADD_FAILURE() << "button not drawn";
        return Color{};
    };
    Frame();
    EXPECT_EQ(drawn(), (Color{1, 1, 1, 0.5f}));
    Touch(1, PointerPhase::Down, {150, 150});
    Frame();
    const Color p = b->pressedColor;
    EXPECT_EQ(drawn(), (Color{p.r, p.g, p.b, 0.5f * p.a}));
    // The finger is still down on the button here; the disabled colour must replace the pressed
    // one.
    b->SetInteractable(false);
    Frame();
    const Color d = b->disabledColor;
    EXPECT_EQ(drawn(), (Color{d.r, d.g, d.b, 0.5f * d.a}));
    EXPECT_EQ(b->CurrentState(), UiButton::State::Disabled);
}

// Nothing is drawn into an overlay nobody sees, but the layout is made whenever it is read:
// rectangles, hit tests and clicks behave as on a screen, and see changes made since.
TEST_F(PointerTest, AnOverlayThatDoesNotShowGetsNothingDrawnYetPointersWorkAsOnAScreen) {
    overlay.shown = false;
    Object* o = Button("Play", nullptr, {100, 100});
    Recorder* r = Bound(o, "2");
    Frame();
    EXPECT_TRUE(overlay.quads.empty());
    // Nothing was drawn, yet the rectangle is there: reading it brings the layout up to date.
    EXPECT_EQ(o->GetComponent<UiRect>()->ScreenRect().x, 100);
    Touch(1, PointerPhase::Down, {150, 150});
    Touch(1, PointerPhase::Up, {150, 150});
    Frame();
    EXPECT_EQ(r->clicks, 1);
    EXPECT_TRUE(overlay.quads.empty());

    // Moved during a frame's steps: what reads it next sees where it is now.
    o->GetComponent<UiRect>()->offset = {500, 100};
    // No frame has run since the offset changed, so a rectangle kept from the last frame would
    // still say 100.
    EXPECT_EQ(o->GetComponent<UiRect>()->ScreenRect().x, 500);
    EXPECT_EQ(ui->TargetAt({550, 150}), o);
    // The button now spans 500 to 700, and its old place must no longer take a hit.
    EXPECT_EQ(ui->TargetAt({150, 150}), nullptr);
    Frame();
    EXPECT_EQ(ui->TargetAt({550, 150}), o);

    // Showing the overlay again is enough for the next frame to draw; nothing has to be rebuilt.
    overlay.shown = true;
    Frame();
    EXPECT_FALSE(overlay.quads.empty());
}

// Two kinds of mistake: an argument that does not convert to the operation's parameter type, and
// an operation name the target does not have.
TEST_F(PointerTest, BrokenBindingsAreReportedAndDoNothing) {
    Object* o = Button("Odd", nullptr, {100, 100});
    Recorder* r = Bound(o, "four");
    Object* p = Button("Missing", nullptr, {400, 100});
    p->GetComponent<UiButton>()->onClickObject = p;
    p->GetComponent<UiButton>()->onClick = "NoSuchOperation";
    Frame();
    // The unknown name is in the log after one frame, before any touch, so such a binding shows up
    // without anyone clicking the button.
    EXPECT_TRUE(log.ContainsError("NoSuchOperation"));
    Touch(1, PointerPhase::Down, {150, 150});
    Touch(1, PointerPhase::Up, {150, 150});
    Frame();
    // An argument that cannot be converted stops the call altogether; Pick does not run with some
    // default number.
    EXPECT_EQ(r->clicks, 0);
    EXPECT_TRUE(log.ContainsError("\"four\" is not a valid int"));
}

// ---- layout -------------------------------------------------------------------------------

struct LayoutCase {
    const char* what;
    Vec2 screen;
    // Anchors and pivot are fractions, measured from the top left, of the parent and of the
    // element itself. size is added to the span between the anchors: stretched over 1920 with -20
    // gives 1900, and the centred pivot leaves 10 on each side.
    Vec2 anchorMin, anchorMax, pivot, offset, size;
    // The element's own local scale, applied about its pivot: 200 wide at scale 2 is 400 around
    // the middle at 960, so it starts at 760.
    Vec3 scale;
    // In screen pixels, after the canvas scale.
    PixelRect expected;
};

TEST_F(PointerTest, LayoutPlacesElementsByAnchorsPivotOffsetAndSize) {
    // Centred: 960 - 100 = 860 and 540 - 50 = 490. Half-size screen: the scale is 0.5, so x is 480
    // + 50 for the offset - 50 for half the width = 480. Wide screen: the width ratio is 2 and the
    // height ratio 1, and halfway between them is sqrt(2 * 1) = 1.41421, which makes 100 units
    // 141.42 pixels.
    const LayoutCase cases[] = {
        {"centred",
         {1920, 1080},
         {.5f, .5f},
         {.5f, .5f},
         {.5f, .5f},
         {0, 0},
         {200, 100},
         {1, 1, 1},
         {860, 490, 200, 100}},
        {"stretched with margins",
         {1920, 1080},
         {0, 0},
         {1, 1},
         {.5f, .5f},
         {0, 0},
         {-20, -20},
         {1, 1, 1},
         {10, 10, 1900, 1060}},
        {"top-right corner",
         {1920, 1080},
         {1, 0},
         {1, 0},
         {1, 0},
         {-20, 20},
         {100, 50},
         {1, 1, 1},
         {1800, 20, 100, 50}},
        {"scaled about the pivot",
         {1920, 1080},
         {.5f, .5f},
         {.5f, .5f},
         {.5f, .5f},
         {0, 0},
         {200, 100},
         {2, 2, 1},
         {760, 440, 400, 200}},
        {"half-size screen",
         {960, 540},
         {.5f, .5f},
         {.5f, .5f},
         {.5f, .5f},
         {100, 0},
         {200, 100},
         {1, 1, 1},
         {480 - 50 + 50, 270 - 25, 100, 50}},
        {"wide screen, matched halfway",
         {3840, 1080},
         {0, 1},
         {0, 1},
         {0, 1},
         {0, 0},
         {100, 100},
         {1, 1, 1},
         {0, 1080 - 141.421356f, 141.421356f, 141.421356f}},
    };
    Object* o = Make("Element", canvas);
    // One element serves all the cases, so each also checks that the layout follows a changed
    // screen, rectangle and scale with nothing left from the case before.
    auto* r = o->AddComponent<UiRect>();
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        overlay.screen = c.screen;
        r->Set(c.anchorMin, c.anchorMax, c.pivot, c.offset, c.size);
        o->GetTransform().SetLocalScale(c.scale);
        Frame();
        EXPECT_NEAR(r->ScreenRect().x, c.expected.x, 1e-3);
        EXPECT_NEAR(r->ScreenRect().y, c.expected.y, 1e-3);
        EXPECT_NEAR(r->ScreenRect().w, c.expected.w, 1e-3);
        EXPECT_NEAR(r->ScreenRect().h, c.expected.h, 1e-3);
    }
}

TEST_F(PointerTest, NineSlicedSpritesKeepTheirCornersAndTexturesAreShared) {
    auto sprite = std::make_shared<Sprite>();
    sprite->width = sprite->height = 8;
    // Opaque white, 4 bytes for each of the 64 pixels.
    sprite->rgba.assign(8 * 8 * 4, 255);
    sprite->border = {2, 2, 2, 2};
    for (int i = 0; i < 2; ++i)
        Element("Panel" + std::to_string(i), nullptr, {100.0f + 500 * i, 100}, {400, 200})
            ->GetComponent<UiImage>()
            ->sprite = sprite;
    Frame();
    // Two images of nine slices each. The first image's quads come first, row by row, so 0 is its
    // top-left corner and 4 its centre.
    ASSERT_EQ(overlay.quads.size(), 18u);
    EXPECT_EQ(overlay.textures.size(), 1u);  // one texture for both images
    const auto& corner = overlay.quads[0];
    EXPECT_FLOAT_EQ(corner.rect.w, 2);
    // The corner is 2 of the texture's 8 pixels, 2 / 8 = 0.25, and stays 2 pixels on the screen
    // however large the panel is.
    EXPECT_FLOAT_EQ(corner.uv.z, 0.25f);
    const auto& centre = overlay.quads[4];
    // The centre takes what the borders leave: 400 - 2 - 2 = 396 and 200 - 2 - 2 = 196.
    EXPECT_FLOAT_EQ(centre.rect.w, 396);
    EXPECT_FLOAT_EQ(centre.rect.h, 196);
    // Nobody holds the sprite any more: its texture is freed.
    for (auto* img : world->FindObjectsOfType<UiImage>()) img->sprite.reset();
    // The test's own pointer is the last owner; while it was held the texture would have to stay.
    // The frame that follows does the freeing.
    sprite.reset();
    Frame();
    EXPECT_EQ(overlay.textures.size(), 0u);
}

// ---- on-screen controls -------------------------------------------------------------------

TEST_F(PointerTest, APointerDownOnAnElementIsTheElementsUntilItLifts) {
    Object* play = Button("Play", nullptr, {100, 100});
    Element("Panel", nullptr, {600, 100}, {200, 200});  // only blocks pointers
    Frame();
    struct Case {
        const char* what;
        Vec2 at;
        bool claimed;
    };
    for (const Case& c :
         {Case{"button", {150, 150}, true}, Case{"blocking panel", {650, 150}, true},
          Case{"open screen", {1200, 800}, false}}) {
        // A finger: world-side queries see it only where nothing of the interface lies.
        Touch(7, PointerPhase::Down, c.at);
        Frame();
        // The finger injected as 7 is asked for here as pointer 1: the id used in queries is not
        // the finger's own number.
        EXPECT_EQ(input->PointerClaimed(1), c.claimed) << c.what;
        EXPECT_EQ(input->GetPointerButtonDown(0), !c.claimed) << c.what;
        EXPECT_EQ(input->GetPointerButton(0), !c.claimed) << c.what;
        Touch(7, PointerPhase::Up, c.at);
        Frame();
        // The claim outlasts the lift by the frame that reports it, so the world does not see the
        // end of a press it was not shown. One frame later it is gone.
        EXPECT_EQ(input->PointerClaimed(1), c.claimed) << c.what << ": through its lift";
        Frame();
        EXPECT_FALSE(input->PointerClaimed(1)) << c.what;

        // The mouse: its left button is also the key Mouse0, hidden with the press.
        input->InjectMouseButton(0, true, c.at);
        // The same three places again with the mouse, which is held for a frame, moved, and then
        // released in a frame of its own.
        Frame();
        EXPECT_EQ(input->GetKey(KeyCode::Mouse0), !c.claimed) << c.what;
        EXPECT_EQ(input->GetKeyDown(KeyCode::Mouse0), !c.claimed) << c.what;
        input->InjectMouseMotion({30, 5});
        input->InjectMousePosition(c.at + Vec2(30, 5));
        Frame();
        // A drag that began on the interface shows the world no movement, even though the mouse
        // did move by 30, 5.
        EXPECT_EQ(input->PointerDelta(), c.claimed ? Vec2(0, 0) : Vec2(30, 5)) << c.what;
        input->InjectMouseButton(0, false, c.at + Vec2(30, 5));
        Frame();
        EXPECT_EQ(input->GetKeyUp(KeyCode::Mouse0), !c.claimed) << c.what;
        // After the release the key is up in each case, claimed or not.
        EXPECT_FALSE(input->GetKey(KeyCode::Mouse0)) << c.what;
        // One more frame lets the claim and the key's up notice run out before the next case
        // starts.
        Frame();
    }
    // A click that goes down and up between two frames is still the button's alone.
    input->InjectMouseButton(0, true, {150, 150});
    // Both events arrive in the same frame, so the claim must be made on the press and still hide
    // the release that comes with it.
    input->InjectMouseButton(0, false, {150, 150});
    Frame();
    EXPECT_FALSE(input->GetPointerButtonDown(0));
    EXPECT_FALSE(input->GetKeyUp(KeyCode::Mouse0));
    EXPECT_EQ(play->GetComponent<UiButton>()->IsPressed(), false);
    Frame();
    // Without this the claim would also hide the next press, which is meant for the world.
    EXPECT_FALSE(input->PointerClaimed(kMousePointerId));
    // ... and the next press on the open screen is the world's again.
    input->InjectMouseButton(0, true, {1200, 800});
    Frame();
    EXPECT_TRUE(input->GetKeyDown(KeyCode::Mouse0));
    EXPECT_TRUE(input->GetPointerButtonDown(0));
}

TEST_F(PointerTest, JoystickKeyboardAndGamepadFeedTheSameAxes) {
    Object* stick = Make("Joystick", canvas);
    // The ring spans 100 to 300 across and 700 to 900 down, so its centre is at 200, 800.
    stick->AddComponent<UiRect>()->Set({0, 0}, {0, 0}, {0, 0}, {100, 700}, {200, 200});
    Object* knob = Make("Knob", stick);
    auto* knobRect = knob->AddComponent<UiRect>();
    auto* joystick = stick->AddComponent<TouchJoystick>();
    joystick->knob = knobRect;
    // The distance from the centre, in canvas units, at which an axis reaches 1.
    joystick->range = 50;
    Frame();

    Touch(1, PointerPhase::Down, {250, 800});  // 50 right of the centre: full deflection
    Frame();
    EXPECT_FLOAT_EQ(input->GetAxisRaw("Horizontal"), 1.0f);
    EXPECT_FLOAT_EQ(input->GetAxisRaw("Vertical"), 0.0f);
    EXPECT_EQ(knobRect->offset, Vec2(50, 0));
    // The finger is 25 above the centre: 25 / 50 = 0.5. Screen y grows downwards, so a smaller y
    // gives a positive Vertical.
    Touch(1, PointerPhase::Move, {200, 775});  // half way up
    Frame();
    EXPECT_FLOAT_EQ(input->GetAxisRaw("Horizontal"), 0.0f);
    EXPECT_FLOAT_EQ(input->GetAxisRaw("Vertical"), 0.5f);
    Touch(1, PointerPhase::Up, {200, 775});
    Frame();
    EXPECT_FLOAT_EQ(input->GetAxisRaw("Vertical"), 0.0f);
    EXPECT_EQ(knobRect->offset, Vec2(0, 0));

    input->InjectKey(KeyCode::W, true);
    Frame();
    EXPECT_FLOAT_EQ(input->GetAxisRaw("Vertical"), 1.0f);
    input->InjectKey(KeyCode::W, false);
    // The stick's Y is negative when pushed up, so -1 becomes +1 on Vertical. W is released in the
    // same frame, which leaves the gamepad alone to hold the axis.
    input->InjectGamepadAxis(0, GamepadAxis::LeftY, -1.0f);
    Frame();
    EXPECT_FLOAT_EQ(input->GetAxisRaw("Vertical"), 1.0f);
    // Hiding the stick while it is held lets go of its axes.
    input->InjectGamepadAxis(0, GamepadAxis::LeftY, 0.0f);
    // 99 units left of the centre, nearly twice the range; the axis stops at -1.
    Touch(2, PointerPhase::Down, {101, 800});
    Frame();
    EXPECT_FLOAT_EQ(input->GetAxisRaw("Horizontal"), -1.0f);
    stick->SetActive(false);
    // Checked without a frame in between: hiding the stick clears its axes at once.
    EXPECT_FLOAT_EQ(input->GetAxisRaw("Horizontal"), 0.0f);
}

TEST_F(PointerTest, TouchButtonActsAsAKeyAndTouchPadFeedsTheLookAxes) {
    Object* jump = Make("Jump", canvas);
    jump->AddComponent<UiRect>()->Set({0, 0}, {0, 0}, {0, 0}, {1600, 800}, {200, 200});
    jump->AddComponent<TouchButton>()->key = KeyCode::Space;
    Object* pad = Make("LookPad", canvas);
    // Anchored from the middle to the right edge and from the top to half way down, with no extra
    // size: the pad is the upper right quarter, 960 to 1920 across and 0 to 540 down.
    pad->AddComponent<UiRect>()->Set({0.5f, 0}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    pad->AddComponent<TouchPad>();
    Frame();

    // Two fingers at once, one on the button and one on the pad, so key and look must work
    // independently of each other.
    Touch(1, PointerPhase::Down, {1700, 900});
    Touch(2, PointerPhase::Down, {1200, 200});
    Frame();
    EXPECT_TRUE(input->GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(input->GetKey(KeyCode::Space));
    // 100 pixels to the right and 20 up: the look axes report a tenth of that, 10 and 2, with up
    // counted as positive.
    Touch(2, PointerPhase::Move, {1300, 180});
    Frame();
    // The key-down notice lasts one frame, while GetKey stays true for as long as the finger
    // holds.
    EXPECT_FALSE(input->GetKeyDown(KeyCode::Space));
    EXPECT_FLOAT_EQ(input->GetAxisRaw("Mouse X"), 10.0f);
    EXPECT_FLOAT_EQ(input->GetAxisRaw("Mouse Y"), 2.0f);
    Frame();
    EXPECT_FLOAT_EQ(input->GetAxisRaw("Mouse X"), 0.0f);  // no movement, no look
    Touch(1, PointerPhase::Up, {1700, 900});
    Frame();
    EXPECT_FALSE(input->GetKey(KeyCode::Space));
    EXPECT_TRUE(input->GetKeyUp(KeyCode::Space));
}

// Every way a press can end makes each kind of widget let go: the button's handlers hear a
// cancelled pointer-up (no click), the key of a touch button and the joystick's axes are
// released, the knob is back at the ring's centre, the drag area stops dragging. A finger
// that lifts afterwards reaches nothing.
TEST_F(PointerTest, EveryWayAPressEndsLetsGoOfEveryWidget) {
    // Each text both selects the action below and labels the failures, so it must match its
    // comparison letter for letter; a mistyped one would run no action.
    const char* occasions[] = {"pointer block", "panel hidden", "panel laid over them",
                               "focus lost", "scene unloading"};
    // Taken as std::string so that == compares the characters and not the addresses of the
    // literals.
    for (const std::string occasion : occasions) {
        Object* panel = Make("Controls", canvas);
        panel->AddComponent<UiRect>()->Stretch();
        Object* button = Button("Arm", panel, {100, 100});
        Recorder* r = button->AddComponent<Recorder>();
        Object* key = Make("Gas", panel);
        key->AddComponent<UiRect>()->Set({0, 0}, {0, 0}, {0, 0}, {400, 100}, {200, 200});
        key->AddComponent<TouchButton>()->key = KeyCode::W;
        Object* stick = Make("Stick", panel);
        stick->AddComponent<UiRect>()->Set({0, 0}, {0, 0}, {0, 0}, {700, 100}, {200, 200});
        auto* joystick = stick->AddComponent<TouchJoystick>();
        auto* knob = Make("Knob", stick)->AddComponent<UiRect>();
        knob->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {60, 60});
        joystick->knob = knob;
        Object* area = Make("Look", panel);
        area->AddComponent<UiRect>()->Set({0, 0}, {0, 0}, {0, 0}, {1000, 100}, {400, 400});
        auto* pad = area->AddComponent<TouchPad>();
        Frame();
        // One finger for each widget. The third lands 80 right of the joystick's centre at 800,
        // 200, so Horizontal is clearly positive before the press ends.
        Touch(1, PointerPhase::Down, {150, 150});
        Touch(2, PointerPhase::Down, {500, 200});
        Touch(3, PointerPhase::Down, {880, 200});
        Touch(4, PointerPhase::Down, {1200, 300});
        Frame();
        // These are ASSERTs because the checks after the occasion would pass just as well if
        // nothing had been pressed in the first place.
        ASSERT_EQ(r->downs, 1) << occasion;
        ASSERT_TRUE(input->GetKey(KeyCode::W)) << occasion;
        ASSERT_GT(input->GetAxisRaw("Horizontal"), 0.5f) << occasion;
        ASSERT_TRUE(pad->IsDragging()) << occasion;

        // Stays null except where a panel is laid over the controls; it marks what has to be
        // removed afterwards.
        Object* cover = nullptr;
        if (occasion == "pointer block") ui->SetPointerBlock(true);
        if (occasion == "panel hidden") panel->SetActive(false);
        if (occasion == "panel laid over them")
            cover = Element("Pause", nullptr, {0, 0}, {1920, 1080});
        if (occasion == "focus lost") input->InjectFocusLost();
        // Called directly, without unloading anything, so the widgets are still there to be
        // examined.
        if (occasion == "scene unloading") ui->SceneUnloading(*world);
        // The occasions need not act within their call: the covering panel, for one, has to be
        // seen by a frame.
        Frame();
        // Exactly one: a press that ends must not be cancelled again by the frames that follow.
        EXPECT_EQ(r->ups, 1) << occasion;
        EXPECT_EQ(r->lastUp, PointerPhase::Cancel) << occasion;
        EXPECT_EQ(r->clicks, 0) << occasion;
        EXPECT_FALSE(button->GetComponent<UiButton>()->IsPressed()) << occasion;
        EXPECT_FALSE(input->GetKey(KeyCode::W)) << occasion;
        EXPECT_FLOAT_EQ(input->GetAxisRaw("Horizontal"), 0.0f) << occasion;
        EXPECT_FALSE(joystick->IsHeld()) << occasion;
        // The knob is anchored to the ring's centre, so a zero offset is its resting place.
        EXPECT_LT(Length(knob->offset), 1e-3f) << occasion;
        EXPECT_FALSE(pad->IsDragging()) << occasion;
        for (int finger = 1; finger <= 4; ++finger) EXPECT_EQ(ui->PressedBy(finger), nullptr);

        // Undoes whichever occasion was used. For the others the block is already off and the
        // panel already active.
        ui->SetPointerBlock(false);
        panel->SetActive(true);
        if (cover) world->Destroy(cover);
        Frame();
        // All four fingers lift over the button, the place where a leftover press would be most
        // likely to show as a pointer-up or a click.
        for (int finger = 1; finger <= 4; ++finger) Touch(finger, PointerPhase::Up, {150, 150});
        Frame();
        EXPECT_EQ(r->ups, 1) << occasion;
        EXPECT_EQ(r->clicks, 0) << occasion;
        // The next round builds the same controls in the same places, so these have to be gone
        // first.
        world->Destroy(panel);
        Frame();
    }
}

// A press ends when an element that takes pointers comes to lie over it where it went down;
// the finger moving onto other elements, and elements that do not take pointers, lie below,
// or belong to the pressed element, leave it held.
TEST_F(PointerTest, APressEndsWhenSomethingThatTakesPointersIsLaidOverIt) {
    // ends says whether the press is over one frame after the change, while the finger is still
    // down.
    const struct {
        const char* what;
        bool ends;
    } cases[] = {
        {"full-screen panel drawn later", true},    {"small panel over the press point", true},
        {"panel beside the press point", false},    {"panel that takes no pointers", false},
        {"panel drawn before the button", false},   {"part of the button shown", false},
        {"finger moved onto a later button", false}};
    for (const auto& c : cases) {
        const std::string what = c.what;
        Object* button = Button("Held", nullptr, {100, 100});
        Recorder* r = button->AddComponent<Recorder>();
        // Created after Held, so it is drawn later; the last case moves the finger onto it.
        Object* later = Button("Later", nullptr, {600, 100});
        Frame();
        Touch(1, PointerPhase::Down, {150, 150});
        Frame();
        ASSERT_EQ(r->downs, 1) << what;
        Object* shown = nullptr;
        if (what == "full-screen panel drawn later")
            shown = Element("Panel", nullptr, {0, 0}, {1920, 1080});
        // Covers 120 to 180 both ways, a small part of the button that includes the press point at
        // 150, 150.
        if (what == "small panel over the press point")
            shown = Element("Panel", nullptr, {120, 120}, {60, 60});
        // Covers the right half of the button, 200 to 300, but not the press point. Overlapping
        // the button is not enough to end the press.
        if (what == "panel beside the press point")
            shown = Element("Panel", nullptr, {200, 100}, {100, 100});
        if (what == "panel that takes no pointers") {
            shown = Element("Panel", nullptr, {0, 0}, {1920, 1080});
            shown->GetComponent<UiImage>()->takesPointers = false;
        }
        if (what == "panel drawn before the button") {
            shown = Element("Panel", nullptr, {0, 0}, {1920, 1080});
            // Index 0 makes it the first child drawn, so it lies below the button although it was
            // created last.
            shown->GetTransform().SetSiblingIndex(0);
        }
        // A child of the button, at 110 to 160 on the screen: it lies over the press point and
        // takes pointers, but it belongs to the pressed element.
        if (what == "part of the button shown") shown = Element("Icon", button, {10, 10}, {50, 50});
        if (what == "finger moved onto a later button") Touch(1, PointerPhase::Move, {650, 150});
        Frame();
        EXPECT_EQ(ui->PressedBy(1) == nullptr, c.ends) << what;
        EXPECT_EQ(r->ups, c.ends ? 1 : 0) << what;
        Touch(1, PointerPhase::Up, {150, 150});
        Frame();
        // One pointer-up in total, either the cancel from before or the real one now, but not
        // both.
        EXPECT_EQ(r->ups, 1) << what;
        // Everything goes before the next round, or this round's elements would lie under or over
        // the new ones.
        world->Destroy(button);
        world->Destroy(later);
        if (shown) world->Destroy(shown);
        Frame();
    }
}

// The mouse must be a pointer while the interface covers the whole screen (a pause or
// completion panel) or something blocks it (a full-screen ad): the cursor lock is let go.
TEST_F(PointerTest, TheCursorIsFreeWhileTheInterfaceCoversTheScreenOrIsBlocked) {
    const struct {
        const char* what;
        bool frees;
    } cases[] = {{"full-screen panel", true},
                 {"full-screen picture that takes no pointers", false},
                 {"full-screen drag area to look around", false},
                 {"small button", false},
                 {"pointer block", true}};
    for (const auto& c : cases) {
        const std::string what = c.what;
        // Set anew each round, because the cases that free the cursor leave the lock at None.
        input->SetCursorLock(CursorLockMode::Locked);
        Object* shown = nullptr;
        if (what == "full-screen panel") shown = Element("Pause", nullptr, {0, 0}, {1920, 1080});
        if (what == "full-screen picture that takes no pointers") {
            shown = Element("Shade", nullptr, {0, 0}, {1920, 1080});
            shown->GetComponent<UiImage>()->takesPointers = false;
        }
        if (what == "full-screen drag area to look around") {
            shown = Make("Look", canvas);
            shown->AddComponent<UiRect>()->Stretch();
            // The pad takes pointers over the whole screen, as the panel does, yet keeps the lock:
            // looking around is what the locked mouse is for.
            shown->AddComponent<TouchPad>();
        }
        if (what == "small button") shown = Button("Pause", nullptr, {1700, 100});
        if (what == "pointer block") ui->SetPointerBlock(true);
        Frame();
        EXPECT_EQ(input->CursorLock(), c.frees ? CursorLockMode::None : CursorLockMode::Locked)
            << what;
        if (c.frees) {
            // A click on what covers the screen is not the world's: it would lock again.
            input->InjectMouseButton(0, true, {960, 540});
            Frame();
            EXPECT_FALSE(input->GetPointerButtonDown(0)) << what;
            // Released again so that the next round does not begin with the button held.
            input->InjectMouseButton(0, false, {960, 540});
        }
        // Both ways of covering the screen are undone, and a frame runs, before the cursor is
        // locked again.
        ui->SetPointerBlock(false);
        if (shown) world->Destroy(shown);
        Frame();
    }
}

// The hint needs both a locked cursor and a mouse that has really moved. It is checked through the
// flag and also through the number of quads drawn.
TEST_F(PointerTest, AHintSaysHowToFreeALockedMouse) {
    // Only once a mouse is in use: a phone's touch screen knows no cursor.
    input->SetCursorLock(CursorLockMode::Locked);
    Frame();
    EXPECT_FALSE(ui->CursorHintShown());
    // The scene holds nothing else that changes, so additional quads later on are the hint's.
    const size_t quadsWithout = overlay.quads.size();
    input->InjectMouseMotion({0, 0});  // the pointer found standing where a window opened
    Frame();
    // A motion of zero does not count as using the mouse.
    EXPECT_FALSE(ui->CursorHintShown());
    input->InjectMouseMotion({3, 0});
    Frame();
    EXPECT_TRUE(ui->CursorHintShown());
    EXPECT_GT(overlay.quads.size(), quadsWithout);
    input->InjectKey(KeyCode::Escape, true);  // Escape frees it, and the hint goes
    Frame();
    EXPECT_EQ(input->CursorLock(), CursorLockMode::None);
    EXPECT_FALSE(ui->CursorHintShown());
    // Back to the first count: the hint leaves nothing behind on the screen.
    EXPECT_EQ(overlay.quads.size(), quadsWithout);
}

TEST_F(PointerTest, TheKnobSitsUnderTheFingerInsideTheRingAndReturnsToItsCentre) {
    // A screen smaller than the canvas: 2/3 of a pixel per canvas unit. The knob anchored at
    // the ring's centre, or at its top-left corner and centred by its offset.
    overlay.screen = {1280, 720};
    for (const bool cornerAnchored : {false, true}) {
        Object* stick = Make("Joystick", canvas);
        // Anchored to the bottom left: 60 to 360 across and 720 to 1020 down in canvas units. On
        // this screen that is 40 to 240 and 480 to 680 pixels, with the centre at 140, 580.
        stick->AddComponent<UiRect>()->Set({0, 1}, {0, 1}, {0, 0}, {60, -360}, {300, 300});
        auto* joystick = stick->AddComponent<TouchJoystick>();
        auto* knob = Make("Knob", stick)->AddComponent<UiRect>();
        // The offset 150, 150 is half the ring's 300, so both variants rest at the same place.
        // Only in the other one is a zero offset the centre, so the joystick must remember where
        // the knob started.
        if (cornerAnchored)
            knob->Set({0, 0}, {0, 0}, {0.5f, 0.5f}, {150, 150}, {130, 130});
        else
            knob->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {130, 130});
        joystick->knob = knob;
        Frame();
        const Vec2 centre = stick->GetComponent<UiRect>()->ScreenCenter();
        ASSERT_NEAR(knob->ScreenCenter().x, centre.x, 0.01f);
        // The ring's radius is 150 units, 100 pixels here. The first two moves stay inside it, so
        // the knob is right under the finger; the third, 400 up, stops at 100. Taking pixels for
        // units would put the knob at 40 instead of 60.
        const struct {
            Vec2 finger;  // from the ring's centre, screen pixels
            Vec2 knob;    // where the knob's centre is drawn, from the ring's centre
        } moves[] = {{{60, 0}, {60, 0}}, {{-30, 40}, {-30, 40}}, {{0, -400}, {0, -100}}};
        Touch(1, PointerPhase::Down, centre);
        for (const auto& m : moves) {
            Touch(1, PointerPhase::Move, centre + m.finger);
            Frame();
            EXPECT_NEAR(knob->ScreenCenter().x - centre.x, m.knob.x, 0.01f) << cornerAnchored;
            EXPECT_NEAR(knob->ScreenCenter().y - centre.y, m.knob.y, 0.01f) << cornerAnchored;
        }
        // Lifted far outside the ring, which must still bring the knob back to its centre.
        Touch(1, PointerPhase::Up, centre + Vec2(0, -400));
        Frame();
        EXPECT_NEAR(knob->ScreenCenter().x, centre.x, 0.01f) << cornerAnchored;
        EXPECT_NEAR(knob->ScreenCenter().y, centre.y, 0.01f) << cornerAnchored;
        world->Destroy(stick);
        Frame();
    }
}

// The rotation is handed to the overlay with the quad, while the layout rectangle stays upright.
TEST_F(PointerTest, ImagesDrawTurnedByTheirRotation) {
    Object* wheel = Element("Wheel", nullptr, {100, 100}, {200, 200});
    auto* img = wheel->GetComponent<UiImage>();
    img->rotation = 30.0f;
    Frame();
    ASSERT_EQ(overlay.quads.size(), 1u);
    EXPECT_FLOAT_EQ(overlay.quads[0].rotation, 30.0f);
    const PixelRect r = overlay.quads[0].rect;  // the rectangle itself stays put
    const PixelRect laid = wheel->GetComponent<UiRect>()->ScreenRect();
    EXPECT_FLOAT_EQ(r.x, laid.x);
    EXPECT_FLOAT_EQ(r.w, laid.w);
    // Set back to zero, the image must be drawn straight again, with no angle kept from the frame
    // before.
    img->rotation = 0.0f;
    Frame();
    ASSERT_EQ(overlay.quads.size(), 1u);
    EXPECT_FLOAT_EQ(overlay.quads[0].rotation, 0.0f);
}

}  // namespace
