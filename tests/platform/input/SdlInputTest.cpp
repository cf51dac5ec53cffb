// The SDL bridge under a real (hidden) window: events pushed into SDL's queue come out of the
// window's pump as keys, mouse buttons, touches and look movement of the input service.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/input/InputService.h"
#include "platform/input/SdlInput.h"
#include "platform/window/Window.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

// Checks the path from SDL's event queue through the window's pump and the bridge into an
// InputService. Push queues a hand-made event; Frame pumps the window, which lets the bridge
// inject what it finds, and then begins an input frame so that the getters see it. The bridge also
// works the other way, turning cursor lock changes into SDL's relative mouse mode. SetUp needs a
// display and a window that opens.
class SdlInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        SW_REQUIRE_DEVICE(Window::DisplayNamed(), "no display");
        WindowSettings settings;
        settings.visible = false;
        std::string error;
        window = Window::Open(settings, error);
        SW_REQUIRE_DEVICE(window, "no window here: " << error);
        // Controller support stays off so that the host's devices play no part; controller
        // events are pushed by hand instead.
        bridge = std::make_unique<SdlInput>(input, *window, false);
    }
    void Push(SDL_Event e) {
        e.common.timestamp = SDL_GetTicks();
        // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a
        // negative number on error, so anything but 1 would leave the test checking nothing.
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    void Frame() {
        // Pumping comes first: events injected after BeginFrame would not show until the following
        // frame.
        window->PumpEvents();
        input.BeginFrame(++frame, 1.0f / 60);
    }

    Testing::CheckedLog log;
    // The bridge is built on the service and the window, so it is declared after both and
    // destroyed before them.
    InputService input;
    std::unique_ptr<Window> window;
    std::unique_ptr<SdlInput> bridge;
    uint64_t frame = 0;
};

TEST_F(SdlInputTest, EventsBecomeKeysPointersAndLookMovement) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_W;
    Push(key);
    SDL_Event digit = key;
    digit.key.keysym.scancode = SDL_SCANCODE_1;
    Push(digit);
    SDL_Event repeat = key;
    repeat.key.repeat = 1;
    Push(repeat);
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.touchId = 1;
    finger.tfinger.fingerId = 77;
    // SDL gives finger positions as fractions of the window, from 0 to 1. The bridge scales them
    // to pixels, so a window of 1280 by 720 would put this touch at (640, 180).
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.25f;
    Push(finger);
    SDL_Event synthetic{};  // the mouse copy SDL makes of a touch is not a second pointer
    synthetic.type = SDL_MOUSEBUTTONDOWN;
    synthetic.button.which = SDL_TOUCH_MOUSEID;
    synthetic.button.button = SDL_BUTTON_LEFT;
    Push(synthetic);
    SDL_Event stick{};
    stick.type = SDL_CONTROLLERAXISMOTION;
    stick.caxis.which = 5;
    stick.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    // SDL's axis values run from -32768 to 32767. Dividing by 32767 makes this exactly -1.
    stick.caxis.value = -32767;
    Push(stick);
    SDL_Event pad{};
    pad.type = SDL_CONTROLLERBUTTONDOWN;
    pad.cbutton.which = 5;
    // SDL's A button arrives as the pad's South button, which acts as Space.
    pad.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    Push(pad);
    Frame();
    EXPECT_FLOAT_EQ(input.GetAxisRaw("Horizontal"), -1.0f);
    EXPECT_TRUE(input.GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(input.GetKeyDown(KeyCode::W));
    EXPECT_TRUE(input.GetKeyDown(KeyCode::Digit1));
    EXPECT_FLOAT_EQ(input.GetAxisRaw("Vertical"), 1.0f);
    ASSERT_EQ(input.PointerEvents().size(), 1u);
    const Vec2 size = window->PixelSize();
    EXPECT_EQ(input.PointerEvents()[0].position, Vec2(size.x * 0.5f, size.y * 0.25f));
    // Neither the finger nor SDL's mouse copy of it may press the left mouse button.
    EXPECT_FALSE(input.GetKey(KeyCode::Mouse0));

    input.SetCursorLock(CursorLockMode::Locked);
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_TRUE);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    // Window id 0 names no window, and the bridge still takes the motion in. Its 10 pixels at 0.1
    // each give the 1.0 checked below.
    motion.motion.windowID = 0;
    motion.motion.xrel = 10;
    motion.motion.yrel = 0;
    Push(motion);
    SDL_Event up = key;
    up.type = SDL_KEYUP;
    Push(up);
    Frame();
    EXPECT_FLOAT_EQ(input.GetAxisRaw("Mouse X"), 1.0f);
    EXPECT_TRUE(input.GetKeyUp(KeyCode::W));
    input.SetCursorLock(CursorLockMode::None);
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_FALSE);
}

TEST_F(SdlInputTest, LosingTheWindowOrGoingToTheBackgroundEndsWhatIsHeld) {
    const struct {
        const char* what;
        Uint32 type;
        Uint8 windowEvent;
    } cases[] = {{"focus lost", SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST},
                 {"minimised", SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED},
                 {"hidden", SDL_WINDOWEVENT, SDL_WINDOWEVENT_HIDDEN},
                 {"will enter the background", SDL_APP_WILLENTERBACKGROUND, 0},
                 {"entered the background", SDL_APP_DIDENTERBACKGROUND, 0}};
    for (const auto& c : cases) {
        // The case before ended both holds, so they are made anew. The finger can use id 5 again
        // because its cancel freed it.
        input.InjectKey(KeyCode::W, true);
        input.InjectTouch(5, PointerPhase::Down, {10, 10});
        Frame();
        input.SetCursorLock(CursorLockMode::Locked);
        SDL_Event e{};
        e.type = c.type;
        // Only window events read this field; for the two background events the type alone
        // decides.
        e.window.event = c.windowEvent;
        Push(e);
        Frame();
        EXPECT_FALSE(input.GetKey(KeyCode::W)) << c.what;
        EXPECT_EQ(input.CursorLock(), CursorLockMode::None) << c.what;
        // Exactly one event: the touch ends as a cancel, with no pointer-up that could pass for a
        // tap.
        ASSERT_EQ(input.PointerEvents().size(), 1u) << c.what;
        EXPECT_EQ(input.PointerEvents()[0].phase, PointerPhase::Cancel) << c.what;
    }
}

}  // namespace
