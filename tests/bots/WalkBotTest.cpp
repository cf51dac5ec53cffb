// The scripted player of the walking test area, in the game as the executable builds it.
#include <memory>
#include <string>

#include "app/Facilities.h"
#include "bots/WalkBot.h"
#include "platform/core/World.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

// The scripted player of the area walks, turns and runs the man, and says so with exit code 0;
// in a scene without a player it gives up with 1.
TEST(WalkBot, WalksTheManOrGivesUp) {
    for (const char* scene : {"PlayerTest", "ProvingGround"}) {
        SCOPED_TRACE(scene);
        Testing::CheckedLog log;
        Testing::TempDir dataDir;
        RegisterEngineTypes();
        World world(1);
        AppOptions options;
        options.headless = true;
        Facilities facilities;
        std::string error;
        ASSERT_TRUE(InstallFacilities(world, options, dataDir.Path(), facilities, error)) << error;
        world.AddSubsystem(std::make_unique<WalkBot>());
        ASSERT_TRUE(world.LoadSceneNow(scene));
        for (int i = 0; i < 30 * 10 && !world.QuitRequested(); ++i)
            world.RunFrames(1, 1.0f / 30.0f);
        ASSERT_TRUE(world.QuitRequested());
        const bool player = std::string(scene) == "PlayerTest";
        EXPECT_EQ(world.ExitCode(), player ? 0 : 1);
        EXPECT_EQ(log.ErrorCount(), player ? 0u : 1u);
        if (!player) {
            EXPECT_TRUE(log.ContainsError("[WalkBot] no player controller with a character"));
        }
    }
}

}  // namespace
