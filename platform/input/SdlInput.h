// The bridge from SDL's events to the input service: keyboard, mouse, fingers and game
// controllers (opened and closed as they are plugged in and out). It also applies the cursor
// lock to the window through relative mouse mode. It listens to the window's events while it
// lives; SDL's types stay inside the source file. Install it after the input service, so that
// it goes first when the world tears its subsystems down.
#pragma once

#include <memory>

#include "platform/core/Subsystem.h"

namespace Engine {

class InputService;
class Window;

class SdlInput final : public Subsystem {
public:
    /// Listens to `window`, installs the cursor applier on `input` (both must outlive this
    /// bridge) and, with `controllers` on, starts SDL's game-controller support so that
    /// controllers plugged in now or later are opened.
    SdlInput(InputService& input, Window& window, bool controllers = true);
    ~SdlInput() override;
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    /// Feeds one event; `sdlEvent` points at an SDL_Event.
    void HandleEvent(const void* sdlEvent);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Engine
