/*
 * Turns the bot's wishes (lean the stick, turn the view, hold or tap an action) into injected
 * events, either keys and mouse or fingers on on-screen widgets. Each finger remembers its widget,
 * its last point and its id between frames, so repeated calls become one long touch with moves.
 * Begin has to run first in each frame: it fetches the input service the other calls need and
 * counts down the taps. In the touch form widgets are looked up by the axis or key they drive, and
 * a finger goes down only where its widget can be reached.
 */
#include "bots/TourInput.h"

#include <algorithm>
#include <cmath>

#include "bots/ButtonTaps.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/input/InputService.h"
#include "platform/ui/TouchButton.h"
#include "platform/ui/TouchJoystick.h"
#include "platform/ui/TouchPad.h"
#include "platform/ui/UiRect.h"

using namespace Engine;

namespace {

// The stick's keys, in the order of keys_, and how far the stick leans before one is held.
constexpr KeyCode kStickKeys[4] = {KeyCode::W, KeyCode::A, KeyCode::S, KeyCode::D};
// For a stick of full length, 0.38 is the sine of about 22°, so the keys split the circle into
// eight nearly equal directions: leaning 20° off straight ahead holds W alone, 30° off holds W and
// D.
constexpr float kKeyLean = 0.38f;

Vec2 CentreOf(const Object& widget) {
    const UiRect* rect = widget.GetComponent<UiRect>();
    return rect ? rect->ScreenCenter() : Vec2(0.0f);
}

}  // namespace

// Serves both forms: the keys form presses this key, and the touch form looks for the button that
// drives it.
KeyCode TourInput::KeyOf(Action action) const {
    switch (action) {
        case Action::Run:
            return KeyCode::LeftShift;
        case Action::Jump:
            return KeyCode::Space;
        case Action::Crouch:
            return KeyCode::C;
        case Action::Aim:
            return KeyCode::Mouse1;
        case Action::Side:
            return KeyCode::T;
        case Action::Fire:
        case Action::Punch:
            return KeyCode::Mouse0;
        case Action::Reload:
            return KeyCode::R;
        case Action::Draw:
            return KeyCode::Tab;
        case Action::Next:
            return nextKey_;
    }
    return KeyCode::Space;
}

TourInput::Finger TourInput::FingerOf(Action action) {
    // Buttons follow the stick and the look pad, so Fire, action 5, is finger 7.
    return static_cast<Finger>(kFirstButton + static_cast<int>(action));
}

void TourInput::PressKey(Action action, bool down) {
    if (!input_) return;
    const KeyCode key = KeyOf(action);
    // The mouse's buttons come as buttons of the mouse, pressed where the pointer is.
    if (key == KeyCode::Mouse0 || key == KeyCode::Mouse1)
        input_->InjectMouseButton(key == KeyCode::Mouse0 ? 0 : 1, down, input_->MousePosition());
    else
        input_->InjectKey(key, down);
}

void TourInput::Begin(World& world) {
    world_ = &world;
    input_ = InputService::Find(world);
    reached_ = true;
    for (size_t i = 0; i < tapping_.size(); ++i) {
        if (tapping_[i] == 0) continue;
        // When a tap runs out, the action stays down if a Hold has taken it over in the meantime.
        if (--tapping_[i] == 0 && !held_[i]) {
            const auto action = static_cast<Action>(i);
            if (touch_)
                Lift(FingerOf(action));
            else
                PressKey(action, false);
        }
    }
}

Object* TourInput::Control(Finger finger) {
    if (!world_) return nullptr;
    Object* held = fingers_[finger].widget.Get();
    // A finger keeps the widget it is on while that is active, so a touch does not jump to another
    // match; only otherwise is the scene searched.
    if (held && held->ActiveInHierarchy()) return held;
    if (finger == kStick) {
        for (TouchJoystick* stick : world_->FindObjectsOfType<TouchJoystick>())
            if (stick->horizontalAxis == "Horizontal") return &stick->GetObject();
        return nullptr;
    }
    if (finger == kLook) {
        for (TouchPad* pad : world_->FindObjectsOfType<TouchPad>())
            if (pad->horizontalAxis == "Mouse X") return &pad->GetObject();
        return nullptr;
    }
    // A button shown on the panel that drives the action's key (fire and punch share the
    // shoot key and are never shown together; the next button drives a slot key).
    const auto action = static_cast<Action>(finger - kFirstButton);
    const KeyCode key = KeyOf(action);
    for (TouchButton* button : world_->FindObjectsOfType<TouchButton>()) {
        if (!button->GetObject().ActiveInHierarchy()) continue;
        const auto k = static_cast<int>(button->key);
        const bool slot =
            k >= static_cast<int>(KeyCode::Digit1) && k <= static_cast<int>(KeyCode::Digit9);
        // Next accepts a button on any slot digit, because the panel's button changes its key as
        // the weapon changes and need not match nextKey_.
        if (action == Action::Next ? slot : button->key == key) return &button->GetObject();
    }
    return nullptr;
}

bool TourInput::Press(Finger finger, Object* widget, const Vec2& at) {
    FingerState& f = fingers_[finger];
    if (!input_ || !widget) {
        reached_ = false;
        return false;
    }
    // Already down on this widget: a changed point is sent as a move, an unchanged one sends
    // nothing. Reach is not tested again, so a finger may slide past the widget's edge.
    if (f.id != 0 && f.widget.Get() == widget) {
        if (at.x != f.at.x || at.y != f.at.y) input_->InjectTouch(f.id, PointerPhase::Move, at);
        f.at = at;
        return true;
    }
    Lift(finger);
    if (!ButtonTaps::Reaches(*world_, *widget, at)) {
        reached_ = false;
        return false;
    }
    // Each new touch gets its own id, counted up, so it is not taken for the one just lifted; 0
    // stays free to mean "up".
    f.id = ++nextFinger_;
    f.widget = widget;
    f.at = at;
    input_->InjectTouch(f.id, PointerPhase::Down, at);
    return true;
}

