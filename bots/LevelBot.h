// The level bot: plays levels from the main menu to the stored progress through the inputs a
// player uses. It presses menu buttons with taps and, when asked, chooses the vehicle control
// mode in the settings first. It reads only what a player sees (where the man, the machines
// and the bucket are, which controls show) and the level's goals, which tell it where to head
// next.
//
// It plays in one of two ways. By keys: the man walks with a game controller's left stick,
// the machines drive with the driving keys (W A S D) and the arm moves with the arm keys. By
// touch: only fingers on the on-screen controls that a finger can reach at that moment (the
// man's joystick, the vehicle's pedal and arrow buttons or its steering wheel, the arm
// buttons), found on screen by what they drive, and the device's tilt in the tilt mode.
// Fingers stay down across frames as a thumb does; a control that lets go of a press (a
// full-screen ad over it) is pressed again.
//
// It prints one line per mission step reached with the game time, ends the run with exit
// code 0 once the last level's progress key is stored, with 1 naming the step it was stuck
// at when a step takes longer than its time-out, and with 2 when the level list keeps the
// chosen level locked.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/BotRegistry.h"
#include "platform/core/Ref.h"
#include "platform/core/Subsystem.h"
#include "platform/input/KeyCode.h"
#include "platform/math/Math.h"

namespace Engine {
class Component;
class Object;
class InputService;
class UiButton;
class TouchButton;
class TouchJoystick;
class SteeringWheelControl;
class VehicleController;
}  // namespace Engine

class ButtonsControll;
class LevelGoals;
namespace Gaitwork::Player {
class PlayerController;
}

class LevelBot : public Engine::Subsystem {
public:
    /// Plays the levels with these indexes in order, the way `play` asks. With `wrongOrders`
    /// it first tries what a player may do out of order: the man walks into the loading bay
    /// before he takes the truck, and the truck leaves its route and drives past the bay
    /// before it comes back to it.
    LevelBot(std::vector<int> levels, Engine::BotPlay play, bool wrongOrders = false);

    void FrameBegin(Engine::World& world) override;
    void SceneLoaded(Engine::World& world) override;

    /// Called instead of ending the run once the last level is complete (a bot that plays
    /// the levels as part of a longer run); the bot then does nothing more.
    void OnFinished(std::function<void(Engine::World&)> finished) {
        finished_ = std::move(finished);
    }
    bool Finished() const { return stage_ == Stage::Finished; }

    /// Game seconds a single mission step may take before the bot gives up.
    static constexpr double kStepTimeout = 240.0;

private:
    enum class Stage { MainMenu, ModeSelection, LevelList, Playing, Finished };
    enum class Task { None, Walk, Drive, Pick, Drop, Finish };
    // The bot's fingers: one per thumb or control held at the same time.
    enum Finger { kStickFinger, kGasFinger, kSteerFinger, kSwingFinger, kReachFinger, kFingers };

    // Menus.
    void Menus(Engine::World& world);
    bool ChooseMode(Engine::World& world);
    bool Press(Engine::World& world, const char* op, int arg = -1);
    /// The shown button bound to `op` (and `arg`), tappable now unless `tappable` is false.
    Engine::UiButton* FindButton(Engine::World& world, const char* op, int arg = -1,
                                 bool tappable = true);
    void Refuse(Engine::World& world);
    // The level.
    void Play(Engine::World& world);
    void BeginStep(Engine::World& world, LevelGoals& goals, int index);
    void Walk(Engine::World& world, const Engine::Vec3& target);
    void Drive(Engine::World& world, const Engine::Vec3& target);
    void Dig(Engine::World& world, const Engine::Vec3& target, bool leaveAfter);
    Engine::Vec3 NextPoint(const Engine::Vec3& at, const Engine::Vec3& goal, float reach);
    void PlanDetours(Engine::World& world, LevelGoals& goals);
    // The place to head for now: the first detour while any is left, else `goal`.
    Engine::Vec3 Heading(Engine::World& world, const Engine::Vec3& at, const Engine::Vec3& goal,
                         float reach);
    void Stuck(Engine::World& world, const std::string& why);

    // What the bot asks of the controls, given by keys or by fingers.
    void Stick(Engine::World& world, const Engine::Vec2& value);  // x right, y ahead
    /// False when a pedal is wanted and none shows.
    bool Pedals(Engine::World& world, bool gas, bool brake);
    void Steer(Engine::World& world, float amount);  // -1 full left .. 1 full right
    bool TiltSteers(Engine::World& world) const;
    void Right(Engine::World& world, const Engine::VehicleController& vehicle);
    void ArmButton(Engine::World& world, int button, bool down);  // a ButtonType value
    /// Forgets what was learnt of the arm and the swing, to learn it afresh from what the
    /// buttons do now (a stray tap or a pause while one was held teaches the wrong effect).
    void ForgetArm();
    void ReleaseAll();

