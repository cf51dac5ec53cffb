// Class-wide values that outlive a world (a selected level, the pressed flags of held
// buttons, an advertising facade's flags) belong to the modules that keep them. Each module
// registers here how its values go back to what a fresh process starts with, and one call
// puts them all back: tests do so between tests, so that no test sees another's leftovers.
#pragma once

#include <functional>

namespace Engine::ProcessState {

/// Adds the reset of one module's class-wide values; resets run in registration order.
void OnReset(std::function<void()> reset);
/// Runs every registered reset.
void ResetAll();

}  // namespace Engine::ProcessState
