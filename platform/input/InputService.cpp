/*
 * Gathers device inputs between frames and turns them into one steady state for keys, axes,
 * pointers and tilt. The Inject methods fill pending fields, BeginFrame moves these into the frame
 * fields, and the queries mostly read the latter. Each key counts its sources, so a keyboard, a
 * pad and an on-screen button can hold the same key together. On-screen controls and pointer
 * claims change the current frame directly, so they belong after its BeginFrame. An Intake guards
 * the recordable inputs: it passes them to the recorder and refuses live ones during a replay.
 */
#include "platform/input/InputService.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace Engine {
namespace {

// Positions in axisNames_ and frameDeltas_; they must match the order of the names in the
// constructor. Axes added later start at 4.
constexpr int kHorizontal = 0;
constexpr int kVertical = 1;
constexpr int kMouseX = 2;
constexpr int kMouseY = 3;

int Index(KeyCode k) {
    return static_cast<int>(k);
}
// Checked before a caller's key is used as an array index. Index 0 is refused as well, which is
// why the loops over keys start at 1.
bool Valid(KeyCode k) {
    return Index(k) > 0 && Index(k) < kKeyCodeCount;
}

// The stronger of two values; ties keep the first.
float Stronger(float a, float b) {
    // Compares sizes but returns the signed value: 0.5 against -0.8 gives -0.8.
    return std::fabs(b) > std::fabs(a) ? b : a;
}

// A stick with a radial dead zone: inside it reads zero, outside the range is stretched back
// to 0..1 so that the stick still reaches full value at the edge.
Vec2 DeadZoned(float x, float y, float deadZone) {
    const float mag = std::sqrt(x * x + y * y);
    // The second test matters when the dead zone is 0: a centred stick would otherwise divide by
    // zero below.
    if (mag <= deadZone || mag <= 0.0f) return {0, 0};
    // With a dead zone of 0.2, a stick at (0.6, 0) gives (0.6 - 0.2) / 0.8 = 0.5. The cap is for
    // corners: (1, 1) has length 1.41 and comes out as about (0.71, 0.71).
    const float scaled = std::min(1.0f, (mag - deadZone) / (1.0f - deadZone));
    return {x / mag * scaled, y / mag * scaled};
}

}  // namespace

InputService::InputService(InputSettings settings) : settings_(settings) {
    axisNames_ = {"Horizontal", "Vertical", "Mouse X", "Mouse Y"};
    frameDeltas_.assign(axisNames_.size(), 0.0f);
    // Buttons not mapped below, which are Back, Guide and RightStick, keep None.
    padMapping_.fill(KeyCode::None);
    auto map = [&](GamepadButton b, KeyCode k) { padMapping_[static_cast<int>(b)] = k; };
    // The pad plays the way the keyboard and mouse do: jump, crouch, reload, draw the weapon,
    // shoulder switch, pick up, run, fire, aim, the first four weapon slots, and Escape.
    map(GamepadButton::South, KeyCode::Space);
    map(GamepadButton::East, KeyCode::C);
    map(GamepadButton::West, KeyCode::R);
    map(GamepadButton::North, KeyCode::Tab);
    map(GamepadButton::LeftShoulder, KeyCode::T);
    map(GamepadButton::RightShoulder, KeyCode::E);
    map(GamepadButton::LeftStick, KeyCode::LeftShift);
    map(GamepadButton::RightTrigger, KeyCode::Mouse0);
    map(GamepadButton::LeftTrigger, KeyCode::Mouse1);
    map(GamepadButton::DpadUp, KeyCode::Digit1);
    map(GamepadButton::DpadRight, KeyCode::Digit2);
    map(GamepadButton::DpadDown, KeyCode::Digit3);
    map(GamepadButton::DpadLeft, KeyCode::Digit4);
    map(GamepadButton::Start, KeyCode::Escape);
}

InputService::~InputService() = default;

InputService* InputService::Find(const World& world) {
    return world.GetSubsystem<InputService>();
}

// ---- queries ------------------------------------------------------------------------------

int InputService::AxisIndex(std::string_view axis) const {
    for (size_t i = 0; i < axisNames_.size(); ++i)
        if (axisNames_[i] == axis) return static_cast<int>(i);
    return -1;
}

