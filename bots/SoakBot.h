// The soak: plays the game in a loop for the whole run (`--bot soak --seconds N`): every
// level from the main menu with the level bot, then the character test ground with the tour
// bot, then the main menu again, with seeded random extra input on top (SoakChaos). It checks
// every frame (SoakChecks) and ends the run with 1 naming the first fault: a non-finite pose
// or velocity, a character, machine or body below the world, a goal not reached within its
// time (the playing bot's time-outs), an error line. On the run's last frame it reports the
// frames, cycles, peak and final memory, the memory against the end of the warm-up cycles, and
// the worst frame time, and ends with 0.
#pragma once

#include <memory>
#include <string>

#include "bots/SoakChaos.h"
#include "bots/SoakChecks.h"
#include "platform/core/BotRegistry.h"
#include "platform/core/Subsystem.h"

class SoakBot final : public Engine::Subsystem {
public:
    /// Plays by keys or by touch as `play` asks, with `play.seed` for the extra input, and
    /// reports on frame `play.frames` (without one it plays until something fails).
    explicit SoakBot(Engine::BotPlay play);
    ~SoakBot() override;

    void FrameBegin(Engine::World& world) override;
    void FrameEnd(Engine::World& world) override;
    void SceneUnloading(Engine::World& world) override;
    void SceneLoaded(Engine::World& world) override;

    /// Memory may grow by this share after the warm-up cycles and still count as flat.
    static constexpr double kFlatShare = 0.05;

private:
    enum class Leg { Levels, Tour, Back };
    void StartLevels();
    void StartTour(Engine::World& world);
    void Report(Engine::World& world);
    void Fail(Engine::World& world, const std::string& why);

    Engine::BotPlay play_;
    SoakChaos chaos_;
    SoakChecks checks_;
    Leg leg_ = Leg::Levels;
    std::unique_ptr<Engine::Subsystem> player_;  // the bot playing the current leg
    bool legDone_ = false;                       // the player finished its leg this frame
    double tourSince_ = 0.0;
    int cycles_ = 0;
    bool ended_ = false;
};
