// The input service: one snapshot of keyboard, mouse, game controllers, fingers and on-screen
// controls per frame, taken at the start of the frame. Game code asks it for axes by name,
// keys held or went down this frame, the primary pointer button and the cursor lock.
//
// Devices reach it through the injection calls below (the SDL bridge `SdlInput` in a window,
// tests directly); on-screen controls feed it through the virtual axis and key calls.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Subsystem.h"
#include "platform/input/CursorLockMode.h"
#include "platform/input/GamepadButton.h"
#include "platform/input/InputEvent.h"
#include "platform/input/KeyCode.h"
#include "platform/input/PointerEvent.h"

namespace Engine {

class World;

/// Tuning of the input service; defaults in place, units beside each value.
struct InputSettings {
    /// Look-axis units per pixel of mouse motion while the cursor is locked.
    float mouseScale = 0.1f;
    /// Look-axis units per second with the right stick fully over.
    float stickLookRate = 40.0f;
    /// Stick deflection (0..1) below which a stick reads zero.
    float stickDeadZone = 0.2f;
    /// Trigger pull (0..1) at which a trigger counts as a pressed button.
    float triggerThreshold = 0.5f;
};

class InputService final : public Subsystem {
public:
    explicit InputService(InputSettings settings = {});
    ~InputService() override;

    /// The service installed in a world, or null.
    static InputService* Find(const World& world);

    // ---- queries of the current frame ---------------------------------------------------
    /// Unsmoothed value of an axis: "Horizontal" and "Vertical" in -1..1 (keyboard WASD and
    /// arrows, left stick, on-screen joysticks; the strongest wins), "Mouse X" and "Mouse Y"
    /// as this frame's look movement (mouse while locked, right stick, touch pads; summed).
    /// Other names are axes fed only by on-screen controls. An unknown name reads 0.
    float GetAxisRaw(std::string_view axis) const;
    /// The key is held in this frame.
    bool GetKey(KeyCode key) const;
    /// The key went down since the previous frame (true in exactly one frame per press).
    bool GetKeyDown(KeyCode key) const;
    /// The key went up since the previous frame.
    bool GetKeyUp(KeyCode key) const;
    /// Pointer button 0 (left mouse button or any finger), 1 right, 2 middle went down.
    /// A press that a UI element claimed (see ClaimPointer) is not seen here, nor by the key
    /// queries of KeyCode::Mouse0.
    bool GetPointerButtonDown(int button) const;
    /// Pointer button 0 (left mouse button or any finger), 1 right, 2 middle is held, apart
    /// from presses a UI element claimed.
    bool GetPointerButton(int button) const;
    /// Mouse movement of this frame in screen pixels (+y downward), locked or not; zero while
    /// a UI element owns the mouse's press. For camera drags.
    Vec2 PointerDelta() const;
    /// Mouse wheel steps of this frame (positive away from the user).
    float MouseScrollDelta() const { return frameWheel_; }
    /// Mouse position in screen pixels (frozen while the cursor is locked).
    Vec2 MousePosition() const { return mousePosition_; }
    /// Pointer events of this frame, in the order they happened; moves are merged. World-side
    /// readers skip the pointers that PointerClaimed reports.
    const std::vector<PointerEvent>& PointerEvents() const { return framePointers_; }

    // ---- pointer ownership ----------------------------------------------------------------
    /// A UI element took the pointer that went down on it: from now until the snapshot after
    /// it lifts, the pointer's presses, movement and button state are the element's alone.
    /// The UI system calls it while it dispatches the frame's pointer events.
    void ClaimPointer(int pointerId);
    /// The pointer belongs to a UI element in this frame (claimed now or held over).
    bool PointerClaimed(int pointerId) const;
    /// A gamepad axis by its name ("LeftX", "LeftY", "RightX", "RightY": -1..1 with +y
    /// downward, after the stick dead zone; "LeftTrigger", "RightTrigger": 0..1), the
    /// strongest over the connected pads. An unknown name reads 0.
    float GetGamepadAxis(std::string_view name) const;
    float GetGamepadAxis(GamepadAxis axis) const;
    /// Direction of gravity in the device's screen axes (x toward the right edge, y toward
    /// the top edge, z out of the screen), unit length: (0, -1, 0) held upright. It comes
    /// from the device's accelerometer (or tests, through InjectTilt); while no sensor has
    /// reported, the keys Q and E roll an emulated device left and right (back upright on
    /// release), so tilt steering can be tried on a desktop.
    Vec3 Tilt() const { return tilt_; }
    /// True once a tilt sensor (or a test) has reported.
    bool HasTiltSensor() const { return tiltSensor_; }
    /// Number of connected game controllers.
    int GamepadCount() const { return static_cast<int>(pads_.size()); }

