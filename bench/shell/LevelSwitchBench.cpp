// A level switch as the player makes it: the game world of the executable (headless) plays
// one level of "GamePlay", then the scene is loaded again with another level selected, and the
// switch lasts until the first frame of the new level has run (the frame whose start builds the
// level: its root switched on, its colliders, navigation and controls in place). Beside it, in
// the same run, the bare read and parse of the scene file the switch loads. The switch is timed
// for every pair of levels in turn; the check is that each switch lands in the level asked for,
// with its level root on and the others off, and that the log holds no error.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Facilities.h"
#include "bench/BenchCheck.h"
#include "bench/BenchGame.h"
#include "platform/assets/Resources.h"
#include "platform/assets/SceneFile.h"
#include "platform/core/AssetRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "shell/GamePlay.h"
#include "shell/LevelSelection.h"

using namespace Engine;

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60.0f;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The level the scene shows: the one root of its levels that is on (-1: none or several).
int ShownLevel(World& world) {
    GamePlay* play = world.FindObjectOfType<GamePlay>();
    if (!play) return -1;
    int shown = -1;
    for (size_t i = 0; i < play->Levels.size(); ++i) {
        const Object* root = play->Levels[i].Get();
        if (!root || !root->ActiveSelf()) continue;
        if (shown >= 0) return -1;
        shown = static_cast<int>(i);
    }
    return shown;
}

void BM_LevelSwitch(benchmark::State& state) {
    LogCapture log;
    {
        LevelSelection::Levelno = 0;
        BenchGame game;
        if (!game.Start(state, "GamePlay")) return;
        World& world = game.world;
        world.RunFrames(30, kFrame);
        const int levels = static_cast<int>(world.FindObjectOfType<GamePlay>()->Levels.size());
        Resources* resources = world.GetSubsystem<Resources>();
        const std::string file = AssetRegistry::FileFor("scenes/GamePlay.json");
        double switchMs = 0, parseMs = 0, worstMs = 0, count = 0;
        int wrong = 0, level = 0;
        for (auto _ : state) {
            level = (level + 1) % levels;
            LevelSelection::Levelno = level;
            const Clock::time_point t0 = Clock::now();
            world.LoadSceneNow("GamePlay");
            world.Step(kFrame);
            const double ms = Ms(Clock::now() - t0);
            switchMs += ms;
            worstMs = std::max(worstMs, ms);
            if (ShownLevel(world) != level) ++wrong;
            state.PauseTiming();
            world.RunFrames(10, kFrame);  // a moment of play before the next switch
            std::vector<std::string> errors;
            const Clock::time_point p0 = Clock::now();
            const auto parsed = SceneFile::Load(file, resources->Context(), errors);
            parseMs += Ms(Clock::now() - p0);
            if (!parsed) ++wrong;
            count += 1;
            state.ResumeTiming();
        }
        const size_t errorLines = log.ErrorCount();
        ReportCheck(state, wrong == 0 && errorLines == 0,
                    Said("%.0f switches among %d levels, %d landed elsewhere, %zu error lines",
                         count, levels, wrong, errorLines));
        state.counters["switch_ms"] = switchMs / count;
        state.counters["worst_switch_ms"] = worstMs;
        state.counters["parse_ms"] = parseMs / count;
        state.counters["beyond_parse_ms"] = (switchMs - parseMs) / count;
    }
    LevelSelection::Levelno = 0;
}
BENCHMARK(BM_LevelSwitch)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
