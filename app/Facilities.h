// The engine as the game uses it: every facility's component types and subsystems, added to a
// world in frame order. The executable and the end-to-end tests build their worlds with it.
#pragma once

#include <string>

#include "platform/core/AppOptions.h"
#include "platform/core/World.h"

namespace Engine {
class InputService;
class Renderer;
class UiSystem;
class Window;
}  // namespace Engine

/// The facilities the run loop needs to reach after installation; all owned by the world.
struct Facilities {
    Engine::Window* window = nullptr;  // null when headless or when no display exists
    Engine::InputService* input = nullptr;
    Engine::UiSystem* ui = nullptr;
    Engine::Renderer* renderer = nullptr;
};

/// Registers the component types and asset loaders of every facility, the game's synthesised
/// sounds and every game module (app/GameModules.h). Safe to call more than once.
void RegisterEngineTypes();

/// Adds the subsystems to `world`: window (unless headless), input, user interface, physics,
/// settings, store, resources, audio, animation and rendering. Returns false with `error` set
/// when the settings file is bad.
bool InstallFacilities(Engine::World& world, const Engine::AppOptions& options,
                       const std::string& dataDir, Facilities& out, std::string& error);