// The name and its delta are added together, since both lists share one index. Entries are not
// removed or reordered, so an index kept in a VirtualAxis stays good.
int InputService::AxisIndexOrAdd(std::string_view axis) {
    int i = AxisIndex(axis);
    if (i >= 0) return i;
    axisNames_.emplace_back(axis);
    frameDeltas_.push_back(0.0f);
    return static_cast<int>(axisNames_.size()) - 1;
}

// Adds two kinds of input: positions that are held, where the strongest source wins, and movement
// within this frame, which is summed. With D held and a virtual axis at 0.5, Horizontal reads 1,
// not 1.5; A and D together cancel to 0. A name not yet known reads 0.
float InputService::GetAxisRaw(std::string_view axis) const {
    const int index = AxisIndex(axis);
    if (index < 0) return 0.0f;
    float strongest = 0.0f;
    for (const VirtualAxis& v : virtualAxes_)
        if (v.axis == index) strongest = Stronger(strongest, v.value);
    float moved = frameDeltas_[index];

    auto held = [&](KeyCode a, KeyCode b) { return held_[Index(a)] || held_[Index(b)]; };
    switch (index) {
        case kHorizontal:
            strongest =
                Stronger(strongest, (held(KeyCode::D, KeyCode::RightArrow) ? 1.0f : 0.0f) -
                                        (held(KeyCode::A, KeyCode::LeftArrow) ? 1.0f : 0.0f));
            for (const Pad& p : pads_)
                strongest =
                    Stronger(strongest, DeadZoned(p.axes[0], p.axes[1], settings_.stickDeadZone).x);
            break;
        case kVertical:
            strongest =
                Stronger(strongest, (held(KeyCode::W, KeyCode::UpArrow) ? 1.0f : 0.0f) -
                                        (held(KeyCode::S, KeyCode::DownArrow) ? 1.0f : 0.0f));
            // Stick y grows downward while W counts as +1, so the sign is turned.
            for (const Pad& p : pads_)
                strongest = Stronger(strongest,
                                     -DeadZoned(p.axes[0], p.axes[1], settings_.stickDeadZone).y);
            break;
        case kMouseX:
        case kMouseY: {
            const bool x = index == kMouseX;
            for (const Pad& p : pads_) {
                const Vec2 s = DeadZoned(p.axes[2], p.axes[3], settings_.stickDeadZone);
                // A stick gives a speed, not a distance, so it is multiplied by the frame time to
                // turn the view equally fast at any frame rate. Half deflection at a rate of 100
                // over 0.02 s adds 1.
                moved += (x ? s.x : -s.y) * settings_.stickLookRate * frameDt_;
            }
            break;
        }
        default:
            break;
    }
    return strongest + moved;
}

float InputService::GetGamepadAxis(GamepadAxis axis) const {
    const int a = static_cast<int>(axis);
    if (a < 0 || a >= kGamepadAxisCount) return 0.0f;
    float strongest = 0.0f;
    for (const Pad& p : pads_) {
        float v = p.axes[a];
        if (axis == GamepadAxis::LeftX || axis == GamepadAxis::LeftY ||
            axis == GamepadAxis::RightX || axis == GamepadAxis::RightY) {
            // The dead zone is radial and needs both axes of the stick. For RightY, 3 & ~1 is 2,
            // which is RightX; this relies on the order of GamepadAxis.
            const int x = a & ~1;  // each stick's X axis is followed by its Y axis
            const Vec2 s = DeadZoned(p.axes[x], p.axes[x + 1], settings_.stickDeadZone);
            v = a == x ? s.x : s.y;
        } else {
            v = Clamp01(v);  // triggers only pull
        }
        strongest = Stronger(strongest, v);
    }
    return strongest;
}

bool InputService::GetKey(KeyCode key) const {
    return Valid(key) && held_[Index(key)];
}
bool InputService::GetKeyDown(KeyCode key) const {
    return Valid(key) && down_[Index(key)];
}
bool InputService::GetKeyUp(KeyCode key) const {
    return Valid(key) && up_[Index(key)];
}

bool InputService::GetPointerButtonDown(int button) const {
    switch (button) {
        case 0:
            // Button 0 is the key Mouse0 or a finger that went down in this frame. The mouse's own
            // pointer events are skipped because Mouse0 already stands for them, and claimed
            // fingers because they belong to an element.
            if (down_[Index(KeyCode::Mouse0)]) return true;
            for (const PointerEvent& e : framePointers_)
                if (e.pointerId != kMousePointerId && e.phase == PointerPhase::Down &&
                    !PointerClaimed(e.pointerId))
                    return true;
            return false;
        case 1:
            return down_[Index(KeyCode::Mouse1)];
        case 2:
            return down_[Index(KeyCode::Mouse2)];
        default:
            return false;
    }
}

