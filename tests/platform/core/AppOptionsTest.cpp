#include <gtest/gtest.h>

#include <vector>

#include "platform/core/AppOptions.h"

using namespace Engine;

namespace {

bool Parse(std::vector<const char*> args, AppOptions& out, std::string& error) {
    args.insert(args.begin(), "sitework");
    return AppOptions::Parse(static_cast<int>(args.size()), args.data(), out, error);
}

TEST(AppOptions, GoodFlags) {
    AppOptions o;
    std::string error;
    ASSERT_TRUE(Parse({"--headless", "--scene", "GamePlay", "--frames", "120", "--frame-time",
                       "0.025", "--seed", "7", "--data-dir", "/tmp/x", "--settings", "s.json"},
                      o, error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.scene, "GamePlay");
    EXPECT_EQ(o.frames, 120);
    EXPECT_DOUBLE_EQ(o.frameTime, 0.025);
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.dataDir, "/tmp/x");
    EXPECT_EQ(o.settingsFile, "s.json");
}

TEST(AppOptions, BadFlagsSayWhatIsWrong) {
    struct Case {
        std::vector<const char*> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "ten"}, "--frames needs a whole number of frames, not \"ten\""},
        {{"--frames", "-3"}, "whole number"},
        {{"--seconds", "abc"}, "--seconds needs a number of seconds"},
        {{"--frame-time", "0"}, "--frame-time needs seconds between 0 and 1"},
        {{"--seed", "1.5"}, "--seed needs a whole number"},
        {{"--frames", "3", "--seconds", "2"}, "cannot be used together"},
    };
    for (const Case& c : cases) {
        AppOptions o;
        std::string error;
        EXPECT_FALSE(Parse(c.args, o, error)) << c.args[0];
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

}  // namespace
