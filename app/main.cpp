// The sitework executable: parses the command line, builds the engine and runs the game in a
// window, or headless as a deterministic simulation.
#include <cstdio>
#include <string>

#include "platform/core/AppOptions.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

using namespace Engine;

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

    World world(options.seed);
    const std::string scene = options.scene.empty() ? "Sandbox" : options.scene;
    if (!world.LoadSceneNow(scene)) return 1;

    const float dt = static_cast<float>(options.frameTime);
    const int frames = options.frames ? *options.frames
                       : options.seconds ? static_cast<int>(*options.seconds / dt + 0.5)
                                         : -1;
    Log::Info("[App] running \"", scene, "\" headless");
    for (int i = 0; (frames < 0 || i < frames) && !world.QuitRequested(); ++i) world.Step(dt);
    return 0;
}