    // Keys and the game controller.
    void Hold(Engine::KeyCode key, bool down);
    void PadStick(const Engine::Vec2& value);
    // Fingers: keeps `finger` on `widget`, put down at `press` and dragged to `at`; a null
    // widget lifts it. False while the widget cannot be reached or has just been let go.
    bool Touch(Engine::World& world, Finger finger, Engine::Object* widget,
               const Engine::Vec2& press, const Engine::Vec2& at);
    // Keeps `finger` pressed on the centre of `control`; a null control lifts it.
    bool PressCentre(Engine::World& world, Finger finger, const Engine::Component* control);
    void Lift(Finger finger);
    void Tilt(float rollDegrees);
    // The shown on-screen controls that a finger can reach, looked up when the one found
    // before is gone.
    Engine::TouchButton* KeyButton(Engine::World& world, Engine::KeyCode key);
    Engine::SteeringWheelControl* Wheel(Engine::World& world);
    Engine::TouchJoystick* Joystick(Engine::World& world);
    ButtonsControll* ArmPanelButton(Engine::World& world, int button);

    std::vector<int> levels_;
    Engine::BotPlay play_;
    bool wrongOrders_ = false;
    std::function<void(Engine::World&)> finished_;
    // Wrong orders: places to visit before the goal of the step, with how long to stay there.
    struct Detour {
        Engine::Vec3 place;
        double stay;  // game seconds
        std::string what;
    };
    std::vector<Detour> detours_;
    double detourSince_ = -1.0;  // arrived at the first detour at this game time
    size_t current_ = 0;         // index into levels_
    Stage stage_ = Stage::MainMenu;
    double stageSince_ = 0.0;
    double lastPress_ = -1.0;
    bool modeChosen_ = false;

    Engine::InputService* input_ = nullptr;
    std::vector<Engine::KeyCode> held_;
    bool padConnected_ = false;
    Engine::Vec2 padStick_{0.0f};

    struct FingerState {
        int64_t id = 0;  // the platform's id while down, 0 when lifted
        Engine::Ref<Engine::Object> widget;
        Engine::Vec2 at{0.0f};
        uint64_t downFrame = 0;
        float angle = 0.0f;  // on a steering wheel: where the finger is round its centre
    };
    std::array<FingerState, kFingers> fingers_{};
    int64_t nextFinger_ = 5000;  // clear of the taps' and of real fingers' ids
    float roll_ = 0.0f;          // the injected device roll, degrees
    bool tiltSent_ = false;
    uint64_t frame_ = 0;

    // A control found on screen, kept while it shows; one not found is looked for again
    // after a moment.
    template <class T>
    struct Found {
        Engine::Ref<T> ref;
        double nextLook = 0.0;  // game time
    };
    template <class T, class Fits>
    T* Look(Engine::World& world, Found<T>& found, Fits fits);
    std::array<Found<Engine::TouchButton>, 4> keyButtons_{};  // gas, brake, left, right
    Found<Engine::SteeringWheelControl> wheel_;
    Found<Engine::TouchJoystick> joystick_;
    std::array<Found<ButtonsControll>, 8> armButtons_{};

    // Mission state.
    int step_ = -1;  // index of the current goal in the level's goals
    Task task_ = Task::None;
    double stepSince_ = 0.0;
    std::string stepName_;
    bool inside_ = false;         // the bucket reached the volume (for picks: now leave it)
    bool noPedalTold_ = false;    // the log said that no pedal shows
    double tippedSince_ = -1.0;   // the machine driven lies on its side since this game time
    bool pauseAsked_ = false;     // the pause panel was asked for to right it
    double pausedAt_ = 0.0;       // when, game time
    bool markerReached_ = false;  // the completion marker was touched: wait for the panel
    // Driving: progress check for backing out of a jam.
    Engine::Vec3 lastPlace_{0.0f};
    double lastProgress_ = 0.0;
    double reverseUntil_ = -1.0;
    int jams_ = 0;  // jams met in this step
    size_t routeIndex_ = 0;
    std::vector<Engine::Ref<Engine::Object>> route_;
    // Found once and kept while they live: the level's goals, the man's controller, the bucket.
    Engine::Ref<LevelGoals> goals_;
    Engine::Ref<Gaitwork::Player::PlayerController> walker_;
    Engine::Ref<Engine::Object> bucket_;
    // Arm: the observed effect of each reach button (boom, stick, bucket, each way) on the
    // bucket, in (radial, height) metres per second, updated while it is held alone.
    struct ArmControl {
        int button = 0;  // ButtonType value
        Engine::Vec2 effect{0.0f};
        double lastTried = -1.0;
    };
    std::array<ArmControl, 6> arm_{};
    int armHeld_ = -1;
    double armSince_ = 0.0;
    // Where the machine stood when its digging began (the level puts every pick and drop within
    // reach of it), and whether it is being driven back there after something moved it.
    bool parked_ = false;
    Engine::Vec3 parkedAt_{0.0f};
    bool returning_ = false;
    // The bucket's nearest approach to its target in this step, and when it last came nearer.
    float armBest_ = 1e9f;
    double armBestSince_ = 0.0;
    Engine::Vec2 armStart_{0.0f};
    // Swing: the bearing change per second that the right swing gives (0: not learnt yet).
    float swingRate_ = 0.0f;
    double swingProbeSince_ = -1.0;
    float swingProbeStart_ = 0.0f;
    int swingWay_ = 0;      // the way being turned, kept near half a turn
    int swingPressed_ = 0;  // the swing held: 1 right, -1 left, 0 none
    double swingCheckSince_ = 0.0;
    float swingCheckBearing_ = 0.0f;
};