bool InputService::GetPointerButton(int button) const {
    switch (button) {
        case 0:
            if (held_[Index(KeyCode::Mouse0)]) return true;
            // Looks at the fingers that are down now, so one unclaimed finger is enough even while
            // another rests on a claimed control.
            for (const Finger& f : fingers_)
                if (!PointerClaimed(f.pointerId)) return true;
            return false;
        case 1:
            return held_[Index(KeyCode::Mouse1)];
        case 2:
            return held_[Index(KeyCode::Mouse2)];
        default:
            return false;
    }
}

Vec2 InputService::PointerDelta() const {
    // While an element owns the mouse pointer, dragging it must not also move whatever reads this
    // delta.
    return PointerClaimed(kMousePointerId) ? Vec2(0, 0) : frameMouseDelta_;
}

// ---- pointer ownership --------------------------------------------------------------------

void InputService::ClaimPointer(int pointerId) {
    if (pointerId < 0) return;
    // The list is indexed by pointer id, and new entries start at 0, meaning unclaimed.
    if (pointerId >= static_cast<int>(claims_.size())) claims_.resize(pointerId + 1, 0);
    // A pointer that already lifted (down and up between two frames) is the element's in
    // this frame only.
    const bool down = pointerId == kMousePointerId
                          ? mouseFinger_
                          : std::any_of(fingers_.begin(), fingers_.end(),
                                        [&](const Finger& f) { return f.pointerId == pointerId; });
    // Bits 1 and 2 mark a claim, 4 a lift that is queued, 8 a claim that ends at the next
    // snapshot. A claimed finger goes 3, then 7 when its lift is queued, then 11 for the frame
    // that shows the lift, then 0. One that has already lifted starts at 11.
    claims_[pointerId] = down ? 3 : 3 | 8;
    if (pointerId != kMousePointerId || mouseButtonClaimed_) return;
    // The left button's press becomes the element's: the key Mouse0 loses the mouse as a
    // source, and its press in this frame is taken back unless another source holds it.
    const int k = Index(KeyCode::Mouse0);
    // Stays set until the lift so that InjectMouseButton keeps that lift from Mouse0. If the
    // button is already up, there is no lift to wait for.
    mouseButtonClaimed_ = down;
    // The held flag and the source count must drop together, or a later press would be taken for a
    // repeat or the key would stay held for good.
    if (keyboardHeld_[k]) {
        keyboardHeld_[k] = false;
        if (sources_[k] > 0) --sources_[k];
    }
    const bool held = sources_[k] > 0;
    down_[k] = down_[k] && held && !held_[k];
    held_[k] = held;
    // The key goes quiet without a release, so that code waiting for Mouse0 to go up does not act
    // on a press that became the element's.
    up_[k] = false;
}

bool InputService::PointerClaimed(int pointerId) const {
    // An id beyond the list was never claimed, so it needs no entry.
    return pointerId >= 0 && pointerId < static_cast<int>(claims_.size()) &&
           (claims_[pointerId] & 3) != 0;
}

// ---- cursor lock --------------------------------------------------------------------------

void InputService::SetCursorLock(CursorLockMode mode) {
    // Setting the same mode again must not drop mouse motion that is still pending.
    if (mode == lockMode_) return;
    lockMode_ = mode;
    // Locking drops motion gathered while free, so the view does not jump.
    mouseDeltaPending_ = {0, 0};
    if (applier_) applier_(mode);
}

void InputService::SetCursorApplier(std::function<void(CursorLockMode)> applier) {
    applier_ = std::move(applier);
    // A new applier hears the current mode at once, so a lock set before it was attached still
    // takes effect.
    if (applier_) applier_(lockMode_);
}

// ---- on-screen controls -------------------------------------------------------------------

void InputService::SetVirtualAxis(Handle source, std::string_view axis, float value) {
    const int index = AxisIndexOrAdd(axis);
    // One entry is kept for each pair of source and axis, so a control that reports again replaces
    // its value. The value lasts across frames until it is set again or ClearVirtualAxes removes
    // it.
    for (VirtualAxis& v : virtualAxes_)
        if (v.source == source && v.axis == index) {
            v.value = value;
            return;
        }
    virtualAxes_.push_back({source, index, value});
}

