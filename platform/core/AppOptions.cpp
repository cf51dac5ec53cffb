#include "platform/core/AppOptions.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace Engine {
namespace {

bool ParseDouble(std::string_view s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    const std::string copy(s);
    out = std::strtod(copy.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

template <class T>
bool ParseInt(std::string_view s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

const char* AppOptions::Usage() {
    return "usage: sitework [options]\n"
           "  --headless            run without window, audio or GPU\n"
           "  --scene NAME          first scene to load\n"
           "  --frames N            run N frames, then exit\n"
           "  --seconds T           run T seconds of game time, then exit\n"
           "  --frame-time S        fixed frame time in seconds (default 1/60)\n"
           "  --seed N              random seed (default 1)\n"
           "  --data-dir DIR        where the store, logs and screenshots live\n"
           "  --settings FILE       settings file overriding the defaults\n"
           "  --screenshot FILE     write a PNG of the frame at --at SECONDS, then quit\n"
           "  --at SECONDS          game time of the screenshot (default 0)\n"
           "  --export-sounds DIR   write the game's sounds as WAV files, then quit\n"
           "  --bot NAME            let a scripted player drive the game\n"
           "  --help                show this text\n";
}

bool AppOptions::Parse(int argc, const char* const* argv, AppOptions& out, std::string& error) {
    out = AppOptions{};
    for (int i = 1; i < argc; ++i) {
        const std::string_view flag = argv[i];
        auto value = [&](std::string_view& v) {
            if (i + 1 >= argc) {
                error = std::string(flag) + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        std::string_view v;
        if (flag == "--headless") {
            out.headless = true;
        } else if (flag == "--help" || flag == "-h") {
            out.help = true;
        } else if (flag == "--scene") {
            if (!value(v)) return false;
            if (v.empty()) return error = "--scene needs a scene name", false;
            out.scene = v;
        } else if (flag == "--frames") {
            int n = 0;
            if (!value(v)) return false;
            if (!ParseInt(v, n) || n < 0)
                return error = "--frames needs a whole number of frames, not \"" + std::string(v) +
                               "\"",
                       false;
            out.frames = n;
        } else if (flag == "--seconds") {
            double t = 0;
            if (!value(v)) return false;
            if (!ParseDouble(v, t) || t < 0)
                return error =
                           "--seconds needs a number of seconds, not \"" + std::string(v) + "\"",
                       false;
            out.seconds = t;
        } else if (flag == "--frame-time") {
            double t = 0;
            if (!value(v)) return false;
            if (!ParseDouble(v, t) || t <= 0 || t > 1)
                return error = "--frame-time needs seconds between 0 and 1, not \"" +
                               std::string(v) + "\"",
                       false;
            out.frameTime = t;
        } else if (flag == "--seed") {
            uint64_t n = 0;
            if (!value(v)) return false;
            if (!ParseInt(v, n))
                return error = "--seed needs a whole number, not \"" + std::string(v) + "\"", false;
            out.seed = n;
        } else if (flag == "--data-dir") {
            if (!value(v)) return false;
            if (v.empty()) return error = "--data-dir needs a folder", false;
            out.dataDir = v;
        } else if (flag == "--settings") {
            if (!value(v)) return false;
            if (v.empty()) return error = "--settings needs a file", false;
            out.settingsFile = v;
        } else if (flag == "--screenshot") {
            if (!value(v)) return false;
            if (v.empty()) return error = "--screenshot needs a file", false;
            out.screenshot = v;
        } else if (flag == "--at") {
            double t = 0;
            if (!value(v)) return false;
            if (!ParseDouble(v, t) || t < 0)
                return error = "--at needs a number of seconds, not \"" + std::string(v) + "\"",
                       false;
            out.screenshotAt = t;
        } else if (flag == "--export-sounds") {
            if (!value(v)) return false;
            if (v.empty()) return error = "--export-sounds needs a folder", false;
            out.exportSounds = v;
        } else if (flag == "--bot") {
            if (!value(v)) return false;
            out.bot = v;
        } else {
            error = "unknown option \"" + std::string(flag) + "\"";
            return false;
        }
    }
    if (out.frames && out.seconds) {
        error = "--frames and --seconds cannot be used together";
        return false;
    }
    return true;
}

std::string ResolveDataDir(const std::string& requested) {
    namespace fs = std::filesystem;
    fs::path dir;
    if (!requested.empty()) {
        dir = requested;
    } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        dir = fs::path(xdg) / "sitework";
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        dir = fs::path(home) / ".local" / "share" / "sitework";
    } else {
        dir = fs::current_path() / "sitework-data";
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    return dir.string();
}

}  // namespace Engine
