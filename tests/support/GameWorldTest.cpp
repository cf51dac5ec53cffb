// The game fixture itself: a tap reaches only what a finger could reach and says so when it
// cannot, and each game world keeps its store in a data folder of its own.
#include <gtest/gtest-spi.h>

#include <filesystem>

#include "platform/store/Store.h"
#include "tests/support/GameWorld.h"

namespace {

TEST(GameWorld, TapsOnlyWhatAFingerCouldReach) {
    Testing::CheckedLog log;
    Testing::GameWorld game;
    ASSERT_TRUE(game.Start("MainMenu"));
    game.Run(0.1);
    // The settings panel is closed: its buttons are there but out of a finger's reach.
    EXPECT_NONFATAL_FAILURE(game.Tap("GyroButton"), "GyroButton cannot be tapped");
    EXPECT_NONFATAL_FAILURE(game.Tap("NoSuchButton"), "NoSuchButton cannot be tapped");
    EXPECT_EQ(game.GetStore().GetInt("Control"), 0);
    ASSERT_TRUE(game.Tap("SettingButton"));
    ASSERT_TRUE(game.Tap("GyroButton"));
    EXPECT_EQ(game.GetStore().GetInt("Control"), 1);
}

TEST(GameWorld, EachWorldStoresInAFolderOfItsOwn) {
    Testing::CheckedLog log;
    std::string first;
    {
        Testing::GameWorld a, b;
        ASSERT_TRUE(a.Start("MainMenu"));
        ASSERT_TRUE(b.Start("MainMenu"));
        EXPECT_NE(a.DataDir(), b.DataDir());
        ASSERT_TRUE(a.GetStore().SetInt("Control", 2));
        EXPECT_EQ(b.GetStore().GetInt("Control"), 0);
        // A restart on the same folder finds what the last run stored.
        ASSERT_TRUE(a.Restart("MainMenu"));
        EXPECT_EQ(a.GetStore().GetInt("Control"), 2);
        first = a.DataDir();
    }
    EXPECT_FALSE(std::filesystem::exists(first));
}

}  // namespace
