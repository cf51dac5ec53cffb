// The log of one test, checked at its end: every warning or error line the test did not
// declare it expects fails it. A test declares a line with Expect, or by asking for it
// (Contains, ContainsError, Count): a test that looks for a line expects it. Information lines
// never fail a test.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Log.h"

namespace Testing {

class CheckedLog : public Engine::LogCapture {
public:
    CheckedLog() = default;
    /// Fails the running test once for each warning or error line not expected.
    ~CheckedLog();

    /// Lines at `level` that contain `text` are expected (any number of them, or none).
    void Expect(Engine::LogLevel level, std::string_view text);

    // The queries of the capture, each also declaring the text it looks for as expected.
    bool Contains(std::string_view text) const;
    bool ContainsError(std::string_view text) const;
    size_t Count(std::string_view text) const;
    /// Forgets the lines so far for the queries; they are still checked at the end.
    void Clear();

private:
    struct Expected {
        std::optional<Engine::LogLevel> level;  // any level when empty
        std::string text;
    };
    void CheckLines();

    mutable std::vector<Expected> expected_;  // asking for a line declares it, even when const
    std::vector<Line> cleared_;               // lines forgotten by Clear, checked with the rest
};

}  // namespace Testing