void InputService::ClearVirtualAxes(Handle source) {
    std::erase_if(virtualAxes_, [&](const VirtualAxis& v) { return v.source == source; });
}

// Counts for the current frame only: BeginFrame clears the deltas, so a call made before the
// snapshot is lost.
void InputService::AddAxisDelta(std::string_view axis, float delta) {
    frameDeltas_[AxisIndexOrAdd(axis)] += delta;
}

// On-screen buttons act inside the frame (the UI dispatches pointers after the snapshot), so
// their presses change the current frame's state at once instead of waiting for the next one.
void InputService::PressVirtualKey(KeyCode key) {
    if (!Valid(key)) return;
    const int k = Index(key);
    // Counted even when the key is already held, so that each press pairs with one release.
    ++sources_[k];
    if (!held_[k]) {
        held_[k] = true;
        down_[k] = true;
    }
}

// The key goes up only with its last source. If a pad and an on-screen button both hold Space, the
// count goes from 2 to 1 and Space stays held. Clearing held_ here also keeps the next snapshot
// from reporting the same release again.
void InputService::ReleaseVirtualKey(KeyCode key) {
    if (!Valid(key)) return;
    const int k = Index(key);
    if (sources_[k] > 0) --sources_[k];
    if (held_[k] && sources_[k] == 0) {
        held_[k] = false;
        up_[k] = true;
    }
}

// ---- injection ----------------------------------------------------------------------------

void InputService::SourceDown(KeyCode key) {
    // The count changes at once, but held_ and down_ wait for BeginFrame. The pending counter
    // keeps a press visible even if the key is up again by then.
    const int k = Index(key);
    ++sources_[k];
    ++pressesPending_[k];
}

// The count stops at 0, so an unmatched release cannot take away a later press.
void InputService::SourceUp(KeyCode key) {
    const int k = Index(key);
    if (sources_[k] > 0) --sources_[k];
    ++releasesPending_[k];
}

void InputService::InjectKey(KeyCode key, bool down) {
    const Intake intake(*this,
                        {.kind = InputEvent::Kind::Key, .a = static_cast<int32_t>(key), .b = down});
    if (!intake) return;
    if (!Valid(key)) return;
    // Despite the name this also tracks the mouse buttons, which come in through InjectMouseButton
    // as keys from Mouse0 on.
    bool& held = keyboardHeld_[Index(key)];
    if (held == down) return;  // key repeat and duplicate notices
    held = down;
    // Codes from Mouse0 up are not keyboard keys, and a release alone does not show that the
    // keyboard is in use.
    if (down && Index(key) < Index(KeyCode::Mouse0)) keyboardUsed_ = true;
    if (down)
        SourceDown(key);
    else
        SourceUp(key);
}

void InputService::InjectMouseMotion(const Vec2& deltaPixels) {
    const Intake intake(*this,
                        {.kind = InputEvent::Kind::MouseMotion, .v = Vec3(deltaPixels, 0.0f)});
    if (!intake) return;
    // Several motions between two frames add up: (3, 0) and (2, 1) reach the snapshot as (5, 1).
    mouseDeltaPending_ += deltaPixels;
    // A window system reports the pointer where it already stood when a window opens under
    // it; only a mouse that moves is one in use.
    if (deltaPixels.x != 0.0f || deltaPixels.y != 0.0f) mouseUsed_ = true;
}

void InputService::InjectMouseWheel(float steps) {
    // One NaN or infinite step would spoil the sum for the whole frame.
    if (std::isfinite(steps)) wheelPending_ += steps;
}

void InputService::InjectMousePosition(const Vec2& position) {
    const Intake intake(*this,
                        {.kind = InputEvent::Kind::MousePosition, .v = Vec3(position, 0.0f)});
    if (!intake) return;
    // While locked, the stored position stays where the cursor was captured, and motion comes
    // through InjectMouseMotion instead.
    if (lockMode_ == CursorLockMode::Locked) return;
    const Vec2 delta = position - mousePosition_;
    mousePosition_ = position;
    // Without the left button down the position is stored but no pointer event is made, as a
    // finger that does not touch cannot move.
    if (mouseFinger_)
        QueuePointer(kMousePointerId, PointerPhase::Move, position, delta, mousePressPosition_);
}