    // ---- cursor lock ----------------------------------------------------------------------
    void SetCursorLock(CursorLockMode mode);
    CursorLockMode CursorLock() const { return lockMode_; }
    /// Called whenever the lock mode changes, to apply it to the window (owned by the caller).
    void SetCursorApplier(std::function<void(CursorLockMode)> applier);
    /// A mouse (not a touch screen's copy of a finger) has moved or clicked: the cursor lock
    /// means something to the player, and the interface says how to free it.
    bool MouseUsed() const { return mouseUsed_; }
    /// A key of a keyboard (not a mouse button, nor an on-screen button's key) has gone
    /// down: hints that name keys mean something to the player.
    bool KeyboardUsed() const { return keyboardUsed_; }

    // ---- on-screen controls ---------------------------------------------------------------
    /// Sets the value a control (named by its handle) holds on an axis until cleared.
    void SetVirtualAxis(Handle source, std::string_view axis, float value);
    /// Removes every value the control holds.
    void ClearVirtualAxes(Handle source);
    /// Adds movement to an axis for this frame only (touch pads).
    void AddAxisDelta(std::string_view axis, float delta);
    /// An on-screen button holds or releases a key; presses from several sources count.
    void PressVirtualKey(KeyCode key);
    void ReleaseVirtualKey(KeyCode key);

    // ---- injection: devices and tests -----------------------------------------------------
    void InjectKey(KeyCode key, bool down);
    /// Relative mouse motion in pixels (+y downward).
    void InjectMouseMotion(const Vec2& deltaPixels);
    /// Absolute mouse position in screen pixels.
    void InjectMousePosition(const Vec2& position);
    /// Mouse button 0 left, 1 right, 2 middle; the left button also acts as a finger.
    void InjectMouseButton(int button, bool down, const Vec2& position);
    /// Mouse wheel steps (positive away from the user).
    void InjectMouseWheel(float steps);
    /// A finger of the touch screen; `finger` is the platform's id of it.
    void InjectTouch(int64_t finger, PointerPhase phase, const Vec2& position);
    /// A game controller was plugged in or out; `pad` is the platform's id of it.
    void InjectGamepadConnected(int pad, bool connected);
    /// Stick values -1..1 (+y downward), trigger values 0..1.
    void InjectGamepadAxis(int pad, GamepadAxis axis, float value);
    void InjectGamepadButton(int pad, GamepadButton button, bool down);
    /// A reading of the device's accelerometer: the acceleration it feels (gravity's reaction,
    /// pointing away from the ground) in its screen axes, m/s². A zero vector is ignored.
    void InjectAcceleration(const Vec3& accel);
    /// Sets the tilt directly (a gravity direction, normalised here; zero is ignored).
    void InjectTilt(const Vec3& gravity);
    /// The window lost the focus (or the app went to the background): keys and buttons held
    /// are let go, the mouse's press and the touches are cancelled (the UI ends their presses
    /// with a cancelled pointer-up, so on-screen buttons and sticks let go too), and the
    /// cursor is freed.
    void InjectFocusLost();
    /// Which key a gamepad button acts as (KeyCode::None for nothing).
    void SetGamepadMapping(GamepadButton button, KeyCode key);
    KeyCode GamepadMapping(GamepadButton button) const;

    // ---- recording and replay -------------------------------------------------------------
    /// Called with every device input as it arrives, tagged with the frame whose snapshot
    /// takes it in (empty: nobody listens).
    void SetRecorder(std::function<void(const InputEvent&)> recorder);
    /// Plays recorded inputs back: each frame's snapshot first takes in the inputs recorded
    /// for that frame (`events` in frame order), and from now on inputs from devices, bots and
    /// tests are ignored, so that the play repeats exactly.
    void SetReplay(std::vector<InputEvent> events);
    bool Replaying() const { return replaying_; }

