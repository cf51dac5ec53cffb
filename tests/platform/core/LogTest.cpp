#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

std::vector<std::string> Lines(const std::string& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The log file of a test in a fresh folder; the file and its limit are reset afterwards.
class LogFileTest : public ::testing::Test {
protected:
    LogFileTest() : file(dir.Path() + "/sitework.log") {}
    ~LogFileTest() override {
        Log::SetFile("");
        Log::SetFileLimit(Log::kDefaultFileLimit);
    }
    Testing::TempDir dir;
    std::string file;
};

TEST_F(LogFileTest, AFloodOfOneLineIsFoldedIntoACount) {
    LogCapture capture;  // also keeps the flood off stderr
    ASSERT_TRUE(Log::SetFile(file));
    Log::Info("loading");
    for (int i = 0; i < 100000; ++i) Log::Error("entry is not a number");
    Log::Error("entry is not a number!");  // differs: not a repeat
    Log::Warning("once");
    Log::Warning("once");
    Log::Flush();
    const std::vector<std::string> expected = {
        "loading",
        "error: entry is not a number",
        "error: ... repeated 99999 times",
        "error: entry is not a number!",
        "warning: once",
        "warning: ... repeated 1 time",
    };
    EXPECT_EQ(Lines(file), expected);
    // Sinks see every line as written.
    EXPECT_EQ(capture.Count("entry is not a number"), 100001u);
    // Closing the file writes a count still pending.
    Log::Info("last");
    Log::Info("last");
    Log::SetFile("");
    const auto lines = Lines(file);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "... repeated 1 time");
}

TEST_F(LogFileTest, TheFileIsRotatedAtItsLimitAndLongLinesAreCut) {
    LogCapture capture;
    constexpr size_t kLimit = 64 * 1024;
    Log::SetFileLimit(kLimit);
    ASSERT_TRUE(Log::SetFile(file));
    // Distinct lines, so none are folded: 100,000 of them would be ~2.5 MB.
    for (int i = 0; i < 100000; ++i) Log::Error("entry ", i, " is not a number");
    const std::string huge(10 * Log::kMaxLineBytes, 'x');
    Log::Error(huge);
    namespace fs = std::filesystem;
    EXPECT_LE(fs::file_size(file), kLimit);
    ASSERT_TRUE(fs::exists(file + ".1"));
    EXPECT_LE(fs::file_size(file + ".1"), kLimit);
    const auto lines = Lines(file);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "error: " + huge.substr(0, Log::kMaxLineBytes) + "... (" +
                                std::to_string(huge.size() - Log::kMaxLineBytes) + " bytes cut)");
    EXPECT_EQ(lines[lines.size() - 2], "error: entry 99999 is not a number");

    // A file left at the limit by an earlier run is rotated when it is opened again.
    Log::SetFile("");
    std::ofstream(file, std::ios::trunc) << std::string(kLimit, 'y');
    ASSERT_TRUE(Log::SetFile(file));
    Log::Info("new run");
    Log::Flush();
    EXPECT_EQ(Lines(file), std::vector<std::string>{"new run"});
    EXPECT_EQ(fs::file_size(file + ".1"), kLimit);
}

// Information lines are held back and go out together; a warning takes the lines before it
// along, in order, so that nothing is written out of turn.
TEST_F(LogFileTest, InformationWaitsAndAWarningTakesItAlong) {
    LogCapture capture;
    ASSERT_TRUE(Log::SetFile(file));
    Log::Info("step 1");
    Log::Info("step 2");
    EXPECT_TRUE(Lines(file).empty());
    EXPECT_EQ(capture.Count("step "), 2u);  // sinks see lines at once
    Log::Warning("slipped");
    EXPECT_EQ(Lines(file), (std::vector<std::string>{"step 1", "step 2", "warning: slipped"}));
    Log::Info("step 3");
    Log::Flush();
    EXPECT_EQ(Lines(file).back(), "step 3");
}

// Where FILE.1 cannot be made, the file starts over at its limit instead of growing; a log
// path that is no regular file is refused at once (a named pipe would block the opening).
TEST_F(LogFileTest, TheLimitHoldsWhenRotationIsBlocked) {
    namespace fs = std::filesystem;
    LogCapture capture;
    constexpr size_t kLimit = 16 * 1024;
    Log::SetFileLimit(kLimit);
    fs::create_directories(file + ".1/kept");  // a folder that is not empty: no rename over it
    ASSERT_TRUE(Log::SetFile(file));
    for (int i = 0; i < 20000; ++i) Log::Error("entry ", i, " is not a number");
    EXPECT_LE(fs::file_size(file), kLimit);
    EXPECT_TRUE(fs::exists(file + ".1/kept"));
    const auto lines = Lines(file);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines.front().find("it starts over"), std::string::npos) << lines.front();
    EXPECT_EQ(lines.back(), "error: entry 19999 is not a number");

    Log::SetFile("");
    const std::string fifo = dir.Path() + "/pipe.log";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(Log::SetFile(fifo));
    EXPECT_FALSE(Log::SetFile(dir.Path()));
}

}  // namespace
