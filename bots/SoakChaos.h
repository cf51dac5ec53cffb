// The random extra input of a soak run, on top of the bot that plays: taps anywhere on the
// screen, bursts of a second game controller's stick and of the device's tilt, the pause panel
// opened and resumed, the device's back button, and full-screen ads closed at once or left
// standing a while. Its choices come from its own seeded generator, so the same seed plays the
// same extra input on the same game.
#pragma once

#include <cstdint>

#include "platform/core/Random.h"
#include "platform/math/Math.h"

namespace Engine {
class InputService;
class UiButton;
class World;
}  // namespace Engine

class SoakChaos {
public:
    explicit SoakChaos(uint64_t seed) : random_(seed) {}

    /// Gives this frame's extra input; with `steering` false only what does not steer the
    /// man (tilt, the pause panel, the back button, ads). True while an ad is left standing:
    /// the playing bot waits as a player who looks away does.
    bool Frame(Engine::World& world, bool steering = true);
    /// Lets go of what is held (a scene is about to change).
    void Release();

    /// How many of each it gave, for the report.
    struct Counts {
        int taps = 0, sticks = 0, tilts = 0, pauses = 0, backs = 0, adsClosed = 0, adsLeft = 0;
    };
    const Counts& Given() const { return counts_; }

private:
    enum class Act { None, Stick, Tilt, Paused };
    void Choose(Engine::World& world, double now, bool steering);
    /// The shown button bound to `op` that a finger can tap now, or null; and a tap on it.
    static Engine::UiButton* FindOp(Engine::World& world, const char* op);
    static bool PressOp(Engine::World& world, const char* op);

    Engine::Random random_;
    Engine::InputService* input_ = nullptr;
    Counts counts_;
    Act act_ = Act::None;
    double actUntil_ = 0.0;  // unscaled seconds: game time stands still while paused
    double nextAct_ = 2.0;
    double adUntil_ = -1.0;  // an ad is left standing until then
    bool adSeen_ = false;
    double strayPauseSince_ = -1.0;  // a pause panel not asked for shows since then
    bool padConnected_ = false;
    bool backDown_ = false;
    int64_t nextFinger_ = 9000;  // clear of the other bots' and of real fingers' ids
};
