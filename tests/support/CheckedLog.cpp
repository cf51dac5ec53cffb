/*
 * Gathers declarations of expected log lines during a test and compares them with the captured
 * lines only when the object is destroyed. A declaration therefore also covers lines logged before
 * it, and a query that finds nothing still declares its text.
 */
#include "tests/support/CheckedLog.h"

#include <gtest/gtest.h>

namespace Testing {

CheckedLog::~CheckedLog() {
    CheckLines();
}

void CheckedLog::Expect(Engine::LogLevel level, std::string_view text) {
    expected_.push_back({level, std::string(text)});
}

bool CheckedLog::Contains(std::string_view text) const {
    expected_.push_back({std::nullopt, std::string(text)});
    return LogCapture::Contains(text);
}

bool CheckedLog::ContainsError(std::string_view text) const {
    expected_.push_back({Engine::LogLevel::Error, std::string(text)});
    return LogCapture::ContainsError(text);
}

size_t CheckedLog::Count(std::string_view text) const {
    expected_.push_back({std::nullopt, std::string(text)});
    return LogCapture::Count(text);
}

void CheckedLog::Clear() {
    // Copied before the base class drops them, so that CheckLines can still judge them.
    cleared_.insert(cleared_.end(), Lines().begin(), Lines().end());
    LogCapture::Clear();
}

void CheckedLog::CheckLines() {
    std::vector<Line> all = cleared_;
    all.insert(all.end(), Lines().begin(), Lines().end());
    for (const Line& line : all) {
        if (line.level == Engine::LogLevel::Info) continue;
        bool declared = false;
        // The text may stand anywhere in the line, and an empty level fits any; expecting a
        // warning "broken" leaves an error "[Probe] broken" undeclared.
        for (const Expected& e : expected_)
            if ((!e.level || *e.level == line.level) &&
                line.text.find(e.text) != std::string::npos) {
                declared = true;
                break;
            }
        if (!declared)
            ADD_FAILURE() << "unexpected "
                          << (line.level == Engine::LogLevel::Error ? "error" : "warning")
                          << " line in the log: \"" << line.text
                          << "\" (a test that provokes it declares it with log.Expect)";
    }
}

}  // namespace Testing
