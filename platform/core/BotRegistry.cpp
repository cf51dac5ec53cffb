/*
 * Keeps the scripted players in one map shared by the whole process, filled by Add and read by
 * Find and All, from which Listing builds its text. Add refuses a bot without a function to make
 * it, so Make has one to call for any registered bot.
 */
#include "platform/core/BotRegistry.h"

#include <map>

#include "platform/core/Log.h"

namespace Engine {

namespace {

// Built on first use, so bots can register during static initialisation, whatever the order of the
// source files.
std::map<std::string, BotInfo, std::less<>>& Bots() {
    static std::map<std::string, BotInfo, std::less<>> bots;
    return bots;
}

}  // namespace

std::unique_ptr<Subsystem> BotInfo::Make(const BotPlay& play) const {
    return createPlaying ? createPlaying(play) : create();
}

namespace BotRegistry {

bool Add(BotInfo bot) {
    if (bot.name.empty() || (!bot.create && !bot.createPlaying)) {
        Log::Error("[Bots] a bot needs a name and a way to make it");
        return false;
    }
    // Copied because emplace may move from `bot` even when it refuses the name, which the message
    // still needs.
    const std::string name = bot.name;
    if (!Bots().emplace(name, std::move(bot)).second) {
        Log::Error("[Bots] two bots are registered under the name \"", name,
                   "\"; the second is refused");
        return false;
    }
    return true;
}

const BotInfo* Find(std::string_view name) {
    // The transparent comparator lets a string_view be looked up without building a string.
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
    for (const BotInfo* b : All()) {
        out += "  " + b->name + ": " + b->summary;
        if (!b->scene.empty()) out += " (needs --scene " + b->scene + ")";
        if (b->createPlaying) out += " (takes --input and --mode)";
        out += "\n";
    }
    return out.empty() ? std::string("  (none)\n") : out;
}

}  // namespace BotRegistry

}  // namespace Engine
