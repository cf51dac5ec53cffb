// End-to-end runs of the engine as the game builds it: the Sandbox scene stepped headless,
// and the executable's exit codes, headless and with a window.
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>

#include "app/ReplaySession.h"
#include "bots/sandbox/Sandbox.h"
#include "platform/assets/Settings.h"
#include "platform/assets/SettingsSchema.h"
#include "platform/core/AssetRegistry.h"
#include "tests/support/GameWorld.h"

using namespace Engine;

namespace {

struct RunResult {
    uint64_t hash = 0;      // every object's world placement, bit for bit
    float lowestCrate = 0;  // how far the highest-starting crate fell
    size_t errors = 0;
};

RunResult RunSandbox(uint64_t seed, int frames) {
    Testing::CheckedLog log;
    RunResult result;
    {
        Testing::GameWorld game(seed);
        EXPECT_TRUE(game.Open());
        World& world = *game;
        RegisterSandboxScene(world);
        EXPECT_TRUE(world.LoadSceneNow("Sandbox"));
        float startY = -1e9f;
        Ref<Object> highest;
        for (const auto& o : world.Objects())
            if (o->Name().find("Crate") != std::string::npos &&
                o->GetTransform().Position().y > startY) {
                startY = o->GetTransform().Position().y;
                highest = o.get();
            }
        world.RunFrames(frames, 1.0f / 60.0f);
        result.hash = ReplaySession::PlacementHash(world);
        result.lowestCrate = highest ? startY - highest->GetTransform().Position().y : 0.0f;
    }
    result.errors = log.ErrorCount();
    return result;
}

TEST(HeadlessRun, SandboxRunsAreDeterministic) {
    const RunResult a = RunSandbox(7, 240);
    const RunResult b = RunSandbox(7, 240);
    EXPECT_EQ(a.hash, b.hash);
    EXPECT_GT(a.lowestCrate, 0.5f);  // the simulation really ran: crates fell
    EXPECT_EQ(a.errors, 0u);
}

int RunExe(const std::string& args, const std::string& environment = {}) {
    const std::string cmd =
        environment + " " + std::string(SW_SITEWORK_EXE) + " " + args + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(HeadlessRun, ExecutableExitCodes) {
    Testing::TempDir dir;
    const std::string data = " --data-dir " + dir.Path();
    EXPECT_EQ(RunExe("--headless --frames 30" + data), 0);
    EXPECT_EQ(RunExe("--headless --seconds 0.5 --frame-time 0.05" + data), 0);
    EXPECT_EQ(RunExe("--help"), 0);
    EXPECT_EQ(RunExe("--frames nine" + data), 2);
    EXPECT_EQ(RunExe("--no-such-flag" + data), 2);
    // Out of range values end at once instead of running (or hanging) for ever.
    EXPECT_EQ(RunExe("--headless --seconds 4e7" + data), 2);
    EXPECT_EQ(RunExe("--headless --seconds 1 --frame-time 1e-300" + data), 2);
    // A settings file that never ends is refused before it is read.
    EXPECT_EQ(RunExe("--headless --frames 1 --settings /dev/zero" + data), 2);
    // A first scene that does not exist, or is invalid, is bad input too.
    EXPECT_EQ(RunExe("--headless --frames 3 --scene NoSuchScene" + data), 2);
    Testing::TempDir assets;
    std::filesystem::copy_file(AssetRegistry::FileFor("settings.json"),
                               assets.Path() + "/settings.json");
    std::filesystem::create_directories(assets.Path() + "/scenes");
    std::ofstream(assets.Path() + "/scenes/Broken.json") << "{\"objects\": [";
    EXPECT_EQ(
        RunExe("--headless --frames 3 --scene Broken" + data, "SW_ASSETS_DIR=" + assets.Path()), 2);
    EXPECT_EQ(RunExe("--headless --bot nobody" + data), 2);
    EXPECT_EQ(RunExe("--bot help"), 0);
    // Only the bots that play as a player does take the way to play.
    EXPECT_EQ(RunExe("--headless --bot menu --input touch" + data), 2);
    EXPECT_EQ(RunExe("--headless --frames 30 --scene Sandbox" + data), 0);
}

// The menu tour: every menu button pressed, level 0 completed and opened in the list, and
// the quit dialog's Yes ending the run with code 0; then the rewarded video's payment.
TEST(HeadlessRun, MenuTourAndRewardedBotsReachTheirGoals) {
    Testing::TempDir dir;
    const std::string data = " --data-dir " + dir.Path();
    EXPECT_EQ(RunExe("--headless --bot menu" + data), 0);
    EXPECT_EQ(RunExe("--headless --bot rewarded" + data), 0);
}

// The range played with fingers on the man's touch panel: the weapon buttons come up, the
// pistol and the rifle spend bullets and leave holes, and the rocket throws the dummies limp.
TEST(HeadlessRun, TheRangeBotShootsUpTheRangeByTouch) {
    Testing::TempDir dir;
    EXPECT_EQ(RunExe("--headless --scene WeaponRange --bot range --data-dir " + dir.Path()), 0);
}

// With a window, GL and the sound device in use: under the sanitizers the leak checker runs at
// exit, and what the system's GL and sound libraries keep must not fail the run.
TEST(WindowedRun, ExitsCleanly) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    Testing::TempDir dir;
    EXPECT_EQ(RunExe("--frames 5 --data-dir " + dir.Path()), 0);
}

// The width and height a PNG file gives in its header, or 0 x 0.
std::pair<int, int> PngSize(const std::string& path) {
    unsigned char h[24] = {};
    std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(h), sizeof h);
    auto word = [&](int at) { return h[at] << 24 | h[at + 1] << 16 | h[at + 2] << 8 | h[at + 3]; };
    return {word(16), word(20)};
}

// --window opens the window at the size asked, landscape or portrait, also beyond the
// display's default size, and the screenshot has that size; a bad size exits 2 at once.
TEST(WindowedRun, TheWindowOpensAtTheSizeAsked) {
    SW_REQUIRE_DEVICE(std::getenv("DISPLAY"), "no display");
    Testing::TempDir dir;
    for (const auto& [w, h] : {std::pair{900, 700}, {2340, 1080}, {720, 1280}}) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        SCOPED_TRACE(size);
        const std::string shot = dir.Path() + "/" + size + ".png";
        EXPECT_EQ(RunExe("--scene PlayerTest --window " + size + " --screenshot " + shot +
                         " --at 0.1 --data-dir " + dir.Path()),
                  0);
        EXPECT_EQ(PngSize(shot), std::pair(w, h));
    }
    EXPECT_EQ(RunExe("--window 1280 --data-dir " + dir.Path()), 2);
}

TEST(HeadlessRun, ShippedSettingsGiveEveryKeyTheModulesDeclare) {
    RegisterEngineTypes();
    Settings s;
    std::string error;
    ASSERT_TRUE(Settings::Load("", s, error)) << error;
    ASSERT_FALSE(SettingsSchema::Keys().empty());
    for (const SettingKey& key : SettingsSchema::Keys()) {
        ASSERT_NE(s.Find(key.name), nullptr) << key.name;
        EXPECT_FALSE(s.Find(key.name)->empty()) << key.name;
    }
    for (const char* key : {"developerPage", "privacyPolicyPage", "myAdBannerID", "myAdRewardedID"})
        EXPECT_NE(SettingsSchema::Find(key), nullptr) << key;
}

}  // namespace
