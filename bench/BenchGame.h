// The game as the executable sets it up, headless, for a benchmark: a world with every facility
// installed over a data folder of its own, optionally with a scene loaded. The folder goes when
// the game does, after the world.
#pragma once

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "app/Facilities.h"
#include "platform/core/AppOptions.h"
#include "platform/core/AssetRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

struct BenchGame {
    struct Folder {
        char path[64] = "/tmp/sw-bench-XXXXXX";
        bool made = mkdtemp(path) != nullptr;
        ~Folder() {
            if (made) std::filesystem::remove_all(path);
        }
    };
    Folder folder;  // first member: removed after the world has gone
    Engine::World world{1};
    Facilities facilities;

    /// Installs the facilities and loads `scene` (if given); on failure the benchmark is
    /// skipped with a line naming what did not start, and false comes back.
    bool Start(benchmark::State& state, const char* scene = nullptr) {
        Engine::Log::SetStderr(false);
        RegisterEngineTypes();
        Engine::AssetRegistry::SetRoot(SW_BENCH_ASSETS);
        Engine::AppOptions options;
        options.headless = true;
        std::string error;
        if (!folder.made) {
            state.SkipWithError("no temporary folder");
            return false;
        }
        if (!InstallFacilities(world, options, folder.path, facilities, error) ||
            (scene && !world.LoadSceneNow(scene))) {
            state.SkipWithError("the game does not start");
            return false;
        }
        return true;
    }
};
