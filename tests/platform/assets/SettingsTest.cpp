/*
 * Checks how settings are read from JSON files against a declared schema: a full set of defaults
 * first, then overrides that replace single keys. The fixture declares the keys and writes the
 * defaults file into a temporary folder; the tests write further files there and look at the
 * stored values or the error text. A load reports failure by returning false and filling an error
 * string, and the cases match fragments of that string. Values set from code go through the same
 * checks as values from a file.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "platform/assets/Settings.h"
#include "platform/assets/SettingsFile.h"
#include "platform/assets/SettingsSchema.h"
#include "tests/support/EngineFixture.h"

namespace {

using Engine::SettingKind;
using Engine::Settings;
using Engine::SettingsSchema::Declare;

// The keys a module would declare: a link, two identifiers, a bounded number and a bounded
// whole number.
class SettingsTest : public ::testing::Test {
protected:
    // A new fixture is built for each test, so these declarations are repeated within one process.
    // That works because declaring a key again with the same kind is accepted.
    SettingsTest() {
        Declare({"homePage", "a page", SettingKind::Link});
        // No kind is given, which makes this an Identifier.
        Declare({"bannerUnit", "a banner unit"});
        Declare({"rewardUnit", "a rewarded unit"});
        Declare({"latency", "load time in seconds", SettingKind::Number, 0.0, 30.0});
        Declare({"retries", "a count", SettingKind::WholeNumber, -1.0, 3.0});
        // The -1 for retries is its lowest allowed value, so the defaults also cover an inclusive
        // bound.
        defaults = Write("defaults.json", R"({"homePage": "https://example.org/home",
            "bannerUnit": "unit-1", "rewardUnit": "unit-2", "latency": 1.5, "retries": -1})");
    }
    // The stream is a temporary that dies at the end of its statement, so the text is on disk
    // before the path is returned. An existing file of that name is replaced, which lets the case
    // loop reuse one name.
    std::string Write(const std::string& name, const std::string& text) {
        const std::string file = dir.Path() + "/" + name;
        std::ofstream(file) << text;
        return file;
    }
    Testing::TempDir dir;
    std::string defaults;
};

TEST_F(SettingsTest, DefaultsThenOverridesReplaceOnlyTheKeysTheyName) {
    Settings s;
    std::string error;
    ASSERT_TRUE(s.LoadDefaults(defaults, error)) << error;
    ASSERT_TRUE(s.ApplyOverrides(
        Write("override.json", R"({"homePage": "market://details?id=x", "latency": 0})"), error))
        << error;
    EXPECT_EQ(*s.Find("homePage"), "market://details?id=x");
    EXPECT_EQ(*s.Find("bannerUnit"), "unit-1");
    // Zero is the lower bound of 0 to 30 and must replace the default 1.5, not be taken for a
    // missing value.
    EXPECT_DOUBLE_EQ(s.Number("latency"), 0.0);
    // Number falls back to its second argument, while Find gives null, so a result of Find may be
    // dereferenced only for a key known to have a value.
    EXPECT_DOUBLE_EQ(s.Number("absent", 7.0), 7.0);
    EXPECT_EQ(s.Find("nope"), nullptr);
    // Code sets values through the same checks.
    EXPECT_TRUE(s.Set("bannerUnit", "unit/banner", error));
    EXPECT_FALSE(s.Set("bannerUnit", "two words", error));
    EXPECT_FALSE(s.Set("undeclared", "x", error));
    EXPECT_NE(error.find("unknown setting \"undeclared\""), std::string::npos) << error;
}

TEST_F(SettingsTest, BadFilesAreErrorsNamingTheKeyAndChangeNothing) {
    // Each row holds the text of an override file and a fragment of the expected error. In a raw
    // string \n stays two characters, which the JSON parser turns into a newline, so the link
    // check has to refuse it. The value -0.5 lies within -1 to 3 and fails only because it is not
    // whole. 1e400 is beyond the largest double, about 1.8e308.
    const std::string cases[][2] = {
        {R"({"homePages": "https://x.org"})", "unknown key \"homePages\""},
        {R"({"homePage": 3})", "\"homePage\" must be a string"},
        {R"({"homePage": "javascript:run"})", "\"homePage\" must be an https://"},
        {R"({"homePage": "https://x.org/a b"})", "\"homePage\" must be an https://"},
        {R"({"homePage": "https://x.org/\n--flag"})", "\"homePage\" must be"},
        // Longer than the link opener takes: refused at load, not at the click.
        {R"({"homePage": "https://x.org/)" + std::string(3000, 'a') + "\"}",
         "\"homePage\" must be an https://"},
        {R"({"bannerUnit": ""})", "\"bannerUnit\" must be a non-empty identifier"},
        {R"({"rewardUnit": "a; rm -rf"})", "\"rewardUnit\" must be"},
        {R"({"latency": "1"})", "\"latency\" must be a number"},
        {R"({"latency": 31})", "\"latency\" must be a number from 0 to 30"},
        {R"({"latency": -1})", "\"latency\" must be a number from 0 to 30"},
        {R"({"retries": -0.5})", "\"retries\" must be a whole number from -1 to 3"},
        {R"({"retries": 2.5})", "\"retries\" must be a whole number from -1 to 3"},
        {R"({"retries": 4})", "\"retries\" must be a whole number from -1 to 3"},
        {R"(["homePage"])", "must hold a JSON object"},
        {R"({"homePage": )", "is not valid JSON"},
        // Errors of the JSON library other than syntax name the key too.
        {R"({"homePage": 1e400})", "has a bad value at key \"homePage\""},
        {R"({"latency": -1e400})", "has a bad value at key \"latency\""},
        {R"({"bannerUnit": "x", "homePage": [1, 2e999]})", "at key \"homePage\""},
        {R"({"homePage": "https://x.org" "x"})", "not valid JSON at key \"homePage\""},
        {"{\"homePage\": " + std::string(100000, '[') + "}", "nests deeper than 32 levels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        // A new object with the defaults loaded keeps one case from affecting the next, and
        // homePage must still hold its default after the refusal.
        Settings s;
        std::string error;
        ASSERT_TRUE(s.LoadDefaults(defaults, error)) << error;
        EXPECT_FALSE(s.ApplyOverrides(Write("override.json", c[0]), error));
        EXPECT_NE(error.find(c[1]), std::string::npos) << error;
        EXPECT_NE(error.find("override.json"), std::string::npos) << error;
        EXPECT_EQ(*s.Find("homePage"), "https://example.org/home");
    }
    std::string error;
    Settings s;
    EXPECT_FALSE(s.LoadDefaults(dir.Path() + "/none.json", error));
    EXPECT_NE(error.find("cannot be opened"), std::string::npos);
    // Defaults must give every declared key.
    EXPECT_FALSE(s.LoadDefaults(Write("short.json", R"({"homePage": "https://x.org"})"), error));
    // The file gives only homePage. The description passed to Declare is part of the message.
    EXPECT_NE(error.find("\"bannerUnit\" (a banner unit) is missing"), std::string::npos) << error;
}

TEST_F(SettingsTest, AKeyDeclaredTwiceWithAnotherKindIsRefused) {
    Testing::CheckedLog log;
    EXPECT_TRUE(Declare({"bannerUnit", "the same again"}));
    EXPECT_FALSE(Declare({"bannerUnit", "now a link", SettingKind::Link}));
    EXPECT_TRUE(log.Contains("declared twice"));
    // The refused declaration must leave the first one in force.
    EXPECT_EQ(Engine::SettingsSchema::Find("bannerUnit")->kind, SettingKind::Identifier);
}

TEST_F(SettingsTest, OnlyRegularFilesUnderTheSizeCapAreRead) {
    // A device never ends and a pipe blocks until written: both refused before reading.
    const std::string fifo = dir.Path() + "/pipe.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = dir.Path() + "/big.json";
    {
        // The scope closes the stream before the file is read. The filler alone is as long as the
        // cap, and the 16 bytes of JSON around it bring the file to 1048592 bytes.
        std::ofstream out(big);
        out << R"({"homePage": ")" << std::string(Engine::kMaxSettingsFileBytes, 'x') << R"("})";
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
    // A file just under the cap is read (white space fills it: a link that long is refused).
    std::ofstream(big, std::ios::trunc)
        << R"({"homePage": "https://x.org/")"
        << std::string(Engine::kMaxSettingsFileBytes - 64, ' ') << "}";
    // Overrides can be applied without loading defaults first.
    Settings s;
    std::string error;
    EXPECT_TRUE(s.ApplyOverrides(big, error)) << error;
}

}  // namespace