void InputService::InjectMouseButton(int button, bool down, const Vec2& position) {
    const Intake intake(
        *this,
        {.kind = InputEvent::Kind::MouseButton, .a = button, .b = down, .v = Vec3(position, 0.0f)});
    if (!intake) return;
    if (button < 0 || button > 2) return;
    mouseUsed_ = true;
    if (button == 0 && mouseButtonClaimed_) {
        // The claimed press ends with its lift; the key Mouse0 never saw it.
        if (!down) mouseButtonClaimed_ = false;
    } else {
        // Relies on the three mouse keys following one another from Mouse0. The call is nested in
        // this one, so it is not recorded a second time.
        InjectKey(static_cast<KeyCode>(Index(KeyCode::Mouse0) + button), down);
    }
    if (button != 0) return;
    // Only a free cursor acts as a finger; while locked the button is just the key Mouse0.
    if (down && !mouseFinger_ && lockMode_ == CursorLockMode::None) {
        mousePosition_ = position;
        mouseFinger_ = true;
        mousePressPosition_ = position;
        QueuePointer(kMousePointerId, PointerPhase::Down, position, {0, 0}, position);
    } else if (!down && mouseFinger_) {
        // A press that began while free ends where it is, even if the cursor got locked since.
        mouseFinger_ = false;
        const Vec2 at = lockMode_ == CursorLockMode::None ? position : mousePosition_;
        QueuePointer(kMousePointerId, PointerPhase::Up, at, at - mousePosition_,
                     mousePressPosition_);
        mousePosition_ = at;
    }
}

void InputService::InjectTouch(int64_t finger, PointerPhase phase, const Vec2& position) {
    const Intake intake(*this, {.kind = InputEvent::Kind::Touch,
                                .a = static_cast<int32_t>(phase),
                                .id = finger,
                                .v = Vec3(position, 0.0f)});
    if (!intake) return;
    auto it = std::find_if(fingers_.begin(), fingers_.end(),
                           [&](const Finger& f) { return f.platformId == finger; });
    if (phase == PointerPhase::Down) {
        if (it != fingers_.end()) return;
        // Takes the smallest free id from 1: with 1 and 3 in use the new finger gets 2. This keeps
        // ids, and with them claims_, small even when the platform's own ids are large.
        int id = 1;
        while (std::any_of(fingers_.begin(), fingers_.end(),
                           [&](const Finger& f) { return f.pointerId == id; }))
            ++id;
        fingers_.push_back({finger, id, position, position});
        QueuePointer(id, PointerPhase::Down, position, {0, 0}, position);
        return;
    }
    // A move or lift of a finger that never went down here, or that was already cancelled, is
    // ignored.
    if (it == fingers_.end()) return;
    // A copy, because the entry is changed or erased below while its old position is still needed
    // for the delta.
    const Finger f = *it;
    if (phase == PointerPhase::Move) {
        it->position = position;
        QueuePointer(f.pointerId, PointerPhase::Move, position, position - f.position,
                     f.pressPosition);
        return;
    }
    fingers_.erase(it);
    QueuePointer(f.pointerId, phase, position, position - f.position, f.pressPosition);
}

void InputService::QueuePointer(int pointerId, PointerPhase phase, const Vec2& position,
                                const Vec2& delta, const Vec2& pressPosition) {
    // A move right after a move of the same pointer is merged into it, so that a fast drag
    // costs one event per frame.
    if (phase == PointerPhase::Move)
        for (auto it = pendingPointers_.rbegin(); it != pendingPointers_.rend(); ++it) {
            // Searches back for this pointer's newest event; events of other pointers in between
            // do not stop a merge.
            if (it->pointerId != pointerId) continue;
            if (it->phase == PointerPhase::Move) {
                it->delta += delta;
                it->position = position;
                return;
            }
            // The newest event is a press or a lift, so the move needs an entry of its own to keep
            // the order.
            break;
        }
    PointerEvent e;
    e.pointerId = pointerId;
    e.phase = phase;
    e.position = position;
    e.delta = delta;
    e.pressPosition = pressPosition;
    pendingPointers_.push_back(e);
    // A claim ends with its pointer's lift, at the snapshot after it.
    if ((phase == PointerPhase::Up || phase == PointerPhase::Cancel) &&
        pointerId < static_cast<int>(claims_.size()) && (claims_[pointerId] & 1))
        claims_[pointerId] |= 4;
}

