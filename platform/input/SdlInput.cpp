/*
 * Translates SDL events into injection calls on the InputService and keeps the SDL devices open
 * that produce some of them. The constructor starts the sensor and controller subsystems, hands
 * the service a function that applies the cursor lock, and registers HandleEvent as a listener on
 * the window. From then on each event passes through HandleEvent, which maps SDL codes with the
 * helpers below and scales positions to drawable pixels. The destructor unhooks both callbacks
 * before it closes the devices.
 */
#include "platform/input/SdlInput.h"

#include <SDL.h>

#include <vector>

#include "platform/core/Log.h"
#include "platform/input/InputService.h"
#include "platform/window/Window.h"

namespace Engine {
namespace {

// Works from scancodes, which name a key's physical place, so WASD keeps its shape on other
// keyboard layouts. Keys without a counterpart give KeyCode::None.
KeyCode KeyOf(SDL_Scancode s) {
    // Letters run in the same order in both enums, so an offset is enough: SDL_SCANCODE_C is 2
    // past A and gives KeyCode::C. Reordering the letters in KeyCode would break this.
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (s - SDL_SCANCODE_A));
    // SDL orders its digits 1 to 9 and then 0, while KeyCode starts with Digit0. Only 1 to 9 can
    // share an offset (SDL_SCANCODE_3 is 2 past 1, giving Digit3); 0 has its own case below.
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Digit1) + (s - SDL_SCANCODE_1));
    switch (s) {
        case SDL_SCANCODE_0:
            return KeyCode::Digit0;
        case SDL_SCANCODE_SPACE:
            return KeyCode::Space;
        case SDL_SCANCODE_TAB:
            return KeyCode::Tab;
        case SDL_SCANCODE_LSHIFT:
            return KeyCode::LeftShift;
        case SDL_SCANCODE_ESCAPE:
            return KeyCode::Escape;
        case SDL_SCANCODE_RETURN:
            return KeyCode::Return;
        case SDL_SCANCODE_UP:
            return KeyCode::UpArrow;
        case SDL_SCANCODE_DOWN:
            return KeyCode::DownArrow;
        case SDL_SCANCODE_LEFT:
            return KeyCode::LeftArrow;
        case SDL_SCANCODE_RIGHT:
            return KeyCode::RightArrow;
        default:
            return KeyCode::None;
    }
}

// Returns false for a button with no counterpart and leaves `out` unwritten, so callers must test
// the result before using it. SDL's A, B, X and Y become positions on the pad: south, east, west
// and north.
bool PadButtonOf(Uint8 b, GamepadButton& out) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A:
            out = GamepadButton::South;
            return true;
        case SDL_CONTROLLER_BUTTON_B:
            out = GamepadButton::East;
            return true;
        case SDL_CONTROLLER_BUTTON_X:
            out = GamepadButton::West;
            return true;
        case SDL_CONTROLLER_BUTTON_Y:
            out = GamepadButton::North;
            return true;
        case SDL_CONTROLLER_BUTTON_BACK:
            out = GamepadButton::Back;
            return true;
        case SDL_CONTROLLER_BUTTON_GUIDE:
            out = GamepadButton::Guide;
            return true;
        case SDL_CONTROLLER_BUTTON_START:
            out = GamepadButton::Start;
            return true;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            out = GamepadButton::LeftStick;
            return true;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            out = GamepadButton::RightStick;
            return true;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            out = GamepadButton::LeftShoulder;
            return true;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            out = GamepadButton::RightShoulder;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            out = GamepadButton::DpadUp;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            out = GamepadButton::DpadDown;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            out = GamepadButton::DpadLeft;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            out = GamepadButton::DpadRight;
            return true;
        default:
            return false;
    }
}

// Same contract as PadButtonOf: on false, `out` has not been written.
bool PadAxisOf(Uint8 a, GamepadAxis& out) {
    switch (a) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            out = GamepadAxis::LeftX;
            return true;
        case SDL_CONTROLLER_AXIS_LEFTY:
            out = GamepadAxis::LeftY;
            return true;
        case SDL_CONTROLLER_AXIS_RIGHTX:
            out = GamepadAxis::RightX;
            return true;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            out = GamepadAxis::RightY;
            return true;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            out = GamepadAxis::LeftTrigger;
            return true;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            out = GamepadAxis::RightTrigger;
            return true;
        default:
            return false;
    }
}

