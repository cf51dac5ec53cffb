// Command-line options of the sitework executable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

struct AppOptions {
    bool headless = false;
    bool help = false;
    std::string scene;              // first scene; empty means the game's default
    std::optional<int> frames;      // run this many frames, then exit 0
    std::optional<double> seconds;  // run this much game time, then exit 0
    double frameTime = 1.0 / 60.0;  // fixed frame time of a headless run, 1e-4..1 seconds
    uint64_t seed = 1;
    std::string dataDir;        // empty means the default data directory
    std::string settingsFile;   // empty means the defaults under assets/
    std::string screenshot;     // PNG to write at `screenshotAt`, then quit
    double screenshotAt = 0.0;  // game time of the screenshot, in seconds
    std::string exportSounds;   // folder to write the game's sounds to as WAV, then quit
    std::string bot;            // name of a scripted player to drive the game
    bool realtime = false;      // pace a headless run to the clock even when it has an end
    std::string record;         // file to write this play's inputs to
    std::string replay;         // file of recorded inputs to play back

    /// Scene whose navigation mesh to bake next to its file, then quit.
    std::string bakeNavigation;
    /// Start with the debug overlay (F3) on.
    bool debugOverlay = false;
    /// Size of the window in pixels (`--window WxH`); 0 x 0 opens it at its default size.
    int windowWidth = 0;
    int windowHeight = 0;
    /// The smallest and largest window side `--window` takes, in pixels.
    static constexpr int kMinWindowSide = 64;
    static constexpr int kMaxWindowSide = 8192;
    /// How a bot that plays as a player does gives its input: "keys" (keyboard and game
    /// controller) or "touch" (fingers on the on-screen controls, device tilt); empty: the
    /// bot's default.
    std::string botInput;
    /// The vehicle control mode such a bot chooses in the settings first: "buttons", "wheel"
    /// or "tilt"; empty: the stored mode stays.
    std::string botMode;

    /// Frames of a run limited by `frames` or `seconds` (the seconds rounded to whole frames
    /// of `frameTime`); -1 when unlimited. Parse keeps it within 0..MaxFrames().
    int64_t FrameLimit() const;
    /// The most frames a run can count.
    static int64_t MaxFrames();
    /// The longest `seconds` (and screenshot time) a run can reach at this frame time.
    static double MaxSeconds(double frameTime);

    /// Parses argv. On a bad flag or value returns false and sets `error`: unknown flags,
    /// missing or malformed values, values out of their range (the message gives the range).
    static bool Parse(int argc, const char* const* argv, AppOptions& out, std::string& error);
    static const char* Usage();
};

/// The data directory: `--data-dir`, else $XDG_DATA_HOME/sitework, else
/// ~/.local/share/sitework. Created if missing.
std::string ResolveDataDir(const std::string& requested);

}  // namespace Engine
