#include "platform/core/Log.h"

#include <cstdio>
#include <fstream>

namespace Engine {
namespace {

struct LogState {
    std::vector<std::pair<int, Log::Sink>> sinks;
    int nextId = 1;
    std::ofstream file;
    bool toStderr = true;
};

LogState& State() {
    static LogState state;
    return state;
}

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "";
        case LogLevel::Warning:
            return "warning: ";
        case LogLevel::Error:
            return "error: ";
    }
    return "";
}

}  // namespace

namespace Log {

void Write(LogLevel level, std::string_view line) {
    LogState& s = State();
    if (s.toStderr) {
        std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(line.size()), line.data());
    }
    if (s.file.is_open()) {
        s.file << Prefix(level) << line << '\n';
        s.file.flush();
    }
    // By index, on a copy: a sink may add or remove sinks, itself included.
    for (size_t i = 0; i < s.sinks.size(); ++i) {
        const Log::Sink sink = s.sinks[i].second;
        sink(level, line);
    }
}

int AddSink(Sink sink) {
    LogState& s = State();
    s.sinks.emplace_back(s.nextId, std::move(sink));
    return s.nextId++;
}

void RemoveSink(int id) {
    auto& sinks = State().sinks;
    std::erase_if(sinks, [id](const auto& p) { return p.first == id; });
}

bool SetFile(const std::string& path) {
    LogState& s = State();
    if (s.file.is_open()) s.file.close();
    if (path.empty()) return true;
    s.file.open(path, std::ios::app);
    return s.file.is_open();
}

void SetStderr(bool on) {
    State().toStderr = on;
}

}  // namespace Log

LogCapture::LogCapture(bool quiet) : quiet_(quiet) {
    sink_ = Log::AddSink([this](LogLevel level, std::string_view line) {
        lines_.push_back({level, std::string(line)});
    });
    if (quiet_) Log::SetStderr(false);
}

LogCapture::~LogCapture() {
    Log::RemoveSink(sink_);
    if (quiet_) Log::SetStderr(true);
}

bool LogCapture::Contains(std::string_view text) const {
    return Count(text) > 0;
}

bool LogCapture::ContainsError(std::string_view text) const {
    for (const Line& l : lines_)
        if (l.level == LogLevel::Error && l.text.find(text) != std::string::npos) return true;
    return false;
}

size_t LogCapture::Count(std::string_view text) const {
    size_t n = 0;
    for (const Line& l : lines_)
        if (l.text.find(text) != std::string::npos) ++n;
    return n;
}

size_t LogCapture::ErrorCount() const {
    size_t n = 0;
    for (const Line& l : lines_)
        if (l.level == LogLevel::Error) ++n;
    return n;
}

}  // namespace Engine
