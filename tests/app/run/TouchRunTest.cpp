// The level bots playing as a phone player does, headless, from a fresh data folder: by
// fingers on the on-screen controls alone (and the device's tilt in the tilt mode), every
// level in the default mode and the first level in each control mode chosen in the settings;
// and the wrong orders a player tries, after which the level can still be finished. Each play
// is recorded, and the recording shows what the bot's input was made of.
#include <array>
#include <cstdio>

#include "platform/input/InputRecording.h"
#include "tests/app/run/BotRuns.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;
using namespace BotRuns;

namespace {

// Game seconds a level may take from the main menu (or the previous level's completion) to
// its completion panel.
constexpr double kLevelBound = 400.0;

using KindCounts = std::array<size_t, InputEvent::kKindCount>;

KindCounts RecordedKinds(const std::string& recording) {
    InputRecording rec;
    std::string error;
    KindCounts counts{};
    EXPECT_TRUE(rec.Load(recording, error)) << error;
    for (const InputEvent& e : rec.events) ++counts[static_cast<size_t>(e.kind)];
    return counts;
}

size_t Count(const KindCounts& counts, InputEvent::Kind kind) {
    return counts[static_cast<size_t>(kind)];
}

// Fingers, and tilt only where the mode steers by it: no key, mouse or game controller.
void ExpectTouchAlone(const KindCounts& counts, bool tilt) {
    EXPECT_GT(Count(counts, InputEvent::Kind::Touch), 0u);
    EXPECT_EQ(Count(counts, InputEvent::Kind::Tilt) > 0, tilt);
    size_t others = 0;
    for (int k = 0; k < InputEvent::kKindCount; ++k)
        if (k != static_cast<int>(InputEvent::Kind::Touch) &&
            k != static_cast<int>(InputEvent::Kind::Tilt))
            others += counts[static_cast<size_t>(k)];
    EXPECT_EQ(others, 0u);
}

// Checks the completions of a run, one per level from 1 up, each within the bound, and
// prints the game seconds each took.
void ExpectCompletions(const std::string& what, const std::string& log, int levels) {
    const std::vector<Completion> done = Completions(log);
    ASSERT_EQ(done.size(), static_cast<size_t>(levels)) << log;
    double before = 0.0;
    for (int i = 0; i < levels; ++i) {
        EXPECT_EQ(done[static_cast<size_t>(i)].level, i + 1);
        const double took = done[static_cast<size_t>(i)].at - before;
        EXPECT_LT(took, kLevelBound) << "level " << i + 1;
        std::printf("%s: level %d in %.1f game seconds\n", what.c_str(), i + 1, took);
        before = done[static_cast<size_t>(i)].at;
    }
}

TEST(TouchBots, EveryLevelIsFinishedByTouchAlone) {
    Testing::TempDir dir;
    const std::string recording = dir.Path() + "/play.rec";
    ASSERT_EQ(RunExe("--headless --bot levels --input touch --record " + recording +
                     " --data-dir " + dir.Path()),
              0)
        << ReadLog(dir.Path());
    ExpectCompletions("touch buttons", ReadLog(dir.Path()), 5);
    const auto store = OpenStore(dir.Path());
    for (int i = 0; i < 5; ++i) EXPECT_EQ(store->GetInt("Level" + std::to_string(i)), 1) << i;
    ExpectTouchAlone(RecordedKinds(recording), false);
}

struct ModeCase {
    const char* mode;  // --mode
    int control;       // the "Control" the settings store for it
    bool tilt;         // steered by tilting the device
};

void PrintTo(const ModeCase& c, std::ostream* out) {
    *out << c.mode;
}

class TouchModeRun : public ::testing::TestWithParam<ModeCase> {};

// The mode is chosen in the settings as a player does, kept in the store, and level 1 is
// driven with that mode's controls; the replay of the play ends the same.
TEST_P(TouchModeRun, LevelOneIsFinishedInTheModeChosenInTheSettings) {
    const ModeCase& c = GetParam();
    Testing::TempDir played, replayed;
    const std::string recording = played.Path() + "/play.rec";
    ASSERT_EQ(RunExe(std::string("--headless --bot level1 --input touch --mode ") + c.mode +
                     " --record " + recording + " --data-dir " + played.Path()),
              0)
        << ReadLog(played.Path());
    const std::string log = ReadLog(played.Path());
    EXPECT_NE(log.find(std::string("[LevelBot] chose the control mode \"") + c.mode + "\""),
              std::string::npos);
    ExpectCompletions(c.mode, log, 1);
    const auto store = OpenStore(played.Path());
    EXPECT_EQ(store->GetInt("Control"), c.control);
    EXPECT_EQ(store->GetInt("Level0"), 1);
    ExpectTouchAlone(RecordedKinds(recording), c.tilt);

    EXPECT_EQ(RunExe("--headless --replay " + recording + " --data-dir " + replayed.Path()), 0)
        << ReadLog(replayed.Path());
    EXPECT_EQ(OpenStore(replayed.Path())->GetInt("Level0"), 1);
}

INSTANTIATE_TEST_SUITE_P(EveryMode, TouchModeRun,
                         ::testing::Values(ModeCase{"buttons", 0, false},
                                           ModeCase{"wheel", 2, false}, ModeCase{"tilt", 1, true}),
                         [](const auto& param) { return std::string(param.param.mode); });

// The man walks into the loading bay before he takes the truck, and the truck leaves its
// route and drives past the bay: the bay waits for the truck, and the level is finished.
TEST(WrongOrders, TheLevelIsStillFinished) {
    for (const char* input : {"keys", "touch"}) {
        Testing::TempDir dir;
        ASSERT_EQ(RunExe(std::string("--headless --bot wrong-orders --input ") + input +
                         " --data-dir " + dir.Path()),
                  0)
            << input << "\n"
            << ReadLog(dir.Path());
        const std::string log = ReadLog(dir.Path());
        EXPECT_NE(log.find("wrong order: the man stood in the loading bay"), std::string::npos);
        EXPECT_NE(log.find("wrong order: the truck left its route and drove past the loading bay"),
                  std::string::npos);
        ExpectCompletions(std::string("wrong orders by ") + input, log, 1);
    }
}

}  // namespace
