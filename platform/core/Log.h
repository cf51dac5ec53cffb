// The engine log: plain information, warning and error lines to stderr, to a log file and to
// any number of sinks (tests capture lines through LogCapture).
//
// The stderr copy and the file are kept bounded: a line repeated word for word is written
// once and then counted ("... repeated N times" follows when another line comes); a line is
// cut at kMaxLineBytes; the file is rotated to FILE.1 when it would pass the file limit, so the
// log takes at most twice the limit on disk (where FILE.1 cannot be made, the file starts over).
// Sinks receive every line as it was written. Information lines reach stderr and the file
// together, within 0.1 s of the first of them (or at Flush, at the next warning or error, at
// exit); warnings and errors are written at once.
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
/// The longest line written to stderr and the file, in bytes; longer ones are cut.
inline constexpr size_t kMaxLineBytes = 16 * 1024;
/// The default size of the log file at which it is rotated, in bytes.
inline constexpr size_t kDefaultFileLimit = 4 * 1024 * 1024;

/// Also appends every line to this file (created if needed); an empty path stops it. A file
/// already at the limit is rotated first. Returns false when the file cannot be opened or is
/// not a regular file.
bool SetFile(const std::string& path);
/// Sets the size at which the log file is rotated (kDefaultFileLimit unless set).
void SetFileLimit(size_t bytes);
/// Writes the count of a pending run of repeated lines, and the lines waiting, now (at exit
/// they are written anyway).
void Flush();
/// Writes the information lines held back once the first of them has waited 0.1 s; the run
/// loops call it after every frame, so that a quiet run's last lines do not wait for the next.
void Poll();
/// Switches the stderr copy on or off (on by default).
void SetStderr(bool on);

/// `text` for a message: control bytes (and the backslash) as \xNN, and cut after `maxBytes`
/// bytes of the original ("..." marks the cut). For names and values read from files.
std::string Escaped(std::string_view text, size_t maxBytes = 80);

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
