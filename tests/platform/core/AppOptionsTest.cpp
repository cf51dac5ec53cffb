/*
 * Checks the command line parser: good flags must reach their option fields, bad ones must be
 * refused with a message that says what is allowed, and the longest runs must still fit the frame
 * count. The tests pass their flags through a helper that builds an argument array like the one
 * main receives. Several tests parse into the same options object again, which relies on each
 * parse starting over from the defaults.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/AppOptions.h"

using namespace Engine;

namespace {

// Takes the list by value so that it can put the program name in front, the place it has in argv.
// No null pointer follows the last entry, so the parser has to go by the count.
bool Parse(std::vector<const char*> args, AppOptions& out, std::string& error) {
    args.insert(args.begin(), "sitework");
    return AppOptions::Parse(static_cast<int>(args.size()), args.data(), out, error);
}

TEST(AppOptions, GoodFlags) {
    AppOptions o;
    std::string error;
    ASSERT_TRUE(Parse({"--headless", "--scene", "GamePlay", "--frames", "120", "--frame-time",
                       "0.025", "--seed", "7", "--data-dir", "/tmp/x", "--settings", "s.json",
                       "--debug-overlay", "--bake-navigation", "Yard", "--window", "2340x1080"},
                      o, error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.scene, "GamePlay");
    EXPECT_EQ(o.frames, 120);
    EXPECT_DOUBLE_EQ(o.frameTime, 0.025);
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.dataDir, "/tmp/x");
    EXPECT_EQ(o.settingsFile, "s.json");
    EXPECT_TRUE(o.debugOverlay);
    EXPECT_EQ(o.bakeNavigation, "Yard");
    EXPECT_EQ(o.windowWidth, 2340);
    EXPECT_EQ(o.windowHeight, 1080);
    // Without the flag the window keeps its default size.
    ASSERT_TRUE(Parse({"--headless"}, o, error)) << error;
    // The object still held 2340x1080 from the parse before, so the zeros also show that old
    // values are cleared.
    EXPECT_EQ(o.windowWidth, 0);
    EXPECT_EQ(o.windowHeight, 0);
    ASSERT_TRUE(Parse({"--bot", "levels", "--input", "touch", "--mode", "wheel"}, o, error))
        << error;
    EXPECT_EQ(o.bot, "levels");
    EXPECT_EQ(o.botInput, "touch");
    EXPECT_EQ(o.botMode, "wheel");
}

TEST(AppOptions, BadFlagsSayWhatIsWrong) {
    struct Case {
        std::vector<const char*> args;
        const char* message;
    };
    // Each row holds the flags and a fragment of the expected error. 3000000000 does not fit a
    // 32-bit int and must be refused, not wrapped. Both limits on seconds come to 2147483646
    // frames: divided by 60 that is 35791394.1 s, and at 0.001 s a frame it is 2147483.646 s. 3e6
    // seconds would fit at the default frame time, with 180 million frames, but not at 0.001 s,
    // which needs 3 billion. The frame time comes second in that row, so the check has to wait
    // until all flags are read.
    const Case cases[] = {
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"--frames"}, "--frames needs a value"},
        {{"--bake-navigation"}, "--bake-navigation needs a value"},
        {{"--frames", "ten"},
         "--frames needs a whole number of frames from 0 to 2147483647, not \"ten\""},
        {{"--frames", "3000000000"}, "from 0 to 2147483647, not \"3000000000\""},
        {{"--frames", "-3"}, "whole number"},
        {{"--seconds", "abc"}, "--seconds needs a number of seconds"},
        {{"--frame-time", "0"}, "--frame-time needs seconds from 0.0001 to 1, not \"0\""},
        // Rounds to no time at all as a float frame: a timed run would never end.
        {{"--frame-time", "1e-300"}, "--frame-time needs seconds from 0.0001 to 1"},
        {{"--frame-time", "1.5"}, "--frame-time needs seconds from 0.0001 to 1"},
        // More frames than a run can count; the bound follows the frame time, in any order.
        {{"--seconds", "4e7"},
         "--seconds needs a number of seconds from 0 to 35791394.1 at a frame time of "
         "0.01666666667 s"},
        {{"--seconds", "3e6", "--frame-time", "0.001"},
         "from 0 to 2147483.646 at a frame time of 0.001 s"},
        {{"--at", "4e7"},
         "--at needs a number of seconds from 0 to 35791394.1 at a frame time of 0.01666666667 s"},
        {{"--seed", "1.5"}, "--seed needs a whole number"},
        {{"--frames", "3", "--seconds", "2"}, "cannot be used together"},
        {{"--window"}, "--window needs a value"},
        {{"--window", "1280"},
         "--window needs a size WIDTHxHEIGHT in pixels, each side from 64 to 8192, not \"1280\""},
        {{"--window", "1280x"}, "not \"1280x\""},
        {{"--window", "x720"}, "not \"x720\""},
        {{"--window", "1280x720x2"}, "not \"1280x720x2\""},
        {{"--window", "63x720"}, "each side from 64 to 8192"},
        {{"--window", "1280x8193"}, "each side from 64 to 8192"},
        {{"--window", "-1280x720"}, "each side from 64 to 8192"},
        {{"--window", "12.5x720"}, "each side from 64 to 8192"},
        {{"--bot", "levels", "--input", "mouse"}, "--input needs keys or touch, not \"mouse\""},
        {{"--bot", "levels", "--mode", "joystick"},
         "--mode needs buttons, wheel or tilt, not \"joystick\""},
        // How a bot plays means nothing without a bot.
        {{"--input", "touch"}, "they need --bot"},
        {{"--mode", "tilt"}, "they need --bot"},
    };
    for (const Case& c : cases) {
        AppOptions o;
        std::string error;
        // The first flag labels a failure, so a row needs at least one.
        EXPECT_FALSE(Parse(c.args, o, error)) << c.args[0];
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(AppOptions, LongestRunsStayCountable) {
    AppOptions o;
    std::string error;
    // The longest run at the default frame time: every frame still fits the count.
    ASSERT_TRUE(Parse({"--seconds", "35791394"}, o, error)) << error;
    // 35791394 s at 60 frames a second are 2147483640 frames. The test accepts a narrow range
    // because the division by the frame time may round.
    EXPECT_GT(o.FrameLimit(), 2147483000);
    EXPECT_LE(o.FrameLimit(), AppOptions::MaxFrames());
    ASSERT_TRUE(Parse({"--frame-time", "0.0001", "--seconds", "2.5"}, o, error)) << error;
    // 2.5 s divided by 0.0001 s a frame.
    EXPECT_EQ(o.FrameLimit(), 25000);
    ASSERT_TRUE(Parse({"--frames", "2147483647"}, o, error)) << error;
    EXPECT_EQ(o.FrameLimit(), 2147483647);
    ASSERT_TRUE(Parse({}, o, error)) << error;
    // With neither --frames nor --seconds the limit is -1, which cannot be confused with --frames
    // 0, an allowed value.
    EXPECT_EQ(o.FrameLimit(), -1);
}

}  // namespace