// Drawable pixels per window coordinate, so that mouse positions match the overlay's pixels
// on high-density screens.
Vec2 PixelScale(Uint32 windowId) {
    SDL_Window* w = SDL_GetWindowFromID(windowId);
    if (!w) return {1, 1};
    int ww = 0, wh = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(w, &ww, &wh);
    SDL_GetWindowSizeInPixels(w, &pw, &ph);
    // A zero size would divide by zero or collapse every position to the origin, so the scale
    // falls back to 1. Otherwise a 1280x720 window with 2560x1440 pixels gives {2, 2}.
    if (ww <= 0 || wh <= 0 || pw <= 0 || ph <= 0) return {1, 1};
    return {static_cast<float>(pw) / ww, static_cast<float>(ph) / wh};
}

// Size of the window in drawable pixels, used to spread SDL's 0..1 finger coordinates over it. An
// id that matches no window falls back to the window of the current GL context; with neither, the
// size is zero.
Vec2 WindowPixels(Uint32 windowId) {
    SDL_Window* w = SDL_GetWindowFromID(windowId);
    if (!w) w = SDL_GL_GetCurrentWindow();
    int pw = 0, ph = 0;
    if (w) SDL_GetWindowSizeInPixels(w, &pw, &ph);
    return {static_cast<float>(pw), static_cast<float>(ph)};
}

}  // namespace

// The service and the window are held by reference and used again in the destructor, so both must
// outlive this object. The two `Started` flags record which subsystems this object initialised and
// so has to quit.
struct SdlInput::Impl {
    InputService& input;
    Window& window;
    int listener = 0;
    std::vector<SDL_GameController*> controllers;
    bool padsStarted = false;
    SDL_Sensor* accelerometer = nullptr;
    bool sensorsStarted = false;
};

SdlInput::SdlInput(InputService& input, Window& window, bool controllers)
    : impl_(std::make_unique<Impl>(Impl{input, window, 0, {}, false, nullptr, false})) {
    // The device's accelerometer, where there is one (phones and tablets), gives the tilt.
    if (SDL_InitSubSystem(SDL_INIT_SENSOR) == 0) {
        impl_->sensorsStarted = true;
        // Stops at the first accelerometer that opens; if opening one fails, the pointer stays
        // null and the search goes on.
        for (int i = 0; i < SDL_NumSensors() && !impl_->accelerometer; ++i)
            if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL)
                impl_->accelerometer = SDL_SensorOpen(i);
    }
    // No pad is opened here: SDL raises an added event for controllers already plugged in as well,
    // and HandleEvent opens them there.
    if (controllers) {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
            impl_->padsStarted = true;
        else
            Log::Warning("[Input] game controllers unavailable: ", SDL_GetError());
    }
    // The function captures nothing, so it does not depend on this object's lifetime. It skips the
    // call when SDL's video subsystem is not running.
    input.SetCursorApplier([](CursorLockMode mode) {
        if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
        const bool locked = mode == CursorLockMode::Locked;
        if (SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE) != 0)
            Log::Warning("[Input] relative mouse mode unavailable: ", SDL_GetError());
    });
    // The listener captures `this`, so it has to be removed before the object goes away.
    impl_->listener = window.AddEventListener([this](const void* e) { HandleEvent(e); });
}

