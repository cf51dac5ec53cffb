// Game time as the frame loop keeps it.
#pragma once

#include <cstdint>

namespace Engine {

struct Time {
    /// Duration of the last frame in seconds, scaled; inside a physics step, the step.
    float deltaTime = 0.0f;
    /// Duration of the last frame in seconds, unscaled.
    float unscaledDeltaTime = 0.0f;
    /// Physics step length in seconds of game time.
    float fixedDeltaTime = 0.02f;
    /// Longest scaled frame the physics catches up with; slower frames lose time instead of
    /// running ever more steps.
    float maximumDeltaTime = 1.0f / 3.0f;
    /// Factor from real to game time; 0 stops physics steps and scaled waits.
    float timeScale = 1.0f;
    /// Game time in seconds since the world began (scaled).
    double time = 0.0;
    /// Real time in seconds since the world began.
    double unscaledTime = 0.0;
    /// Game time of the current physics step.
    double fixedTime = 0.0;
    /// Number of frames begun.
    uint64_t frameCount = 0;
    bool inPhysicsStep = false;
};

}  // namespace Engine