// Recorded as one event: the key and touch calls inside are nested, so a replay rebuilds them from
// this call alone.
void InputService::InjectFocusLost() {
    const Intake intake(*this, {.kind = InputEvent::Kind::FocusLost});
    if (!intake) return;
    // Key-up notices never arrive for keys released while another window has the focus.
    for (int k = 1; k < kKeyCodeCount; ++k)
        if (keyboardHeld_[k]) InjectKey(static_cast<KeyCode>(k), false);
    // The lift this flag waits for may go to another window; left set, the flag would swallow the
    // next press.
    mouseButtonClaimed_ = false;
    if (mouseFinger_) {
        mouseFinger_ = false;
        QueuePointer(kMousePointerId, PointerPhase::Cancel, mousePosition_, {0, 0},
                     mousePressPosition_);
    }
    while (!fingers_.empty())
        InjectTouch(fingers_.back().platformId, PointerPhase::Cancel, fingers_.back().position);
    // Back in the window, the mouse is a pointer until the game locks it again.
    SetCursorLock(CursorLockMode::None);
}

// The pointer is good only until a pad is added to or removed from the list.
InputService::Pad* InputService::FindPad(int id) {
    for (Pad& p : pads_)
        if (p.id == id) return &p;
    return nullptr;
}

void InputService::InjectGamepadConnected(int pad, bool connected) {
    const Intake intake(*this, {.kind = InputEvent::Kind::PadConnected, .a = pad, .b = connected});
    if (!intake) return;
    Pad* p = FindPad(pad);
    if (connected) {
        // A second connect notice leaves the pad's state as it is.
        if (!p) {
            pads_.push_back(Pad{pad, {}, {}});
            Log::Info("[Input] game controller ", pad, " connected");
        }
        return;
    }
    if (!p) return;
    // Unplugging lets go of everything the pad held.
    for (int b = 0; b < kGamepadButtonCount; ++b)
        SetPadButton(*p, static_cast<GamepadButton>(b), false);
    // Comes after the releases, which need the pad's button states; without them each key it held
    // would keep its count and stay down.
    std::erase_if(pads_, [&](const Pad& q) { return q.id == pad; });
    Log::Info("[Input] game controller ", pad, " disconnected");
}

float InputService::GetGamepadAxis(std::string_view name) const {
    // The names must stand in the order of GamepadAxis, as the position found is cast to it.
    static constexpr std::string_view kNames[] = {"LeftX",  "LeftY",       "RightX",
                                                  "RightY", "LeftTrigger", "RightTrigger"};
    for (int i = 0; i < kGamepadAxisCount; ++i)
        if (kNames[i] == name) return GetGamepadAxis(static_cast<GamepadAxis>(i));
    return 0.0f;
}

void InputService::InjectAcceleration(const Vec3& accel) {
    const Intake intake(*this, {.kind = InputEvent::Kind::Acceleration, .v = accel});
    if (!intake) return;
    // An accelerometer at rest reads the push against gravity, so the sign is turned. A reading of
    // (0, 9.8, 0) becomes (0, -1, 0) after InjectTilt, the same as the emulated device held level.
    InjectTilt(-accel);
}

void InputService::InjectTilt(const Vec3& gravity) {
    const Intake intake(*this, {.kind = InputEvent::Kind::Tilt, .v = gravity});
    if (!intake) return;
    const Vec3 g = Normalized(gravity);
    // A reading of zero length has no direction, so the last tilt stays. Otherwise only the
    // direction is kept, and the newest reading before a snapshot wins.
    if (IsZero(g)) return;
    pendingTilt_ = g;
    tiltPending_ = true;
}

void InputService::InjectGamepadAxis(int pad, GamepadAxis axis, float value) {
    const Intake intake(*this, {.kind = InputEvent::Kind::PadAxis,
                                .a = pad,
                                .b = static_cast<int32_t>(axis),
                                .v = Vec3(value, 0.0f, 0.0f)});
    if (!intake) return;
    const int a = static_cast<int>(axis);
    if (a < 0 || a >= kGamepadAxisCount) return;
    // Input from an unknown pad connects it first. The pad is looked up again afterwards because
    // adding one may move the list.
    if (!FindPad(pad)) InjectGamepadConnected(pad, true);
    Pad& p = *FindPad(pad);
    // Taken in at the next snapshot, like keys, so that the frame reads one state throughout.
    p.pending[a] = Clamp(value, -1.0f, 1.0f);
    // A trigger is both an axis and a button. SetPadButton ignores an unchanged state, so small
    // movements on one side of the threshold add no presses.
    if (axis == GamepadAxis::LeftTrigger)
        SetPadButton(p, GamepadButton::LeftTrigger, value >= settings_.triggerThreshold);
    if (axis == GamepadAxis::RightTrigger)
        SetPadButton(p, GamepadButton::RightTrigger, value >= settings_.triggerThreshold);
}

