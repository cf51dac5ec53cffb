// The run loop of the browser build. A page may not block, so the frames run from the
// browser's frame callback: with a window, one world step per displayed frame, timed by the
// clock (at most 0.1 s a step); headless (the simulation alone, for measuring it), as many
// fixed steps as fit in a slice of each frame. The page learns the scene shown and, when the
// run ends, its exit code (web/pre.js).
#pragma once

#include <functional>

#include "platform/core/AppOptions.h"
#include "platform/core/World.h"

namespace Engine {
class Window;
}

/// Starts the loop and returns; main then returns to the browser, which calls the frames.
/// `finish` turns the world's exit code into the run's once the world asks to quit. `world`
/// and what `finish` refers to must outlive main.
/// The world the loop runs, or null before it starts.
Engine::World* BrowserWorld();

void RunInBrowser(Engine::World& world, bool windowed, const Engine::AppOptions& options,
                  std::function<int(int)> finish);