    // ---- frame loop -----------------------------------------------------------------------
    void FrameBegin(World& world) override;
    /// Takes the snapshot of frame `frame` unless it was taken already; the UI system calls it
    /// so that the order in which the two subsystems were installed does not matter.
    void BeginFrame(uint64_t frame, float unscaledDeltaTime);

private:
    // Entry guard of the injection calls: records the input, or refuses it during a replay.
    class Intake {
    public:
        Intake(InputService& service, const InputEvent& event);
        ~Intake() { --service_.intakeDepth_; }
        Intake(const Intake&) = delete;
        Intake& operator=(const Intake&) = delete;
        explicit operator bool() const { return accepted_; }

    private:
        InputService& service_;
        bool accepted_ = true;
    };
    void Apply(const InputEvent& event);

    struct Pad {
        int id = 0;
        std::array<float, kGamepadAxisCount> axes{};     // as of this frame's snapshot
        std::array<float, kGamepadAxisCount> pending{};  // as last reported
        std::array<bool, kGamepadButtonCount> buttons{};
    };
    struct VirtualAxis {
        Handle source;
        int axis = 0;
        float value = 0;
    };
    struct Finger {
        int64_t platformId = 0;
        int pointerId = 0;
        Vec2 position{0, 0};
        Vec2 pressPosition{0, 0};
    };

    int AxisIndex(std::string_view axis) const;
    int AxisIndexOrAdd(std::string_view axis);
    void SourceDown(KeyCode key);
    void SourceUp(KeyCode key);
    void RefreshHeld(KeyCode key);
    void QueuePointer(int pointerId, PointerPhase phase, const Vec2& position, const Vec2& delta,
                      const Vec2& pressPosition);
    Pad* FindPad(int id);
    void SetPadButton(Pad& pad, GamepadButton button, bool down);

    InputSettings settings_;
    uint64_t snapshotFrame_ = UINT64_MAX;
    float frameDt_ = 0;

    // Per key: sources holding it (keyboard, mouse, pad buttons, on-screen buttons), edges
    // since the last snapshot, and the snapshot itself.
    std::array<bool, kKeyCodeCount> keyboardHeld_{};
    std::array<int, kKeyCodeCount> sources_{};
    std::array<int, kKeyCodeCount> pressesPending_{};
    std::array<int, kKeyCodeCount> releasesPending_{};
    std::array<bool, kKeyCodeCount> held_{};
    std::array<bool, kKeyCodeCount> down_{};
    std::array<bool, kKeyCodeCount> up_{};
    std::array<KeyCode, kGamepadButtonCount> padMapping_{};

    std::vector<std::string> axisNames_;
    std::vector<float> frameDeltas_;  // per axis, this frame's summed movement
    std::vector<VirtualAxis> virtualAxes_;
    Vec2 mouseDeltaPending_{0, 0};
    Vec2 frameMouseDelta_{0, 0};  // this frame's mouse movement, pixels
    float wheelPending_ = 0, frameWheel_ = 0;
    Vec2 mousePosition_{0, 0};
    bool mouseFinger_ = false;
    Vec2 mousePressPosition_{0, 0};
    // Per pointer id: bit 0 claimed by a UI element until it lifts, bit 1 claimed at some
    // time in this frame, bit 2 its lift is queued for the next frame, bit 3 it lifts in
    // this frame's events (the claim ends at the next snapshot).
    std::vector<uint8_t> claims_;
    bool mouseButtonClaimed_ = false;  // the left button's press belongs to a UI element

    std::vector<Pad> pads_;
    std::vector<Finger> fingers_;
    std::vector<PointerEvent> pendingPointers_, framePointers_;

    Vec3 tilt_{0.0f, -1.0f, 0.0f};
    Vec3 pendingTilt_{0.0f, -1.0f, 0.0f};  // the sensor's last report, taken in at the snapshot
    bool tiltPending_ = false;
    bool tiltSensor_ = false;
    float emulatedRoll_ = 0.0f;  // degrees, the key-driven tilt of a desktop

    CursorLockMode lockMode_ = CursorLockMode::None;
    bool mouseUsed_ = false;
    bool keyboardUsed_ = false;
    std::function<void(CursorLockMode)> applier_;

    std::function<void(const InputEvent&)> recorder_;
    std::vector<InputEvent> replay_;
    size_t replayNext_ = 0;
    bool replaying_ = false;
    bool feeding_ = false;  // the replay itself is injecting
    int intakeDepth_ = 0;   // injection calls in progress (they call one another)
};

}  // namespace Engine
