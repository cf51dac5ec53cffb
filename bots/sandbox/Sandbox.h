// The "Sandbox" scene: a lit building site with crates and balls to drop, an orbit camera
// worked with the mouse and the debug overlay on F3. It is built in code; other facilities
// add to it (bodies for the crates, widgets, sounds, a mannequin) through additions that run
// after the base scene is built, each in its own file of this folder.
#pragma once

#include <functional>
#include <vector>

namespace Engine {
class Object;
class World;
}  // namespace Engine

/// The objects of the base scene, for additions to build on. Valid while the scene builds.
struct SandboxObjects {
    Engine::Object* ground = nullptr;     // the site's ground, 600 x 600 m at y = 0
    Engine::Object* camera = nullptr;     // the orbit camera's object
    Engine::Object* sun = nullptr;        // the directional light
    std::vector<Engine::Object*> crates;  // 1 m crates: a stack at rest and some above it
    std::vector<Engine::Object*> balls;   // 0.8 m balls held above the crates, to fall
    std::vector<Engine::Object*> props;   // fixed scenery (hut, fences, pipes, cones, mound)
};

/// An addition to the scene, run in the scene build after the base objects exist.
using SandboxAddition = std::function<void(Engine::World&, SandboxObjects&)>;

/// The additions of the facilities, listed in SandboxAdditions.cpp.
std::vector<SandboxAddition> SandboxAdditions();

/// Registers the "Sandbox" scene with its additions.
void RegisterSandboxScene(Engine::World& world,
                          std::vector<SandboxAddition> additions = SandboxAdditions());
