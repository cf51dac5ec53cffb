// The level bot: plays levels from the main menu to the stored progress through the inputs a
// player uses. It presses menu buttons with touches, drives with the driving keys, and works
// the excavator's arm with the arm keys held and released. It reads only what a player sees
// (where the man, the machines and the bucket are, which buttons show) and the level's goals,
// which tell it where to head next.
//
// It prints one line per mission step reached with the game time, ends the run with exit
// code 0 once the last level's progress key is stored, and with 1 naming the step it was
// stuck at when a step takes longer than its time-out.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Subsystem.h"
#include "platform/input/KeyCode.h"
#include "platform/math/Math.h"

namespace Engine {
class Object;
class InputService;
class UiButton;
}  // namespace Engine

class LevelGoals;
namespace Gaitwork::Player {
class PlayerController;
}

class LevelBot : public Engine::Subsystem {
public:
    /// Plays the levels with these indexes in order.
    explicit LevelBot(std::vector<int> levels);

    void FrameBegin(Engine::World& world) override;
    void SceneLoaded(Engine::World& world) override;

    /// Game seconds a single mission step may take before the bot gives up.
    static constexpr double kStepTimeout = 240.0;

private:
    enum class Stage { MainMenu, ModeSelection, LevelList, Playing, Finished };
    enum class Task { None, Walk, Drive, Pick, Drop, Finish };

    // Menus.
    void Menus(Engine::World& world);
    bool Press(Engine::World& world, const char* op, int arg = -1);
    Engine::UiButton* FindButton(Engine::World& world, const char* op, int arg = -1);
    // The level.
    void Play(Engine::World& world);
    void BeginStep(Engine::World& world, LevelGoals& goals, int index);
    void Walk(Engine::World& world, const Engine::Vec3& target);
    void Drive(Engine::World& world, const Engine::Vec3& target);
    void Dig(Engine::World& world, const Engine::Vec3& target, bool leaveAfter);
    Engine::Vec3 NextPoint(const Engine::Vec3& at, const Engine::Vec3& goal, float reach);
    void Stick(const Engine::Vec2& value);
    void Hold(Engine::KeyCode key, bool down);
    void ReleaseAll();
    void Stuck(Engine::World& world, const std::string& why);

    std::vector<int> levels_;
    size_t current_ = 0;  // index into levels_
    Stage stage_ = Stage::MainMenu;
    double stageSince_ = 0.0;
    double lastPress_ = -1.0;

    Engine::InputService* input_ = nullptr;
    std::vector<Engine::KeyCode> held_;
    bool padConnected_ = false;
    Engine::Vec2 stick_{0.0f};

    // Mission state.
    int step_ = -1;  // index of the current goal in the level's goals
    Task task_ = Task::None;
    double stepSince_ = 0.0;
    std::string stepName_;
    bool inside_ = false;         // the bucket reached the volume (for picks: now leave it)
    bool markerReached_ = false;  // the completion marker was touched: wait for the panel
    // Driving: progress check for backing out of a jam.
    Engine::Vec3 lastPlace_{0.0f};
    double lastProgress_ = 0.0;
    double reverseUntil_ = -1.0;
    size_t routeIndex_ = 0;
    std::vector<Engine::Ref<Engine::Object>> route_;
    // Found once and kept while they live: the level's goals, the man's controller, the bucket.
    Engine::Ref<LevelGoals> goals_;
    Engine::Ref<Gaitwork::Player::PlayerController> walker_;
    Engine::Ref<Engine::Object> bucket_;
    // Arm: the observed effect of each arm key on the bucket, in (radial, height) metres per
    // second, updated while the key is held alone.
    struct ArmKey {
        Engine::KeyCode key;
        Engine::Vec2 effect{0.0f};
        double lastTried = -1.0;
    };
    std::array<ArmKey, 6> arm_{};
    int armHeld_ = -1;
    double armSince_ = 0.0;
    Engine::Vec2 armStart_{0.0f};
    // Swing: the bearing change per second that the E key gives (0: not learnt yet).
    float swingRate_ = 0.0f;
    double swingProbeSince_ = -1.0;
    float swingProbeStart_ = 0.0f;
    int swingWay_ = 0;  // the way being turned, kept near half a turn
};
