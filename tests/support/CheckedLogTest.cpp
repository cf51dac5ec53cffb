// The checked log of a test: a warning or error line fails the test at its end unless the
// test declared it, by Expect or by asking for it; information lines never do.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "tests/support/CheckedLog.h"

using namespace Engine;

namespace {

TEST(CheckedLogTest, UndeclaredWarningsAndErrorsFailTheTest) {
    EXPECT_NONFATAL_FAILURE(
        {
            Testing::CheckedLog log;
            Log::Warning("[Probe] odd");
        },
        "unexpected warning line in the log: \"[Probe] odd\"");
    EXPECT_NONFATAL_FAILURE(
        {
            Testing::CheckedLog log;
            log.Expect(LogLevel::Warning, "broken");  // a warning, not the error that came
            Log::Error("[Probe] broken");
            log.Clear();  // forgotten for the queries, still checked
        },
        "unexpected error line in the log: \"[Probe] broken\"");
}

TEST(CheckedLogTest, DeclaredAndInformationLinesPass) {
    const struct {
        const char* name;
        void (*declare)(Testing::CheckedLog&);
    } cases[] = {
        {"expected at its level", [](Testing::CheckedLog& l) { l.Expect(LogLevel::Error, "bad"); }},
        {"looked for", [](Testing::CheckedLog& l) { EXPECT_TRUE(l.Contains("[Probe] bad")); }},
        {"looked for as an error",
         [](Testing::CheckedLog& l) { EXPECT_TRUE(l.ContainsError("bad")); }},
        {"counted", [](Testing::CheckedLog& l) { EXPECT_EQ(l.Count("bad"), 1u); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Testing::CheckedLog log;
        Log::Info("[Probe] information never fails a test");
        Log::Error("[Probe] bad value");
        c.declare(log);
    }
}

}  // namespace