SdlInput::~SdlInput() {
    // Order matters: callbacks go first so that no event reaches a closing device, and devices are
    // closed before their subsystem quits. SDL counts subsystem starts, so each quit must pair
    // with a start that succeeded.
    impl_->window.RemoveEventListener(impl_->listener);
    impl_->input.SetCursorApplier(nullptr);
    for (SDL_GameController* c : impl_->controllers) SDL_GameControllerClose(c);
    if (impl_->padsStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (impl_->accelerometer) SDL_SensorClose(impl_->accelerometer);
    if (impl_->sensorsStarted) SDL_QuitSubSystem(SDL_INIT_SENSOR);
}

// `sdlEvent` must point to an SDL_Event; the void pointer only keeps SDL types out of the
// signature.
void SdlInput::HandleEvent(const void* sdlEvent) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    InputService& in = impl_->input;
    switch (e.type) {
        case SDL_SENSORUPDATE:
            // Events carry the sensor's instance id, not the index it was opened with, and may
            // come from a sensor other than the chosen one.
            if (impl_->accelerometer &&
                e.sensor.which == SDL_SensorGetInstanceID(impl_->accelerometer))
                in.InjectAcceleration({e.sensor.data[0], e.sensor.data[1], e.sensor.data[2]});
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeat sends further key-downs while a key is held; dropping them leaves one
            // down and one up per press.
            if (e.key.repeat) break;
            in.InjectKey(KeyOf(e.key.keysym.scancode), e.type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEMOTION: {
            // Touches also arrive as synthetic mouse events; the finger events carry them.
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            const Vec2 s = PixelScale(e.motion.windowID);
            // Motion and position are sent separately because relative motion keeps arriving while
            // the cursor is locked, when the position no longer tells how far the mouse moved.
            in.InjectMouseMotion(Vec2(e.motion.xrel, e.motion.yrel) * s);
            in.InjectMousePosition(Vec2(e.motion.x, e.motion.y) * s);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            int button = -1;
            if (e.button.button == SDL_BUTTON_LEFT) button = 0;
            if (e.button.button == SDL_BUTTON_RIGHT) button = 1;
            if (e.button.button == SDL_BUTTON_MIDDLE) button = 2;
            // Extra buttons, such as side buttons, stay at -1 and are dropped.
            if (button < 0) break;
            const Vec2 s = PixelScale(e.button.windowID);
            in.InjectMouseButton(button, e.type == SDL_MOUSEBUTTONDOWN,
                                 Vec2(e.button.x, e.button.y) * s);
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            const float steps = static_cast<float>(e.wheel.y);
            // With flipped (natural) scrolling SDL reports the opposite sign, so a y of -1 becomes
            // +1 step and the wheel's meaning stays the same.
            in.InjectMouseWheel(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -steps : steps);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // The reverse of the touch-made mouse events: SDL made this finger from the mouse,
            // whose own events are already handled above.
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            // Finger positions are fractions of the window, so x = 0.5 on a window 1080 pixels
            // wide lands at 540.
            const Vec2 size = WindowPixels(e.tfinger.windowID);
            const PointerPhase phase = e.type == SDL_FINGERDOWN ? PointerPhase::Down
                                       : e.type == SDL_FINGERUP ? PointerPhase::Up
                                                                : PointerPhase::Move;
            in.InjectTouch(static_cast<int64_t>(e.tfinger.fingerId), phase,
                           Vec2(e.tfinger.x * size.x, e.tfinger.y * size.y));
            break;
        }
        case SDL_CONTROLLERDEVICEADDED: {
            // In an added event `which` is a device index, while removal, axis and button events
            // carry the instance id. The pad is therefore reported to the service under its
            // instance id, so that later events match it.
            SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
            if (!c) {
                Log::Warning("[Input] cannot open game controller: ", SDL_GetError());
                break;
            }
            impl_->controllers.push_back(c);
            in.InjectGamepadConnected(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)),
                                      true);
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto& list = impl_->controllers;
            for (size_t i = 0; i < list.size(); ++i)
                if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(list[i])) ==
                    e.cdevice.which) {
                    SDL_GameControllerClose(list[i]);
                    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                    // Erasing shifts the later entries, so the loop must end here.
                    break;
                }
            // Sent even if no open controller matched the id.
            in.InjectGamepadConnected(e.cdevice.which, false);
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            GamepadAxis axis;
            // Scales SDL's 16-bit value: 32767 gives 1 and 16384 about 0.5. SDL's stick y already
            // grows downward, as the service expects, so no sign changes.
            if (PadAxisOf(e.caxis.axis, axis))
                in.InjectGamepadAxis(e.caxis.which, axis, e.caxis.value / 32767.0f);
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            GamepadButton button;
            if (PadButtonOf(e.cbutton.button, button))
                in.InjectGamepadButton(e.cbutton.which, button, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        }
        case SDL_WINDOWEVENT:
            // Presses in progress never see their release once another window, or nobody,
            // has the focus: they end here.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                e.window.event == SDL_WINDOWEVENT_HIDDEN)
                in.InjectFocusLost();
            break;
        // One switch away can raise several of these events, so InjectFocusLost may be called more
        // than once in a row.
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            in.InjectFocusLost();  // a phone app going to the background
            break;
        default:
            break;
    }
}

}  // namespace Engine
