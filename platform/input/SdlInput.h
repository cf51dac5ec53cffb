// The bridge from SDL's events to the input service: keyboard, mouse, fingers and game
// controllers (opened and closed as they are plugged in and out). It also applies the cursor
// lock to the window through relative mouse mode. The window hands every event to
// `HandleEvent`; SDL's types stay inside the source file.
#pragma once

#include <memory>

namespace Engine {

class InputService;

class SdlInput {
public:
    /// Starts SDL's game-controller support and installs the cursor applier on `input`, which
    /// must outlive this bridge.
    explicit SdlInput(InputService& input);
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    /// Feeds one event; `sdlEvent` points at an SDL_Event.
    void HandleEvent(const void* sdlEvent);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Engine
