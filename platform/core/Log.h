// The engine log: plain information, warning and error lines to stderr, to a log file and to
// any number of sinks (tests capture lines through LogCapture).
#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogLevel { Info, Warning, Error };

namespace Log {

using Sink = std::function<void(LogLevel, std::string_view line)>;

/// Writes one line at the given level to every sink.
void Write(LogLevel level, std::string_view line);
/// Adds a sink; returns an id for RemoveSink.
int AddSink(Sink sink);
void RemoveSink(int id);
/// Also appends every line to this file (created if needed); an empty path stops it.
/// Returns false when the file cannot be opened.
bool SetFile(const std::string& path);
/// Switches the stderr copy on or off (on by default).
void SetStderr(bool on);

template <class... Args>
std::string Concat(const Args&... args) {
    std::ostringstream out;
    (out << ... << args);
    return out.str();
}

template <class... Args>
void Info(const Args&... args) {
    Write(LogLevel::Info, Concat(args...));
}
template <class... Args>
void Warning(const Args&... args) {
    Write(LogLevel::Warning, Concat(args...));
}
template <class... Args>
void Error(const Args&... args) {
    Write(LogLevel::Error, Concat(args...));
}

}  // namespace Log

/// Collects the log lines written while it lives; for tests and tools.
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    /// With quiet set, the stderr copy is switched off while the capture lives.
    explicit LogCapture(bool quiet = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& Lines() const { return lines_; }
    /// True when a line contains `text` (at `level`, or at any level when level is null).
    bool Contains(std::string_view text) const;
    bool ContainsError(std::string_view text) const;
    size_t Count(std::string_view text) const;
    size_t ErrorCount() const;
    void Clear() { lines_.clear(); }

private:
    std::vector<Line> lines_;
    int sink_;
    bool quiet_;
};

}  // namespace Engine
