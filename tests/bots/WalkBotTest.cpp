// The scripted player of the walking test areas, in the game as the executable builds it.
#include <memory>
#include <string>

#include "bots/WalkBot.h"
#include "platform/core/World.h"
#include "tests/support/GameWorld.h"

using namespace Engine;

namespace {

// In "PlayerTest" the bot walks, turns and runs the man; in "ProvingGround" it walks him over
// every floor of the water area, swims across the pond and climbs out, then climbs the 1.4 m
// ledge, walks up the steps and through the narrow corridor, and aims beside the corridor's wall
// (the camera goes over the open shoulder), and last climbs the steps up the drop tower, walks
// off it, goes limp and gets up. Both end with 0.
TEST(WalkBot, WalksTheManThroughEachArea) {
    struct Case {
        const char* scene;
        double seconds;  // at most
    };
    for (const Case& c : {Case{"PlayerTest", 10.0}, Case{"ProvingGround", 180.0}}) {
        SCOPED_TRACE(c.scene);
        Testing::CheckedLog log;
        Testing::GameWorld game;
        ASSERT_TRUE(game.Open());
        World& world = *game;
        world.AddSubsystem(std::make_unique<WalkBot>());
        ASSERT_TRUE(world.LoadSceneNow(c.scene));
        for (int i = 0; i < 30 * c.seconds && !world.QuitRequested(); ++i)
            world.RunFrames(1, 1.0f / 30.0f);
        ASSERT_TRUE(world.QuitRequested());
        EXPECT_EQ(world.ExitCode(), 0);
        EXPECT_EQ(log.ErrorCount(), 0u);
        if (std::string(c.scene) == "ProvingGround") {
            EXPECT_TRUE(
                log.Contains("[WalkBot] the water legs are done: legs 6 of 6, swam, "
                             "steps heard on Default, Dirt, Grass, Wood, Stone, Metal, "
                             "Snow, Water"));
            EXPECT_TRUE(
                log.Contains("[WalkBot] the climbing legs are done: legs 13 of 13, "
                             "climbed the ledge, stood on the landing, walls on both "
                             "shoulders, aimed past the wall"));
            EXPECT_TRUE(log.Contains("[WalkBot] the drop tower legs are done: legs 7 of 7"));
            EXPECT_TRUE(log.Contains("went limp, got up"));
        }
    }
}

// A scene without a player controller: the bot gives up with 1 and says why.
TEST(WalkBot, GivesUpWithoutAPlayer) {
    Testing::CheckedLog log;
    Testing::GameWorld game;
    ASSERT_TRUE(game.Open());
    World& world = *game;
    world.AddSubsystem(std::make_unique<WalkBot>());
    ASSERT_TRUE(world.LoadSceneNow("VehicleYard"));
    for (int i = 0; i < 30 * 5 && !world.QuitRequested(); ++i) world.RunFrames(1, 1.0f / 30.0f);
    ASSERT_TRUE(world.QuitRequested());
    EXPECT_EQ(world.ExitCode(), 1);
    EXPECT_TRUE(log.ContainsError("[WalkBot] no player controller with a character"));
}

}  // namespace
