// The player's inputs for the tour bot, in one of two forms: keys and the mouse (W A S D,
// mouse motion to look, Left Shift, Space, C, T, R, Tab, the slot digits, the left mouse button
// to fire or punch and the right one to aim), or fingers on the man's touch panel only (the
// joystick, the look pad and the buttons), found on screen by what they drive. Fingers stay
// down across frames as a thumb does; a tap holds a button for one frame.
#pragma once

#include <array>
#include <cstdint>

#include "platform/core/Ref.h"
#include "platform/input/KeyCode.h"
#include "platform/math/Math.h"

namespace Engine {
class InputService;
class Object;
class World;
}  // namespace Engine

class TourInput {
public:
    /// The man's actions that are keys of the input service (and buttons of the panel).
    enum class Action { Run, Jump, Crouch, Aim, Side, Fire, Punch, Reload, Draw, Next };
    static constexpr size_t kActions = 10;

    explicit TourInput(bool touch) : touch_(touch) {}

    /// At the start of each frame, before anything is asked of it: lets go of last frame's taps.
    void Begin(Engine::World& world);
    /// The walking stick, x right and y ahead of the camera, inside the unit circle.
    void Move(const Engine::Vec2& stick);
    /// Turns the view by this much look input (mouse pixels, or finger travel on the pad).
    void Look(float pixels);
    void Hold(Action action, bool down);
    /// Presses the action for one frame.
    void Tap(Action action);
    /// Lets go of everything.
    void Release();
    /// The slot key the Next action presses in the keys form (the touch panel's next button
    /// retargets itself to the slot after the current one).
    void NextSlotKey(Engine::KeyCode key) { nextKey_ = key; }
    /// False while a control the touch form needs is not on screen (the last one looked for).
    bool Reached() const { return reached_; }
    bool Touch() const { return touch_; }

private:
    // The stick, the look pad, then one finger per action in the order of Action.
    enum Finger { kStick, kLook, kFirstButton, kFingers = kFirstButton + kActions };
    struct FingerState {
        int64_t id = 0;  // down while not 0
        Engine::Ref<Engine::Object> widget;
        Engine::Vec2 at{0.0f};
    };
    Engine::KeyCode KeyOf(Action action) const;
    static Finger FingerOf(Action action);
    // Holds or lets go of an action's key, or its button of the mouse.
    void PressKey(Action action, bool down);
    Engine::Object* Control(Finger finger);
    // Keeps `finger` on `widget` at `at` (put down there first); false when it cannot reach it.
    bool Press(Finger finger, Engine::Object* widget, const Engine::Vec2& at);
    void Lift(Finger finger);

    bool touch_;
    Engine::World* world_ = nullptr;
    Engine::InputService* input_ = nullptr;
    std::array<FingerState, kFingers> fingers_{};
    std::array<bool, kActions> held_{};    // by Action
    std::array<int, kActions> tapping_{};  // frames an action's tap still holds
    std::array<bool, 4> keys_{};           // W A S D
    int64_t nextFinger_ = 7000;            // clear of the taps' and the other bots' ids
    Engine::KeyCode nextKey_ = Engine::KeyCode::Digit2;
    bool reached_ = true;
};
