#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "platform/assets/Settings.h"
#include "platform/assets/SettingsFile.h"
#include "platform/core/AssetRegistry.h"
#include "tests/support/EngineFixture.h"

namespace {

using Engine::Settings;

class SettingsTest : public ::testing::Test {
protected:
    SettingsTest() : oldRoot(Engine::AssetRegistry::Root()) {
        Engine::AssetRegistry::SetRoot(Testing::SourceDir() + "/assets");
    }
    ~SettingsTest() override { Engine::AssetRegistry::SetRoot(oldRoot); }
    std::string Write(const std::string& text) {
        const std::string file = dir.Path() + "/override.json";
        std::ofstream(file) << text;
        return file;
    }
    std::string oldRoot;
    Testing::TempDir dir;
};

TEST_F(SettingsTest, ShippedDefaultsHoldEverySetting) {
    Settings s;
    std::string error;
    ASSERT_TRUE(Settings::Load("", s, error)) << error;
    for (const char* key :
         {"developerPage", "gamePage", "privacyPolicyPage", "otherGamePage", "myAdBannerID",
          "myAdAdaptiveBannerID", "myAdRectBannerID", "myAdIntersID", "myAdRewardedID"}) {
        ASSERT_NE(s.Find(key), nullptr) << key;
        EXPECT_FALSE(s.Find(key)->empty()) << key;
    }
    EXPECT_EQ(s.Find("myAdBannerID"), &s.myAdBannerID);
    EXPECT_EQ(s.Find("nope"), nullptr);
}

TEST_F(SettingsTest, AnOverrideFileReplacesOnlyTheKeysItNames) {
    Settings defaults, s;
    std::string error;
    ASSERT_TRUE(Settings::Load("", defaults, error));
    ASSERT_TRUE(Settings::Load(Write(R"({"privacyPolicyPage": "https://example.org/p",
                                         "myAdIntersID": "unit-7"})"),
                               s, error))
        << error;
    EXPECT_EQ(s.privacyPolicyPage, "https://example.org/p");
    EXPECT_EQ(s.myAdIntersID, "unit-7");
    EXPECT_EQ(s.gamePage, defaults.gamePage);
    EXPECT_EQ(s.myAdBannerID, defaults.myAdBannerID);
}

TEST_F(SettingsTest, BadFilesAreErrorsNamingTheKeyAndChangeNothing) {
    const std::string cases[][2] = {
        {R"({"privacyPage": "https://x.org"})", "unknown key \"privacyPage\""},
        {R"({"gamePage": 3})", "\"gamePage\" must be a string"},
        {R"({"gamePage": "javascript:run"})", "\"gamePage\" must be an https://"},
        {R"({"developerPage": "https://x.org/a b"})", "\"developerPage\" must be an https://"},
        {R"({"otherGamePage": "https://x.org/\n--flag"})", "\"otherGamePage\" must be"},
        {R"({"myAdBannerID": ""})", "\"myAdBannerID\" must be a non-empty identifier"},
        {R"({"myAdRewardedID": "a; rm -rf"})", "\"myAdRewardedID\" must be"},
        {R"(["gamePage"])", "must hold a JSON object"},
        {R"({"gamePage": )", "is not valid JSON"},
        // Errors of the JSON library other than syntax name the key too.
        {R"({"gamePage": 1e400})", "has a bad value at key \"gamePage\""},
        {R"({"myAdIntersID": "x", "gamePage": [1, 2e999]})", "at key \"gamePage\""},
        {R"({"gamePage": "https://x.org" "x"})", "not valid JSON at key \"gamePage\""},
        {"{\"gamePage\": " + std::string(100000, '[') + "}", "nests deeper than 32 levels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        Settings s;
        s.gamePage = "kept";
        std::string error;
        EXPECT_FALSE(s.ApplyOverrides(Write(c[0]), error));
        EXPECT_NE(error.find(c[1]), std::string::npos) << error;
        EXPECT_NE(error.find("override.json"), std::string::npos) << error;
        EXPECT_EQ(s.gamePage, "kept");
    }
    std::string error;
    Settings s;
    EXPECT_FALSE(Settings::Load(dir.Path() + "/none.json", s, error));
    EXPECT_NE(error.find("cannot be opened"), std::string::npos);
    // Defaults must be complete.
    EXPECT_FALSE(s.LoadDefaults(Write(R"({"gamePage": "https://x.org"})"), error));
    EXPECT_NE(error.find("\"developerPage\" is missing"), std::string::npos) << error;
}

TEST_F(SettingsTest, OnlyRegularFilesUnderTheSizeCapAreRead) {
    // A device never ends and a pipe blocks until written: both refused before reading.
    const std::string fifo = dir.Path() + "/pipe.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = dir.Path() + "/big.json";
    {
        std::ofstream out(big);
        out << R"({"gamePage": ")" << std::string(Engine::kMaxSettingsFileBytes, 'x') << R"("})";
    }
    const std::string cases[][2] = {
        {"/dev/zero", "\"/dev/zero\" is not a regular file"},
        {fifo, "pipe.json\" is not a regular file"},
        {dir.Path(), "is not a regular file"},
        {big, "big.json\" is larger than 1048576 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        Settings s;
        std::string error;
        EXPECT_FALSE(s.ApplyOverrides(c[0], error));
        EXPECT_NE(error.find(c[1]), std::string::npos) << error;
    }
    // A file just under the cap is read.
    std::ofstream(big, std::ios::trunc)
        << R"({"gamePage": "https://x.org/)" << std::string(Engine::kMaxSettingsFileBytes - 64, 'x')
        << R"("})";
    Settings s;
    std::string error;
    EXPECT_TRUE(s.ApplyOverrides(big, error)) << error;
}

}  // namespace