void InputService::InjectGamepadButton(int pad, GamepadButton button, bool down) {
    // Button and state share one field: button 2 is 0x102 when pressed and 0x002 when released.
    // Apply splits them again with 0xff and 0x100.
    const Intake intake(*this, {.kind = InputEvent::Kind::PadButton,
                                .a = pad,
                                .b = static_cast<int32_t>(button) | (down ? 0x100 : 0)});
    if (!intake) return;
    const int b = static_cast<int>(button);
    if (b < 0 || b >= kGamepadButtonCount) return;
    if (!FindPad(pad)) InjectGamepadConnected(pad, true);
    SetPadButton(*FindPad(pad), button, down);
}

void InputService::SetPadButton(Pad& pad, GamepadButton button, bool down) {
    bool& state = pad.buttons[static_cast<int>(button)];
    // Repeated notices stop here, so that each SourceDown is paired with one SourceUp.
    if (state == down) return;
    state = down;
    const KeyCode key = padMapping_[static_cast<int>(button)];
    // An unmapped button still keeps its state but moves no key.
    if (!Valid(key)) return;
    if (down)
        SourceDown(key);
    else
        SourceUp(key);
}

void InputService::SetGamepadMapping(GamepadButton button, KeyCode key) {
    const int b = static_cast<int>(button);
    if (b < 0 || b >= kGamepadButtonCount) return;
    // Buttons held now keep their old key until they are let go, so that counts stay paired.
    for (Pad& p : pads_)
        if (p.buttons[b]) {
            SetPadButton(p, button, false);
            padMapping_[b] = key;
            SetPadButton(p, button, true);
        }
    padMapping_[b] = key;
}

KeyCode InputService::GamepadMapping(GamepadButton button) const {
    const int b = static_cast<int>(button);
    return b >= 0 && b < kGamepadButtonCount ? padMapping_[b] : KeyCode::None;
}

// ---- frame --------------------------------------------------------------------------------

InputService::Intake::Intake(InputService& service, const InputEvent& event) : service_(service) {
    // Only the outermost call is recorded, since replaying it makes the nested ones again. Calls
    // made by Apply pass too, which is how a replay gets in while live input is refused below.
    if (service_.intakeDepth_++ > 0 || service_.feeding_) return;  // one call of another
    if (service_.replaying_) {
        accepted_ = false;
        return;
    }
    if (service_.recorder_) {
        // UINT64_MAX stands for no snapshot yet, so such input belongs to frame 0. After the
        // snapshot of frame 7, an input is tagged 8.
        InputEvent tagged = event;
        // Inputs arriving after this frame's snapshot are taken in by the next one.
        tagged.frame = service_.snapshotFrame_ == UINT64_MAX ? 0 : service_.snapshotFrame_ + 1;
        service_.recorder_(tagged);
    }
}

void InputService::SetRecorder(std::function<void(const InputEvent&)> recorder) {
    recorder_ = std::move(recorder);
}

// The events must be in frame order, because BeginFrame stops at the first one that lies ahead.
// Replaying does not end when the list runs out, so live input stays refused.
void InputService::SetReplay(std::vector<InputEvent> events) {
    replay_ = std::move(events);
    replayNext_ = 0;
    replaying_ = true;
}

void InputService::Apply(const InputEvent& e) {
    // Goes through the same Inject methods as live input, so both give the same state. The caller
    // must have set feeding_, or Intake refuses the call.
    const Vec2 xy(e.v.x, e.v.y);
    switch (e.kind) {
        case InputEvent::Kind::Key:
            InjectKey(static_cast<KeyCode>(e.a), e.b != 0);
            break;
        case InputEvent::Kind::MouseMotion:
            InjectMouseMotion(xy);
            break;
        case InputEvent::Kind::MousePosition:
            InjectMousePosition(xy);
            break;
        case InputEvent::Kind::MouseButton:
            InjectMouseButton(e.a, e.b != 0, xy);
            break;
        case InputEvent::Kind::Touch:
            InjectTouch(e.id, static_cast<PointerPhase>(e.a), xy);
            break;
        case InputEvent::Kind::PadConnected:
            InjectGamepadConnected(e.a, e.b != 0);
            break;
        case InputEvent::Kind::PadAxis:
            InjectGamepadAxis(e.a, static_cast<GamepadAxis>(e.b), e.v.x);
            break;
        case InputEvent::Kind::PadButton:
            InjectGamepadButton(e.a, static_cast<GamepadButton>(e.b & 0xff), (e.b & 0x100) != 0);
            break;
        case InputEvent::Kind::Acceleration:
            InjectAcceleration(e.v);
            break;
        case InputEvent::Kind::Tilt:
            InjectTilt(e.v);
            break;
        case InputEvent::Kind::FocusLost:
            InjectFocusLost();
            break;
    }
}

