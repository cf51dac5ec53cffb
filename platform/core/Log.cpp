#include "platform/core/Log.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace Engine {
namespace {

#ifdef __EMSCRIPTEN__
// In the browser a line goes to the page whole: the C library's stderr hands the page one
// character at a time, each a call into JavaScript.
// clang-format off
EM_JS(void, PageLine, (const char* prefix, const char* line, int bytes), {
    const text = UTF8ToString(prefix) + UTF8ToString(line, bytes);
    if (Module.printErr) Module.printErr(text); else console.warn(text);
});
// clang-format on
#endif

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

struct LogState {
    std::vector<std::pair<int, Log::Sink>> sinks;
    int nextId = 1;
    std::ofstream file;
    std::string filePath;
    size_t fileBytes = 0;  // size of the file, as far as this process knows
    size_t fileLimit = Log::kDefaultFileLimit;
    bool toStderr = true;
    // The last line written to stderr and the file, and how often it came again since.
    LogLevel lastLevel = LogLevel::Info;
    std::string last;
    bool haveLast = false;
    uint64_t repeats = 0;

    ~LogState() {
        WriteRepeats();
        WritePending();
    }

    // Information lines wait in memory, a little while at most, and go out together: a run
    // that logs every footstep would otherwise make two system calls a line. A warning or an
    // error goes out at once, with whatever waited before it.
    std::string pendingStderr;
    bool filePending = false;
    std::chrono::steady_clock::time_point pendingSince{};
    static constexpr auto kHoldAtMost = std::chrono::milliseconds(100);
    static constexpr size_t kHoldBytes = 64 * 1024;

    void WritePending() {
        if (!pendingStderr.empty()) {
            std::fwrite(pendingStderr.data(), 1, pendingStderr.size(), stderr);
            pendingStderr.clear();
        }
        if (filePending && file.is_open()) file.flush();
        filePending = false;
    }

    // One line to stderr and the file, cut to the longest line.
    void Emit(LogLevel level, std::string_view line) {
        std::string cut;
        if (line.size() > Log::kMaxLineBytes) {
            cut.assign(line.substr(0, Log::kMaxLineBytes));
            cut += "... (" + std::to_string(line.size() - Log::kMaxLineBytes) + " bytes cut)";
            line = cut;
        }
        const char* prefix = Prefix(level);
        const bool nothingWaited = pendingStderr.empty() && !filePending;
        if (toStderr) {
#ifdef __EMSCRIPTEN__
            PageLine(prefix, line.data(), static_cast<int>(line.size()));
#else
            pendingStderr += prefix;
            pendingStderr += line;
            pendingStderr += '\n';
#endif
        }
        if (file.is_open()) {
            const size_t bytes = std::strlen(prefix) + line.size() + 1;
            if (fileBytes > 0 && fileBytes + bytes > fileLimit) Rotate();
            if (file.is_open()) {
                file << prefix << line << '\n';
                filePending = true;
                fileBytes += bytes;
            }
        }
        const auto now = std::chrono::steady_clock::now();
        if (nothingWaited) pendingSince = now;
        if (level != LogLevel::Info || pendingStderr.size() >= kHoldBytes ||
            now - pendingSince >= kHoldAtMost)
            WritePending();
    }

    void WriteRepeats() {
        if (repeats == 0) return;
        const uint64_t n = repeats;
        repeats = 0;
        Emit(lastLevel, "... repeated " + std::to_string(n) + (n == 1 ? " time" : " times"));
    }

    // The current file becomes FILE.1 (replacing an older one) and a new file is started.
    // Where FILE.1 cannot be made (a folder in its place, a folder that may not be changed),
    // the file starts over instead, so that it never passes the limit; failing that, the log
    // stops writing the file.
    void Rotate() {
        filePending = false;  // closing the file writes what waited
        file.close();
        std::error_code ec;
        std::filesystem::rename(filePath, filePath + ".1", ec);
        file.open(filePath, std::ios::trunc);
        fileBytes = 0;
        if (ec && file.is_open()) {
            const std::string note = "warning: [Log] the log could not be kept as " + filePath +
                                     ".1 (" + ec.message() + "); it starts over\n";
            file << note;
            file.flush();
            fileBytes = note.size();
        }
    }

    static size_t FileSize(const std::string& path) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        return ec ? 0 : static_cast<size_t>(size);
    }
};

LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

namespace Log {

void Write(LogLevel level, std::string_view line) {
    LogState& s = State();
    if (s.haveLast && level == s.lastLevel && line == s.last) {
        ++s.repeats;
    } else {
        s.WriteRepeats();
        s.Emit(level, line);
        s.lastLevel = level;
        s.last.assign(line.substr(0, kMaxLineBytes + 1));
        // A cut line stands for itself only: longer lines with the same start are not repeats.
        s.haveLast = line.size() <= kMaxLineBytes;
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
    s.WriteRepeats();
    s.WritePending();
    if (s.file.is_open()) s.file.close();
    s.filePath = path;
    s.fileBytes = 0;
    if (path.empty()) return true;
    // Only a regular file: opening a named pipe would wait for a reader.
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!ec && status.type() != std::filesystem::file_type::regular) return false;
    s.file.open(path, std::ios::app);
    if (!s.file.is_open()) return false;
    s.fileBytes = LogState::FileSize(path);
    if (s.fileBytes >= s.fileLimit) s.Rotate();
    return s.file.is_open();
}

std::string Escaped(std::string_view text, size_t maxBytes) {
    std::string out;
    for (unsigned char c : text.substr(0, maxBytes)) {
        if (c < 0x20 || c == 0x7f || c == '\\') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (text.size() > maxBytes) out += "...";
    return out;
}

void SetFileLimit(size_t bytes) {
    State().fileLimit = std::max<size_t>(bytes, 1);
}

void Flush() {
    LogState& s = State();
    s.WriteRepeats();
    s.WritePending();
}

void Poll() {
    LogState& s = State();
    if ((!s.pendingStderr.empty() || s.filePending) &&
        std::chrono::steady_clock::now() - s.pendingSince >= LogState::kHoldAtMost)
        s.WritePending();
}

void SetStderr(bool on) {
    LogState& s = State();
    s.WriteRepeats();  // the count belongs to the lines written where they went
    s.WritePending();
    s.toStderr = on;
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
