// The sitework executable: parses the command line, builds the engine (app/Facilities.h) and
// runs the game in a window, or headless as a deterministic simulation. Without --headless it
// opens the window; where no display exists it says so and runs the headless simulation.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "app/BrowserLoop.h"
#include "app/Facilities.h"
#include "app/ReplaySession.h"
#include "bots/sandbox/Sandbox.h"
#include "platform/core/AppOptions.h"
#include "platform/core/BotRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMeshSettings.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/render/Renderer.h"
#include "platform/window/Window.h"
#include "sounds/GameSounds.h"

using namespace Engine;

namespace {

// Frames of a run limited by --frames or --seconds; -1 when unlimited.
// AppOptions::Parse keeps the limit within the range of an int.
int FrameLimit(const AppOptions& options) {
    return static_cast<int>(options.FrameLimit());
}

// The simulation without window: fixed frame time, a progress line per simulated second.
// Runs with an end (a bot, --frames, --seconds) go as fast as the machine allows; endless runs,
// and any run given --realtime, keep pace with the clock so that they do not spin.
[[maybe_unused]] int RunHeadless(World& world, const AppOptions& options, ReplaySession& replay) {
    const float fixed = static_cast<float>(options.frameTime);
    const int frames =
        replay.Replaying() ? static_cast<int>(replay.FrameCount()) : FrameLimit(options);
    const bool paced = options.realtime || (frames < 0 && options.bot.empty());
    Log::Info("[App] running \"", world.SceneName(), "\" headless",
              paced ? " (paced to the clock)" : "");
    const auto start = std::chrono::steady_clock::now();
    auto next = start;
    long reported = 0;
    for (int i = 0; (frames < 0 || i < frames) && !world.QuitRequested(); ++i) {
        const float dt = replay.Replaying() ? replay.FrameTime(static_cast<size_t>(i)) : fixed;
        world.Step(dt);
        replay.FrameDone(dt);
        Log::Poll();
        const long second = static_cast<long>(std::floor(world.GetTime().time + 1e-9));
        if (second > reported) {
            reported = second;
            Log::Info("[App] simulated ", second, " s (frame ", world.GetTime().frameCount, ")");
        }
        if (paced) {
            next += std::chrono::microseconds(static_cast<long>(dt * 1e6));
            std::this_thread::sleep_until(next);
        }
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double game = world.GetTime().time;
    Log::Info("[App] ran ", game, " game seconds in ", wall, " wall seconds (",
              wall > 0 ? game / wall : 0.0, " game seconds per wall second)");
    return world.ExitCode();
}

// The windowed loop. Frames last as long as they really take (at most 0.1 s each), except
// for a screenshot run, which steps the fixed frame time up to the requested game time so
// that the picture is the same every run.
[[maybe_unused]] int RunWindowed(World& world, Window& window, Renderer& renderer,
                                 const AppOptions& options, ReplaySession& replay) {
    const int frames =
        replay.Replaying() ? static_cast<int>(replay.FrameCount()) : FrameLimit(options);
    const bool screenshot = !options.screenshot.empty();
    if (screenshot) window.SetVsync(false);
    // Frames up to the last half second before the screenshot are stepped without drawing.
    if (screenshot) renderer.SetSkipFrames(true);
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    bool requested = false;
    int stalled = 0;  // screenshot frames in a row in which game time did not advance
    for (int i = 0; (frames < 0 || i < frames) && !world.QuitRequested(); ++i) {
        float dt = static_cast<float>(options.frameTime);
        if (replay.Replaying()) {
            // The recorded frame times, kept to the clock so that a person can watch.
            dt = replay.FrameTime(static_cast<size_t>(i));
            std::this_thread::sleep_until(last + std::chrono::duration<float>(dt));
            last = Clock::now();
        } else if (!screenshot) {
            const auto now = Clock::now();
            dt = std::min(0.1f, std::chrono::duration<float>(now - last).count());
            last = now;
        } else if (world.GetTime().time + dt * world.GetTime().timeScale >=
                   options.screenshotAt - 1e-9) {
            renderer.SetSkipFrames(false);
            requested = renderer.RequestScreenshot(options.screenshot);
            if (!requested) return 1;
        }
        if (screenshot && world.GetTime().time >= options.screenshotAt - 0.5)
            renderer.SetSkipFrames(false);
        const double before = world.GetTime().time;
        world.Step(dt);
        replay.FrameDone(dt);
        Log::Poll();
        if (requested) return renderer.LastScreenshot() == options.screenshot ? 0 : 1;
        stalled = world.GetTime().time > before ? 0 : stalled + 1;
        if (screenshot && stalled > 600) {
            Log::Error("[App] game time stands still (time scale 0): no screenshot at ",
                       options.screenshotAt, " s");
            return 1;
        }
    }
    if (screenshot && !requested) {
        Log::Error("[App] the run ended before the screenshot time ", options.screenshotAt, " s");
        return 1;
    }
    return world.ExitCode();
}

// Counts the error lines of a run while it lives (when asked to) and turns a run that ended
// well into a failed one (exit code 1) when there were any.
class ErrorLines {
public:
    explicit ErrorLines(bool counting) {
        if (counting)
            sink_ = Log::AddSink([this](LogLevel level, std::string_view) {
                if (level == LogLevel::Error) ++count_;
            });
    }
    ~ErrorLines() {
        if (sink_ >= 0) Log::RemoveSink(sink_);
    }
    ErrorLines(const ErrorLines&) = delete;
    ErrorLines& operator=(const ErrorLines&) = delete;

    int Judge(int code) const {
        if (sink_ < 0 || count_ == 0 || code != 0) return code;
        Log::Info("[App] the bot run fails: the log has ", count_, " error line",
                  count_ == 1 ? "" : "s");
        return 1;
    }

private:
    int sink_ = -1;
    size_t count_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    AppOptions options;
    std::string error;
    if (!AppOptions::Parse(argc, argv, options, error)) {
        std::fprintf(stderr, "sitework: %s\n%s", error.c_str(), AppOptions::Usage());
        return 2;
    }
    if (options.help) {
        std::fputs(AppOptions::Usage(), stdout);
        return 0;
    }
    const std::string dataDir = ResolveDataDir(options.dataDir);
    if (!Log::SetFile(dataDir + "/sitework.log"))
        Log::Error("[App] cannot write the log file in ", dataDir);

    // ---- the game's sounds as WAV files (--export-sounds), then quit ----
    if (!options.exportSounds.empty()) {
        if (!Sounds::ExportGameSounds(options.exportSounds, error)) {
            Log::Error("[App] ", error);
            return 1;
        }
        Log::Info("[App] wrote ", Sounds::Recipes().size(), " sounds to ", options.exportSounds);
        return 0;
    }

    ReplaySession replay;
    if (!replay.Prepare(options, error)) {
        std::fprintf(stderr, "sitework: %s\n", error.c_str());
        return 2;
    }

    RegisterEngineTypes();
    if (options.bot == "help") {
        std::printf(
            "the bots (sitework --bot NAME):\n%s"
            "A bot that needs no --scene starts at the main menu. --input keys|touch (default\n"
            "keys) and --mode buttons|wheel|tilt (default: the stored mode) say how the bots\n"
            "that take them play.\n",
            BotRegistry::Listing().c_str());
        return 0;
    }
    const BotInfo* bot = nullptr;
    if (!options.bot.empty()) {
        bot = BotRegistry::Find(options.bot);
        if (!bot) {
            std::fprintf(stderr, "sitework: no bot is named \"%s\"; the bots are:\n%s",
                         options.bot.c_str(), BotRegistry::Listing().c_str());
            return 2;
        }
        if (!bot->createPlaying && (!options.botInput.empty() || !options.botMode.empty())) {
            std::fprintf(stderr, "sitework: the bot \"%s\" takes no --input or --mode\n",
                         options.bot.c_str());
            return 2;
        }
    }
    // A bot run fails on any error line in its log, even one that reached its goal: a content
    // fault (a reference that names nothing) or an engine error is a failed run.
    ErrorLines errors(bot != nullptr);
    if (!options.bakeNavigation.empty()) options.headless = true;
    World world(options.seed);
    Facilities facilities;
    if (!InstallFacilities(world, options, dataDir, facilities, error)) {
        Log::Error("[App] ", error);
        return 2;
    }
    // ---- the navigation mesh of a scene baked next to it (--bake-navigation), then quit ----
    if (!options.bakeNavigation.empty()) {
        if (!world.LoadSceneNow(options.bakeNavigation)) return 2;
        NavigationSystem* navigation = NavigationSystem::Of(world);
        if (!navigation || !world.FindObjectOfType<NavMeshSettings>(true)) {
            Log::Error("[App] \"", options.bakeNavigation,
                       "\" has no navigation mesh to bake (it needs a NavMeshSettings and "
                       "walkable static colliders)");
            return 1;
        }
        if (navigation->BakeAll(world) > 0) return 1;  // the log says which and why
        Log::Info("[App] the navigation meshes of \"", options.bakeNavigation, "\" are baked");
        return 0;
    }
    if (!options.screenshot.empty() && !facilities.window) {
        Log::Error("[App] --screenshot needs a display; none is available");
        return 1;
    }

    if (options.debugOverlay && facilities.renderer) facilities.renderer->SetDebugOverlay(true);
    if (bot) {
        const int64_t frames =
            replay.Replaying() ? static_cast<int64_t>(replay.FrameCount()) : options.FrameLimit();
        world.AddSubsystem(
            bot->Make({options.botInput == "touch", options.botMode, options.seed, frames}));
        Log::Info("[App] bot \"", bot->name, "\" plays");
    }

    // ---- scenes ----
    RegisterSandboxScene(world);
    const std::string scene = options.scene.empty() ? "MainMenu" : options.scene;
    replay.Attach(*facilities.input, scene);
    // An unknown or invalid first scene is bad input, like a bad flag (the log says why).
    if (!world.LoadSceneNow(scene)) return 2;

    Window* window = facilities.window;
    Renderer* renderer = facilities.renderer;
#ifdef __EMSCRIPTEN__
    // In a browser the page's frame callback runs the frames; main's frame stays in place.
    RunInBrowser(world, window && renderer->Drawing(), options,
                 [&](int code) { return errors.Judge(replay.Finish(world, code)); });
#endif
    if (window && renderer->Drawing())
        return errors.Judge(
            replay.Finish(world, RunWindowed(world, *window, *renderer, options, replay)));
    if (!options.screenshot.empty()) {
        Log::Error("[App] --screenshot needs working OpenGL; nothing is drawn");
        return 1;
    }
    return errors.Judge(replay.Finish(world, RunHeadless(world, options, replay)));
}