void InputService::FrameBegin(World& world) {
    BeginFrame(world.GetTime().frameCount, world.GetTime().unscaledDeltaTime);
}

void InputService::BeginFrame(uint64_t frame, float unscaledDeltaTime) {
    // A second call in the same frame must do nothing, or it would clear the presses and deltas
    // the frame is still using.
    if (frame == snapshotFrame_) return;
    if (replaying_) {
        // The recorded inputs go in before the snapshot so that this frame takes them in. Events
        // of skipped frames are caught up here as well.
        feeding_ = true;
        while (replayNext_ < replay_.size() && replay_[replayNext_].frame <= frame)
            Apply(replay_[replayNext_++]);
        feeding_ = false;
    }
    snapshotFrame_ = frame;
    frameDt_ = unscaledDeltaTime;

    for (int k = 1; k < kKeyCodeCount; ++k) {
        // A tap between two frames has one press and one release pending and no source left: the
        // key reads down and up in the same frame but not held.
        const bool was = held_[k];
        const bool now = sources_[k] > 0;
        held_[k] = now;
        // A press and release between two frames still counts as one press.
        down_[k] = pressesPending_[k] > 0 || (now && !was);
        up_[k] = releasesPending_[k] > 0 || (!now && was);
        pressesPending_[k] = releasesPending_[k] = 0;
    }

    std::fill(frameDeltas_.begin(), frameDeltas_.end(), 0.0f);
    // A free mouse moves a pointer, not the look axes. Pixel y is subtracted, so a motion of -10
    // raises Mouse Y by 10 times mouseScale.
    if (lockMode_ == CursorLockMode::Locked) {
        frameDeltas_[kMouseX] += mouseDeltaPending_.x * settings_.mouseScale;
        frameDeltas_[kMouseY] -= mouseDeltaPending_.y * settings_.mouseScale;
    }
    frameMouseDelta_ = mouseDeltaPending_;
    mouseDeltaPending_ = {0, 0};
    frameWheel_ = wheelPending_;
    wheelPending_ = 0;

    // Claims of pointers lifted before this snapshot end; the others carry over. A pointer
    // that lifts in the events of this frame stays claimed through the frame.
    for (uint8_t& c : claims_) c = (c & 8) ? 0 : (c & 4) ? 3 | 8 : (c & 1) ? 3 : 0;
    // Swapping hands over the gathered events and lets the old list's memory be used again once it
    // is cleared.
    framePointers_.swap(pendingPointers_);
    pendingPointers_.clear();

    for (Pad& p : pads_) p.axes = p.pending;
    if (tiltPending_) {
        tilt_ = pendingTilt_;
        // Stays set from the first real reading on, so the emulation below no longer runs.
        tiltSensor_ = true;
        tiltPending_ = false;
    }
    if (!tiltSensor_) {
        // A desktop has no tilt sensor: Q and E roll an emulated device up to 30 degrees.
        const float target =
            (held_[Index(KeyCode::E)] ? 30.0f : 0.0f) - (held_[Index(KeyCode::Q)] ? 30.0f : 0.0f);
        // At 90 degrees a second, the full 30 degrees take a third of a second, both out and back.
        emulatedRoll_ = MoveTowards(emulatedRoll_, target, 90.0f * frameDt_);
        const float r = emulatedRoll_ * kDeg2Rad;
        // No roll gives (0, -1, 0), straight down; 30 degrees give about (0.5, -0.87, 0).
        tilt_ = Vec3(std::sin(r), -std::cos(r), 0.0f);
    }

    // Runs after the keys are updated, so Escape from any source frees the cursor in the frame it
    // is pressed, including the pad's Start in the default mapping. The key itself still reads as
    // down.
    if (down_[Index(KeyCode::Escape)] && lockMode_ == CursorLockMode::Locked)
        SetCursorLock(CursorLockMode::None);
}

}  // namespace Engine
