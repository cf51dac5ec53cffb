// Every level played end to end by the level bot, headless, through the real menus: it must
// reach the level's completion within a bound of game time and store the level's progress.
// The play is recorded, and its replay from the same store must end in the same state.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "tests/app/run/BotRuns.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;
using namespace BotRuns;

namespace {

// Game seconds a level may take from the main menu to its completion panel.
constexpr double kLevelBound = 400.0;

// A data folder whose store says that the levels before `level` are done, so that the
// level list lets the bot choose it.
void SeedStore(const std::string& dataDir, int level) {
    std::unique_ptr<Store> store = Store::Open(Store::FileIn(dataDir));
    ASSERT_NE(store, nullptr);
    for (int i = 0; i < level; ++i) store->SetInt("Level" + std::to_string(i), 1);
}

class LevelRun : public ::testing::TestWithParam<int> {};

TEST_P(LevelRun, BotCompletesTheLevelAndItsReplayEndsTheSame) {
    const int level = GetParam();
    Testing::TempDir played, replayed;
    SeedStore(played.Path(), level);
    SeedStore(replayed.Path(), level);
    const std::string recording = played.Path() + "/play.rec";
    ASSERT_EQ(RunExe("--headless --bot level" + std::to_string(level + 1) + " --record " +
                     recording + " --data-dir " + played.Path()),
              0)
        << ReadLog(played.Path());
    const std::string log = ReadLog(played.Path());
    std::smatch m;
    ASSERT_TRUE(std::regex_search(log, m,
                                  std::regex("\\[LevelBot\\] level " + std::to_string(level + 1) +
                                             " complete at ([0-9.]+) s")))
        << log;
    EXPECT_LT(std::stod(m[1].str()), kLevelBound);
    EXPECT_EQ(Store::Open(Store::FileIn(played.Path()))->GetInt("Level" + std::to_string(level)),
              1);

    EXPECT_EQ(RunExe("--headless --replay " + recording + " --data-dir " + replayed.Path()), 0)
        << ReadLog(replayed.Path());
    EXPECT_NE(ReadLog(replayed.Path()).find("[Replay] the replay ended in the recorded state"),
              std::string::npos);
    EXPECT_EQ(Store::Open(Store::FileIn(replayed.Path()))->GetInt("Level" + std::to_string(level)),
              1);
}

// A level the level list keeps locked is refused at once, naming what comes first.
TEST(LevelBots, LockedLevelIsRefusedNamingTheEarlierLevels) {
    Testing::TempDir fresh;
    EXPECT_EQ(RunExe("--headless --bot level3 --input touch --data-dir " + fresh.Path()), 2);
    EXPECT_NE(ReadLog(fresh.Path()).find("level 3 is locked on this store: finish levels 1 and 2"),
              std::string::npos)
        << ReadLog(fresh.Path());
}

// A recording is refused when it is damaged or was made by another build.
TEST(Replay, ForeignOrDamagedRecordingsAreRefused) {
    Testing::TempDir dir;
    const std::string recording = dir.Path() + "/short.rec";
    ASSERT_EQ(RunExe("--headless --seconds 1 --record " + recording + " --data-dir " + dir.Path()),
              0);
    EXPECT_EQ(RunExe("--headless --replay " + recording + " --data-dir " + dir.Path()), 0);
    std::fstream file(recording, std::ios::in | std::ios::out | std::ios::binary);
    // Inside the content hash: the file checksum no longer matches either. The byte is flipped,
    // not overwritten, so the file changes whatever the hash happens to hold there.
    file.seekg(12);
    const char was = static_cast<char>(file.get());
    file.seekp(12);
    file.put(static_cast<char>(was ^ 0x55));
    file.close();
    EXPECT_EQ(RunExe("--headless --replay " + recording + " --data-dir " + dir.Path()), 2);
    EXPECT_EQ(RunExe("--headless --replay " + dir.Path() + "/none.rec --data-dir " + dir.Path()),
              2);
}

// Where a recording cannot go is found before the play, not after it (exit 2, as for a bad
// flag): the target and whatever sits at it stay as they were, and no temporary file is left.
TEST(Replay, RecordTargetsThatCannotBeWrittenAreRefusedAtStart) {
    namespace fs = std::filesystem;
    Testing::TempDir dir;
    const std::string fifo = dir.Path() + "/pipe.rec";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(dir.Path() + "/folder.rec");
    fs::create_symlink("/dev/null", dir.Path() + "/device.rec");
    const std::string targets[] = {fifo, dir.Path() + "/folder.rec", dir.Path() + "/device.rec",
                                   dir.Path() + "/missing/play.rec"};
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        const auto before = fs::symlink_status(target).type();
        // A refusal after the play would end the run with 1.
        EXPECT_EQ(RunExe("--headless --seconds 1 --record " + target + " --data-dir " + dir.Path()),
                  2);
        EXPECT_EQ(fs::symlink_status(target).type(), before);
    }
    for (const auto& e : fs::directory_iterator(dir.Path()))
        EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos) << e.path();
}

// A replay path that holds no file, or an endless one, is refused at once.
TEST(Replay, ReplayPathsThatAreNoFilesAreRefused) {
    Testing::TempDir dir;
    const std::string fifo = dir.Path() + "/pipe.rec";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {dir.Path(), fifo, std::string("/dev/zero")})
        EXPECT_EQ(RunExe("--headless --replay " + path + " --data-dir " + dir.Path()), 2) << path;
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelRun, ::testing::Range(0, 5));

}  // namespace
