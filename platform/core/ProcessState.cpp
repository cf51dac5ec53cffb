/*
 * Keeps the reset callbacks in a function-local static, built on first use, so a module can
 * register even during static initialization.
 */
#include "platform/core/ProcessState.h"

#include <vector>

namespace Engine::ProcessState {

namespace {
std::vector<std::function<void()>>& Resets() {
    static std::vector<std::function<void()>> resets;
    return resets;
}
}  // namespace

void OnReset(std::function<void()> reset) {
    Resets().push_back(std::move(reset));
}

void ResetAll() {
    for (const auto& reset : Resets()) reset();
}

}  // namespace Engine::ProcessState