// The finger goes up at its last point. For a finger that is not down this sends nothing.
void TourInput::Lift(Finger finger) {
    FingerState& f = fingers_[finger];
    if (f.id != 0 && input_) input_->InjectTouch(f.id, PointerPhase::Up, f.at);
    f.id = 0;
    f.widget = nullptr;
}

void TourInput::Move(const Vec2& stick) {
    if (!input_) return;
    if (!touch_) {
        // Only keys whose state differs from the last call are injected, so a steady stick causes
        // no repeated presses.
        const bool want[4] = {stick.y > kKeyLean, stick.x < -kKeyLean,
                              stick.y<-kKeyLean, stick.x> kKeyLean};
        for (int i = 0; i < 4; ++i)
            if (want[i] != keys_[i]) {
                input_->InjectKey(kStickKeys[i], want[i]);
                keys_[i] = want[i];
            }
        return;
    }
    if (Length(stick) < 1e-3f) return Lift(kStick);
    Object* widget = Control(kStick);
    const UiRect* rect = widget ? widget->GetComponent<UiRect>() : nullptr;
    const TouchJoystick* joystick = widget ? widget->GetComponent<TouchJoystick>() : nullptr;
    if (!rect || !joystick) {
        reached_ = false;
        return;
    }
    const PixelRect& r = rect->ScreenRect();
    // The joystick's own range is scaled to screen pixels; without one, half the shorter side
    // serves, so a 200 by 160 widget gives 80.
    const float range = joystick->range > 0.0f ? joystick->range * rect->ScreenScale().x
                                               : std::min(r.w, r.h) * 0.5f;
    const Vec2 centre = rect->ScreenCenter();
    // Down in the middle, then leaned: the screen's y grows downward.
    if (fingers_[kStick].id == 0) Press(kStick, widget, centre);
    // With a range of 80, a stick of (0.6, 0.8) puts the finger 48 pixels right of the centre and
    // 64 above it.
    Press(kStick, widget, centre + Vec2(stick.x, -stick.y) * range);
}

void TourInput::Look(float pixels) {
    if (!input_ || std::fabs(pixels) < 1e-3f) return;
    if (!touch_) {
        input_->InjectMouseMotion(Vec2(pixels, 0.0f));
        return;
    }
    Object* pad = Control(kLook);
    if (!pad) {
        reached_ = false;
        return;
    }
    const UiRect* rect = pad->GetComponent<UiRect>();
    // The finger's home: the pad's middle, or where something lies over that (a button, a
    // message), the nearest free point beside it.
    const Vec2 middle = CentreOf(*pad);
    Vec2 centre = middle;
    // Tries points alternately left and right: -40, +40, -80, +80 and so on to +320. If none is
    // free, the Press below fails and the view does not turn.
    for (int step = 1; world_ && !ButtonTaps::Reaches(*world_, *pad, centre) && step <= 16; ++step)
        centre = middle +
                 Vec2(40.0f * static_cast<float>((step + 1) / 2) * (step % 2 ? -1.0f : 1.0f), 0.0f);
    // The finger may stray 40 % of the pad's width to either side, 200 pixels on a pad 500 wide.
    const float halfWidth = rect ? rect->ScreenRect().w * 0.4f : 100.0f;
    FingerState& f = fingers_[kLook];
    // A finger near the pad's edge is lifted and put down in the middle again, as a thumb
    // that runs out of room does.
    if (f.id != 0 && std::fabs(f.at.x + pixels - centre.x) > halfWidth) Lift(kLook);
    if (f.id == 0 && !Press(kLook, pad, centre)) return;
    // After a fresh touch f.at is the home point, so the travel is sent in the same call and no
    // turn is lost to the lift.
    Press(kLook, pad, f.at + Vec2(pixels, 0.0f));
}

void TourInput::Hold(Action action, bool down) {
    const size_t i = static_cast<size_t>(action);
    // Repeating a hold costs nothing, so legs may call this every frame. A pending tap gets past
    // this test so that it can become a hold.
    if (held_[i] == down && tapping_[i] == 0) return;
    held_[i] = down;
    if (down) {
        if (touch_) {
            Object* widget = Control(FingerOf(action));
            // A press that failed is not recorded as held, so the next call tries again.
            if (!widget || !Press(FingerOf(action), widget, CentreOf(*widget))) held_[i] = false;
        } else {
            PressKey(action, true);
        }
    } else if (tapping_[i] == 0) {
        // During a tap the release is left to Begin, which ends the press when the count runs out.
        if (touch_)
            Lift(FingerOf(action));
        else
            PressKey(action, false);
    }
}

// Ignored while the action is already held or tapped, so calling it every frame gives separate
// presses.
void TourInput::Tap(Action action) {
    const size_t i = static_cast<size_t>(action);
    if (held_[i] || tapping_[i] > 0) return;
    Hold(action, true);
    if (!held_[i]) return;
    // The press now belongs to the tap count and not to a hold: Begin takes it from 2 to 1 on the
    // next frame, then to 0 on the one after and lets go.
    held_[i] = false;
    tapping_[i] = 2;  // let go at the start of the frame after next
}

void TourInput::Release() {
    Move(Vec2(0.0f));
    for (size_t i = 0; i < held_.size(); ++i) {
        tapping_[i] = 0;
        Hold(static_cast<Action>(i), false);
        if (touch_) Lift(FingerOf(static_cast<Action>(i)));
    }
    // Look leaves its finger resting on the pad between calls, so it has to be lifted here.
    Lift(kLook);
    Lift(kStick);
}
