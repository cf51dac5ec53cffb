/*
 * Checks the registry that finds bots by name, makes them and lists them. An entry carries either
 * a plain factory or one that takes a BotPlay, and callers use the same Make for both.
 */
#include <gtest/gtest.h>

#include "platform/core/BotRegistry.h"
#include "platform/core/Log.h"

using namespace Engine;

namespace {

// A bot that remembers how it was asked to play.
class PlayedBot : public Subsystem {
public:
    explicit PlayedBot(BotPlay p) : play(std::move(p)) {}
    BotPlay play;
};

TEST(BotRegistry, PlayingBotsAreMadeTheWayAskedAndTheListSaysWhatEachNeeds) {
    LogCapture log;
    ASSERT_TRUE(BotRegistry::Add({"test-yard", "drives round the yard",
                                  [] { return std::make_unique<Subsystem>(); }, "TestYard"}));
    // The plain factory is null and the scene is empty, so only the last field can make this bot.
    ASSERT_TRUE(
        BotRegistry::Add({"test-player", "plays like a player", nullptr, {}, [](const BotPlay& p) {
                              return std::make_unique<PlayedBot>(p);
                          }}));
    // Neither a way to make it, nor a second bot under a name taken.
    EXPECT_FALSE(BotRegistry::Add({"test-nothing", "makes nothing", nullptr}));
    EXPECT_FALSE(
        BotRegistry::Add({"test-yard", "again", [] { return std::make_unique<Subsystem>(); }}));
    // One error for each refused entry.
    EXPECT_EQ(log.ErrorCount(), 2u);
    EXPECT_EQ(BotRegistry::Find("test-nothing"), nullptr);

    const std::unique_ptr<Subsystem> made = BotRegistry::Find("test-player")->Make({true, "wheel"});
    // Make returns the base type; the cast shows that the factory taking a BotPlay ran.
    const auto* played = dynamic_cast<const PlayedBot*>(made.get());
    ASSERT_NE(played, nullptr);
    EXPECT_TRUE(played->play.touch);
    EXPECT_EQ(played->play.mode, "wheel");
    // The plain factory takes no arguments, so an empty BotPlay is enough.
    EXPECT_NE(BotRegistry::Find("test-yard")->Make({}), nullptr);

    const std::string list = BotRegistry::Listing();
    EXPECT_NE(list.find("  test-yard: drives round the yard (needs --scene TestYard)\n"),
              std::string::npos)
        << list;
    EXPECT_NE(list.find("  test-player: plays like a player (takes --input and --mode)\n"),
              std::string::npos)
        << list;
}

}  // namespace
