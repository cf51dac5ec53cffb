// Scripted players. A bot plays the game through the inputs a player uses (buttons, axes,
// keys, touches) and ends the run with `World::Quit(code)`: 0 when it reached its goal, 1 when
// it got stuck. Game modules register their bots; `sitework --bot NAME` adds one to the world.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Subsystem.h"

namespace Engine {

/// One registered bot.
struct BotInfo {
    std::string name;     // the --bot value
    std::string summary;  // one line for the list of bots
    /// Makes the bot for a run; it is added to the world as its last subsystem, after the
    /// facilities, before the first scene loads.
    std::function<std::unique_ptr<Subsystem>()> create;
};

namespace BotRegistry {
/// Registers a bot. Registering a second bot under a name already taken is an error in the
/// log, and returns false (the first one stays).
bool Add(BotInfo bot);
/// The bot of this name, or null.
const BotInfo* Find(std::string_view name);
/// Every registered bot, by name.
std::vector<const BotInfo*> All();
/// "name: summary" lines of every bot, for messages that list them.
std::string Listing();
}  // namespace BotRegistry

}  // namespace Engine
