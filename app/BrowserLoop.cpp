#include "app/BrowserLoop.h"

#include <emscripten.h>

#include <algorithm>
#include <string>

#include "platform/core/Log.h"

using namespace Engine;

namespace {

// How much of a displayed frame a headless run spends stepping, in milliseconds: the page
// stays responsive while the simulation runs as fast as it can.
constexpr double kHeadlessSliceMs = 40.0;

struct Loop {
    World* world = nullptr;
    bool windowed = false;
    float fixed = 1.0f / 60.0f;
    std::function<int(int)> finish;
    double last = 0.0;
    double start = 0.0;
    double stepping = 0.0;  // milliseconds spent inside World::Step
    long steps = 0;
    // The same for the displayed frames in which no scene loaded: the play alone.
    double playing = 0.0;
    long playSteps = 0;
    long loads = 0;
    std::string scene;
};

// clang-format off
EM_JS(void, TellScene, (const char* name), {
    if (Module.siteworkScene) Module.siteworkScene(UTF8ToString(name));
});
EM_JS(void, TellExit, (int code, double stepMs, double steps, double playMs, double playSteps), {
    if (Module.siteworkExit) Module.siteworkExit(code, stepMs, steps, playMs, playSteps);
});
// clang-format on

// Lives as long as the page: the browser calls the frame function until the run ends.
Loop& TheLoop() {
    static Loop loop;
    return loop;
}

void Step(Loop& loop, float dt) {
    loop.world->Step(dt);
    Log::Poll();
    ++loop.steps;
    if (loop.world->SceneName() != loop.scene) {
        loop.scene = loop.world->SceneName();
        ++loop.loads;
        TellScene(loop.scene.c_str());
    }
}

void End(Loop& loop) {
    emscripten_cancel_main_loop();
    const double wall = (emscripten_get_now() - loop.start) / 1000.0;
    const double game = loop.world->GetTime().time;
    Log::Info("[App] ran ", game, " game seconds in ", wall, " wall seconds, ", loop.steps,
              " frames, ", loop.steps > 0 ? loop.stepping / static_cast<double>(loop.steps) : 0.0,
              " ms a frame in the simulation");
    const int code = loop.finish(loop.world->ExitCode());
    Log::Flush();
    TellExit(code, loop.stepping, static_cast<double>(loop.steps), loop.playing,
             static_cast<double>(loop.playSteps));
}

void Frame(void* arg) {
    Loop& loop = *static_cast<Loop*>(arg);
    // The page's clock is coarse (a tenth of a millisecond in some browsers): the time spent
    // stepping is read once per displayed frame, around all of its steps.
    const double now = emscripten_get_now();
    const long steps = loop.steps, loads = loop.loads;
    if (loop.windowed) {
        const float dt = static_cast<float>(std::min(0.1, (now - loop.last) / 1000.0));
        loop.last = now;
        Step(loop, dt);
    } else {
        while (!loop.world->QuitRequested() && emscripten_get_now() - now < kHeadlessSliceMs)
            Step(loop, loop.fixed);
    }
    const double spent = emscripten_get_now() - now;
    loop.stepping += spent;
    if (loop.loads == loads) {
        loop.playing += spent;
        loop.playSteps += loop.steps - steps;
    }
    if (loop.world->QuitRequested()) End(loop);
}

}  // namespace

World* BrowserWorld() {
    return TheLoop().world;
}

void RunInBrowser(World& world, bool windowed, const AppOptions& options,
                  std::function<int(int)> finish) {
    Loop& loop = TheLoop();
    loop.world = &world;
    loop.windowed = windowed;
    loop.fixed = static_cast<float>(options.frameTime);
    loop.finish = std::move(finish);
    loop.start = loop.last = emscripten_get_now();
    loop.scene = world.SceneName();
    TellScene(loop.scene.c_str());
    Log::Info("[App] running \"", world.SceneName(), "\" in the browser",
              windowed ? "" : " headless");
    // 0: the browser's frame rate; true: main does not return past this call.
    emscripten_set_main_loop_arg(Frame, &loop, 0, true);
}
