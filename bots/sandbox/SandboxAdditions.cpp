// The additions of the facilities to the Sandbox scene. Each facility writes its addition in
// its own file of this folder, declares it here and lists it below, one line each.
#include "bots/sandbox/Sandbox.h"

// ---- declarations of the additions ----
void AddSandboxDebugLines(Engine::World& world, SandboxObjects& objects);
void AddSandboxPhysics(Engine::World& world, SandboxObjects& objects);
void AddSandboxUi(Engine::World& world, SandboxObjects& objects);
void AddSandboxAudio(Engine::World& world, SandboxObjects& objects);
void AddSandboxMannequin(Engine::World& world, SandboxObjects& objects);

std::vector<SandboxAddition> SandboxAdditions() {
    // One addition per line.
    // clang-format off
    return {
        AddSandboxDebugLines,
        AddSandboxPhysics,
        AddSandboxUi,
        AddSandboxAudio,
        AddSandboxMannequin,
    };
    // clang-format on
}
