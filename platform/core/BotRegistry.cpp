/*
 * Keeps the scripted players in one map sorted by name, which gives All and Listing their order.
 * Entries are added but not removed here, and map nodes do not move, so the pointers from Find and
 * All stay valid as more bots register.
 */
#include "platform/core/BotRegistry.h"

#include <map>

#include "platform/core/Log.h"

namespace Engine {

namespace {

std::map<std::string, BotInfo, std::less<>>& Bots() {
    static std::map<std::string, BotInfo, std::less<>> bots;
    return bots;
}

}  // namespace

namespace BotRegistry {

bool Add(BotInfo bot) {
    if (bot.name.empty() || !bot.create) {
        Log::Error("[Bots] a bot needs a name and a way to make it");
        return false;
    }
    // Copied first, because `bot` is moved from in the next statement and the error message still
    // needs the name.
    const std::string name = bot.name;
    if (!Bots().emplace(name, std::move(bot)).second) {
        Log::Error("[Bots] two bots are registered under the name \"", name,
                   "\"; the second is refused");
        return false;
    }
    return true;
}

const BotInfo* Find(std::string_view name) {
    auto it = Bots().find(name);
    return it == Bots().end() ? nullptr : &it->second;
}

std::vector<const BotInfo*> All() {
    std::vector<const BotInfo*> out;
    for (const auto& [name, bot] : Bots()) out.push_back(&bot);
    return out;
}

std::string Listing() {
    std::string out;
    for (const BotInfo* b : All()) out += "  " + b->name + ": " + b->summary + "\n";
    return out.empty() ? std::string("  (none)\n") : out;
}

}  // namespace BotRegistry

}  // namespace Engine
