// The tour of the character test ground and a short soak, end to end: the executable run
// headless as a player starts it.
#include <future>
#include <regex>
#include <string>
#include <vector>

#include "tests/app/run/BotRuns.h"
#include "tests/support/EngineFixture.h"

using namespace BotRuns;

namespace {

// The "[Tour] leg N ..." lines of a log, in order.
std::vector<std::string> LegLines(const std::string& log) {
    std::vector<std::string> out;
    const std::regex line("\\[Tour\\] leg [0-9]+ \"[^\"]+\" (passed|failed) at [0-9.]+ s[^\\n]*");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator();
         ++it)
        out.push_back(it->str());
    return out;
}

std::string PlacementHash(const std::string& log) {
    std::smatch m;
    return std::regex_search(log, m, std::regex("\\[Replay\\] placement hash ([0-9a-f]+)"))
               ? m[1].str()
               : std::string();
}

// Every leg passes in both input forms, each with its own line and game time, in order. The
// two forms run side by side, each the length of the whole tour.
TEST(TourRun, EveryLegPassesByKeysAndByTouch) {
    const char* inputs[] = {"keys", "touch"};
    Testing::TempDir dirs[2];
    std::future<int> runs[2];
    for (int k = 0; k < 2; ++k)
        runs[k] = std::async(std::launch::async, RunExe,
                             std::string("--headless --bot tour --scene ProvingGround --input ") +
                                 inputs[k] + " --data-dir " + dirs[k].Path());
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(inputs[k]);
        EXPECT_EQ(runs[k].get(), 0) << ReadLog(dirs[k].Path());
        const std::string log = ReadLog(dirs[k].Path());
        const std::vector<std::string> legs = LegLines(log);
        ASSERT_GE(legs.size(), 20u) << log;
        double last = 0.0;
        for (size_t i = 0; i < legs.size(); ++i) {
            EXPECT_NE(legs[i].find("leg " + std::to_string(i + 1) + " "), std::string::npos)
                << legs[i];
            // The time after "passed at" (a leg's name may hold " at " too).
            const size_t passed = legs[i].find(" passed at ");
            ASSERT_NE(passed, std::string::npos) << legs[i];
            const double at = std::stod(legs[i].substr(passed + 11));
            EXPECT_GT(at, last) << legs[i];
            last = at;
        }
        EXPECT_NE(log.find("[Tour] every leg passed at"), std::string::npos);
    }
}

// Outside its scene the tour says where it plays and fails.
TEST(TourRun, OutsideTheTestGroundItFails) {
    Testing::TempDir dir;
    EXPECT_EQ(RunExe("--headless --bot tour --scene PlayerTest --data-dir " + dir.Path()), 1);
    EXPECT_NE(ReadLog(dir.Path()).find("[Tour] the tour plays in \"ProvingGround\""),
              std::string::npos)
        << ReadLog(dir.Path());
}

// A short soak passes its checks and reports its figures; two soaks of one seed end in the
// same placement, and the recording of one, replayed with the soak watching, ends there too.
TEST(SoakRun, ShortSoakReportsAndRepeatsByItsSeed) {
    Testing::TempDir first, second, replayed;
    const std::string soak = "--headless --bot soak --seconds 25 --seed 11 --record ";
    ASSERT_EQ(RunExe(soak + first.Path() + "/soak.rec --data-dir " + first.Path()), 0)
        << ReadLog(first.Path());
    const std::string log = ReadLog(first.Path());
    for (const char* line : {"[Soak] 25 game seconds, 1500 frames", "[Soak] memory: peak ",
                             "[Soak] worst frame ", "[Soak] extra input: ", "[Soak] passed"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;

    ASSERT_EQ(RunExe(soak + second.Path() + "/soak.rec --data-dir " + second.Path()), 0);
    const std::string hash = PlacementHash(log);
    ASSERT_FALSE(hash.empty()) << log;
    EXPECT_EQ(PlacementHash(ReadLog(second.Path())), hash);

    EXPECT_EQ(RunExe("--headless --bot soak --replay " + first.Path() + "/soak.rec --data-dir " +
                     replayed.Path()),
              0)
        << ReadLog(replayed.Path());
    EXPECT_NE(ReadLog(replayed.Path()).find("[Replay] the replay ended in the recorded state"),
              std::string::npos);
}

}  // namespace
