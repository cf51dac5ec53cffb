// Scripted players. A bot plays the game through the inputs a player uses (buttons, axes,
// keys, touches) and ends the run with `World::Quit(code)`: 0 when it reached its goal, 1 when
// it got stuck. Game modules register their bots; `sitework --bot NAME` adds one to the world.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Subsystem.h"

namespace Engine {

/// How a bot that plays as a player does gives its input (`--input`, `--mode`).
struct BotPlay {
    bool touch = false;   // fingers on the on-screen controls (and device tilt) only
    std::string mode;     // "buttons", "wheel", "tilt", or empty to keep the stored mode
    uint64_t seed = 1;    // the run's --seed, for a bot that makes up its own input
    int64_t frames = -1;  // the frames the run lasts (--seconds, --frames, a replay); -1: no end
};

/// One registered bot.
struct BotInfo {
    std::string name;     // the --bot value
    std::string summary;  // one line for the list of bots
    /// Makes the bot for a run; it is added to the world as its last subsystem, after the
    /// facilities, before the first scene loads.
    std::function<std::unique_ptr<Subsystem>()> create;
    /// The scene the bot plays in, given with --scene; empty: the game's first scene.
    std::string scene;
    /// Set for a bot that plays as a player does, by keys or by touch, in a chosen control
    /// mode: makes it for the way asked for (`create` may then be left empty). A bot without
    /// it refuses --input and --mode.
    std::function<std::unique_ptr<Subsystem>(const BotPlay&)> createPlaying;

    /// Makes the bot, the way asked for when it takes one.
    std::unique_ptr<Subsystem> Make(const BotPlay& play) const;
};

namespace BotRegistry {
/// Registers a bot. Registering a second bot under a name already taken is an error in the
/// log, and returns false (the first one stays).
bool Add(BotInfo bot);
/// The bot of this name, or null.
const BotInfo* Find(std::string_view name);
/// Every registered bot, by name.
std::vector<const BotInfo*> All();
/// "name: summary" lines of every bot with the scene it needs and whether it takes --input
/// and --mode, for messages that list them.
std::string Listing();
}  // namespace BotRegistry

}  // namespace Engine
