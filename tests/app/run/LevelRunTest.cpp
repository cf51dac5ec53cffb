// Every level played end to end by the level bot, headless, through the real menus: it must
// reach the level's completion within a bound of game time and store the level's progress.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/store/Store.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

// Game seconds a level may take from the main menu to its completion panel.
constexpr double kLevelBound = 400.0;

int RunExe(const std::string& args) {
    const std::string cmd = std::string(SW_SITEWORK_EXE) + " " + args + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadLog(const std::string& dataDir) {
    std::ifstream in(dataDir + "/sitework.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A data folder whose store says that the levels before `level` are done, so that the
// level list lets the bot choose it.
void SeedStore(const std::string& dataDir, int level) {
    std::unique_ptr<Store> store = Store::Open(Store::FileIn(dataDir));
    ASSERT_NE(store, nullptr);
    for (int i = 0; i < level; ++i) store->SetInt("Level" + std::to_string(i), 1);
}

class LevelRun : public ::testing::TestWithParam<int> {};

TEST_P(LevelRun, BotCompletesTheLevel) {
    const int level = GetParam();
    Testing::TempDir played;
    SeedStore(played.Path(), level);
    ASSERT_EQ(
        RunExe("--headless --bot level" + std::to_string(level) + " --data-dir " + played.Path()),
        0)
        << ReadLog(played.Path());
    const std::string log = ReadLog(played.Path());
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        log, m,
        std::regex("\\[LevelBot\\] level " + std::to_string(level) + " complete at ([0-9.]+) s")))
        << log;
    EXPECT_LT(std::stod(m[1].str()), kLevelBound);
    EXPECT_EQ(Store::Open(Store::FileIn(played.Path()))->GetInt("Level" + std::to_string(level)),
              1);
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelRun, ::testing::Range(0, 5));

}  // namespace
