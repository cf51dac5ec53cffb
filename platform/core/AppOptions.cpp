/*
 * Turns the command line into a checked AppOptions and picks the folder the program's data lives
 * in. Parse walks the arguments once, storing values through small helpers that refuse malformed
 * or out-of-range text, then checks the rules that involve several flags, which have to wait until
 * the last flag is read. FrameLimit relies on those checks: it converts accepted options to a
 * frame count without testing the range again. ResolveDataDir works apart from Parse and takes the
 * requested folder as a plain string.
 */
#include "platform/core/AppOptions.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string_view>

namespace Engine {
namespace {

// strtod needs a terminated string, which a string_view does not promise, hence the copy. The
// whole text has to be used up, so "5s" fails, and the finite check refuses "nan", "inf" and an
// overflow such as "1e999".
bool ParseDouble(std::string_view s, double& out) {
    // On empty text strtod stops at the terminator at once, which the test below would take for a
    // valid 0.
    if (s.empty()) return false;
    char* end = nullptr;
    const std::string copy(s);
    out = std::strtod(copy.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

// Accepts only text that is a number from end to end: no leading space or plus sign, and a minus
// only for signed types. A value too large for T fails with `out` left alone, but "12x" fails
// after `out` has become 12, so `out` counts only when the result is true.
template <class T>
bool ParseInt(std::string_view s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// "WIDTHxHEIGHT", each side within the window's range.
bool ParseWindowSize(std::string_view s, int& width, int& height) {
    const size_t x = s.find('x');
    // Needed before the split: npos + 1 wraps to 0, so without this test "800" would be read for
    // both sides and pass as 800x800.
    if (x == std::string_view::npos) return false;
    int w = 0, h = 0;
    // The split is at the first x, so "800x600x2" leaves "600x2" for the height, which ParseInt
    // refuses.
    if (!ParseInt(s.substr(0, x), w) || !ParseInt(s.substr(x + 1), h)) return false;
    auto inRange = [](int side) {
        return side >= AppOptions::kMinWindowSide && side <= AppOptions::kMaxWindowSide;
    };
    if (!inRange(w) || !inRange(h)) return false;
    // Written only once both sides have passed, so a refused size leaves the caller's values as
    // they were.
    width = w;
    height = h;
    return true;
}

// The shortest and longest fixed frame time. Frame times are stepped as float: far below the
// shortest, a frame rounds to no time at all and a timed run would never end.
constexpr double kMinFrameTime = 1e-4;
constexpr double kMaxFrameTime = 1.0;

// Formats numbers for messages. The default float format drops trailing zeros, so the frame time
// limits read 0.0001 and 1, while ten digits show 1/60 as 0.01666666667.
std::string Number(double v) {
    std::ostringstream out;
    out << std::setprecision(10) << v;
    return out.str();
}

}  // namespace

// The limit of int, because `frames` holds its count in one.
int64_t AppOptions::MaxFrames() {
    return std::numeric_limits<int>::max();
}

// At 1/60 s this gives 2147483646 / 60, about 35.8 million seconds.
double AppOptions::MaxSeconds(double frameTime) {
    // One frame short of the limit, so that rounding to whole frames stays inside it.
    return static_cast<double>(MaxFrames() - 1) * frameTime;
}

// Tests whether the options are set, not their values, so --frames 0 gives a limit of 0 and not
// the -1 of an unlimited run.
int64_t AppOptions::FrameLimit() const {
    if (frames) return *frames;
    // Rounds to the nearest frame, since the division can land just below a whole number and
    // truncation would then lose a frame. At 1/60 s, 0.03 s is 1.8 frames and runs 2.
    if (seconds) return static_cast<int64_t>(std::llround(*seconds / frameTime));
    return -1;
}

// The flags and defaults are written out by hand, so a flag added to Parse or a changed default
// needs its line here too.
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
           "  --debug-overlay       start with the debug overlay (F3) on\n"
           "  --window WxH          open the window W x H pixels (default 1280x720); a\n"
           "                        screenshot is that size\n"
           "  --bake-navigation SCENE  build the navigation mesh of SCENE and keep it next to\n"
           "                        the scene file, then quit\n"
           "  --bot NAME            let a scripted player drive the game (--bot help lists\n"
           "                        the bots)\n"
           "  --input keys|touch    how a level bot plays: keyboard and game controller\n"
           "                        (default), or fingers on the on-screen controls only\n"
           "  --mode buttons|wheel|tilt  the vehicle control mode a level bot chooses in the\n"
           "                        settings before it plays\n"
           "  --realtime            pace a headless run to the clock (runs with a bot or a\n"
           "                        fixed length otherwise run as fast as they can)\n"
           "  --record FILE         write the inputs of this play to FILE\n"
           "  --replay FILE         play back the inputs recorded in FILE and check that the\n"
           "                        play ends in the recorded state; with --bot, the bot of\n"
           "                        the recorded run watches again (its input is refused,\n"
           "                        its scene changes and checks happen as they did)\n"
           "  --help                show this text\n";
}

// `out` is reset first and filled as flags are read, so after a failure it holds the flags read up
// to then. A repeated flag overwrites its earlier value, and --help does not end the parse: a bad
// flag after it still fails.
bool AppOptions::Parse(int argc, const char* const* argv, AppOptions& out, std::string& error) {
    out = AppOptions{};
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        // Returns false so that setting the error and reporting failure fit in one expression.
        auto fail = [&](const std::string& message) {
            error = message;
            return false;
        };
        // Reads the flag's value; false (with the error set) when it is missing or empty.
        auto value = [&](std::string_view what, std::string_view& v) {
            if (i + 1 >= argc) return fail(flag + " needs a value");
            // Advancing the loop's own index keeps the value from being read as the next flag. The
            // view points into argv, which outlives the parse.
            v = argv[++i];
            if (v.empty()) return fail(flag + " needs " + std::string(what));
            return true;
        };
        auto text = [&](std::string_view what, std::string& field) {
            std::string_view v;
            if (!value(what, v)) return false;
            field = v;
            return true;
        };
        // A number in [lo, hi].
        auto seconds = [&](std::string_view what, double lo, double hi, double& field) {
            std::string_view v;
            if (!value(what, v)) return false;
            double t = 0;
            // The range test can rely on a real number here, because ParseDouble has already
            // refused NaN, which would slip through both comparisons.
            if (!ParseDouble(v, t) || t < lo || t > hi)
                return fail(flag + " needs " + std::string(what) + ", not \"" + std::string(v) +
                            "\"");
            field = t;
            return true;
        };

        bool ok = true;
        if (flag == "--headless") {
            out.headless = true;
        } else if (flag == "--help" || flag == "-h") {
            out.help = true;
        } else if (flag == "--scene") {
            ok = text("a scene name", out.scene);
        } else if (flag == "--frames") {
            std::string_view v;
            int n = 0;
            ok = value("a whole number of frames", v);
            // ParseInt refuses counts beyond int, such as 2147483648; negative ones parse and need
            // the second test.
            if (ok && (!ParseInt(v, n) || n < 0))
                ok = fail("--frames needs a whole number of frames from 0 to " +
                          std::to_string(MaxFrames()) + ", not \"" + std::string(v) + "\"");
            if (ok) out.frames = n;
        } else if (flag == "--seconds") {
            double t = 0;
            // The upper bound of 1e9 is only a first limit; the one that depends on the frame time
            // is applied after the loop.
            ok = seconds("a number of seconds", 0, 1e9, t);
            if (ok) out.seconds = t;
        } else if (flag == "--frame-time") {
            ok = seconds("seconds from " + Number(kMinFrameTime) + " to " + Number(kMaxFrameTime),
                         kMinFrameTime, kMaxFrameTime, out.frameTime);
        } else if (flag == "--seed") {
            std::string_view v;
            ok = value("a whole number", v);
            // The seed is unsigned, so "-1" is refused instead of wrapping to a huge value.
            if (ok && !ParseInt(v, out.seed))
                ok = fail("--seed needs a whole number, not \"" + std::string(v) + "\"");
        } else if (flag == "--data-dir") {
            ok = text("a folder", out.dataDir);
        } else if (flag == "--settings") {
            ok = text("a file", out.settingsFile);
        } else if (flag == "--screenshot") {
            ok = text("a file", out.screenshot);
        } else if (flag == "--at") {
            ok = seconds("a number of seconds", 0, 1e9, out.screenshotAt);
        } else if (flag == "--export-sounds") {
            ok = text("a folder", out.exportSounds);
        } else if (flag == "--debug-overlay") {
            out.debugOverlay = true;
        } else if (flag == "--window") {
            std::string_view v;
            ok = value("a size WIDTHxHEIGHT", v);
            if (ok && !ParseWindowSize(v, out.windowWidth, out.windowHeight))
                ok = fail("--window needs a size WIDTHxHEIGHT in pixels, each side from " +
                          std::to_string(kMinWindowSide) + " to " + std::to_string(kMaxWindowSide) +
                          ", not \"" + std::string(v) + "\"");
        } else if (flag == "--bake-navigation") {
            ok = text("a scene name", out.bakeNavigation);
        } else if (flag == "--bot") {
            ok = text("a bot name", out.bot);
        } else if (flag == "--input") {
            ok = text("keys or touch", out.botInput);
            if (ok && out.botInput != "keys" && out.botInput != "touch")
                ok = fail("--input needs keys or touch, not \"" + out.botInput + "\"");
        } else if (flag == "--mode") {
            ok = text("buttons, wheel or tilt", out.botMode);
            if (ok && out.botMode != "buttons" && out.botMode != "wheel" && out.botMode != "tilt")
                ok = fail("--mode needs buttons, wheel or tilt, not \"" + out.botMode + "\"");
        } else if (flag == "--realtime") {
            out.realtime = true;
        } else if (flag == "--record") {
            ok = text("a file", out.record);
        } else if (flag == "--replay") {
            ok = text("a file", out.replay);
        } else {
            ok = fail("unknown option \"" + flag + "\"");
        }
        if (!ok) return false;
    }
    // Both are tested for being given at all, so even two zeros conflict.
    if (out.frames && out.seconds) {
        error = "--frames and --seconds cannot be used together";
        return false;
    }
    // Timed runs count whole frames: a time that needs more frames than a run can count
    // would never end. The bound depends on the frame time, known only once all flags are read.
    const double most = MaxSeconds(out.frameTime);
    auto tooLong = [&](const char* flag, double t) {
        error = std::string(flag) + " needs a number of seconds from 0 to " + Number(most) +
                " at a frame time of " + Number(out.frameTime) + " s, not " + Number(t);
        return false;
    };
    // At the default 1/60 s, --seconds 1e8 passes the first limit but would need 6 billion frames,
    // so it is refused here. At a frame time of 1 s the same value needs 100 million frames and
    // passes.
    if (out.seconds && *out.seconds > most) return tooLong("--seconds", *out.seconds);
    if (out.screenshotAt > most) return tooLong("--at", out.screenshotAt);
    // An empty string means the flag was not given, since `value` refuses empty values.
    if ((!out.botInput.empty() || !out.botMode.empty()) && out.bot.empty()) {
        error = "--input and --mode say how a bot plays: they need --bot";
        return false;
    }
    // A bot may watch a replay (its own input is refused, what else it does happens again, as
    // in the recorded run), but the recording says where the run starts and how long it lasts.
    if (!out.replay.empty() &&
        (!out.record.empty() || out.frames || out.seconds || !out.scene.empty())) {
        error =
            "--replay plays a whole recording: it takes no --record, --frames, --seconds or "
            "--scene";
        return false;
    }
    return true;
}

// Takes the first source that names a folder. A variable that is set but empty counts as unset;
// without that test an empty XDG_DATA_HOME would give the relative path "sitework". With neither
// variable usable, the folder goes under the current directory.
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
    // The overload with an error code does not throw when the folder cannot be made. The path is
    // returned either way, so getting one is no proof that the folder exists.
    fs::create_directories(dir, ec);
    return dir.string();
}

}  // namespace Engine
