// The headless frame of each level of "GamePlay" as the executable runs it: the game world of the
// executable, headless, with one level selected and nobody at the controls, so what is timed is
// what a level costs by itself (its vehicles settling on the ground, its site workers walking,
// its triggers, the shell's and the ads' per-frame work). The first two seconds after the load
// are left out (bodies fall asleep, caches warm). The check is that the level shown is the one
// asked for and that the log holds no error.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/BenchCheck.h"
#include "bench/BenchGame.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "shell/GamePlay.h"
#include "shell/LevelSelection.h"

using namespace Engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void BM_LevelFrame(benchmark::State& state) {
    LogCapture log;
    const int level = static_cast<int>(state.range(0));
    {
        LevelSelection::Levelno = level;
        BenchGame game;
        if (!game.Start(state, "GamePlay")) return;
        World& world = game.world;
        world.RunFrames(120, kFrame);
        bool shown = false;
        if (GamePlay* play = world.FindObjectOfType<GamePlay>())
            shown = level < static_cast<int>(play->Levels.size()) && play->Levels[level].Get() &&
                    play->Levels[level].Get()->ActiveSelf();
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state) world.Step(kFrame);
        const std::chrono::duration<double, std::micro> spent =
            std::chrono::steady_clock::now() - start;
        state.counters["frame_us"] = spent.count() / static_cast<double>(state.iterations());
        const size_t errorLines = log.ErrorCount();
        ReportCheck(state, shown && errorLines == 0,
                    Said("level %d shown: %s, %zu error lines", level + 1, shown ? "yes" : "no",
                         errorLines));
    }
    LevelSelection::Levelno = 0;
}
// Levels 1 to 5 (the argument counts from 0).
BENCHMARK(BM_LevelFrame)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

}  // namespace
