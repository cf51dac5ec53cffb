// The desktop window with its OpenGL 3.3 core context, on SDL2. As a subsystem its FrameBegin
// pumps the system's events: every event goes to the listeners (the input service decodes
// them), F11 toggles fullscreen and closing the window asks the world to quit. No SDL type
// appears here: listeners receive the event as an untyped pointer to an SDL_Event.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Subsystem.h"
#include "platform/math/Math.h"

namespace Engine {

/// How the window opens.
struct WindowSettings {
    std::string title = "Sitework";
    int width = 1280;  // size in screen points (landscape)
    int height = 720;
    bool resizable = true;
    bool highDpi = true;  // drawable in full device pixels on high-density screens
    bool vsync = true;    // swaps wait for the display's refresh
    bool fullscreen = false;
    bool visible = true;
};

/// The mouse as the last pumped events left it, in drawable pixels (top-left origin).
struct PointerState {
    Vec2 position{0.0f};
    Vec2 delta{0.0f};    // movement during the last pump
    float wheel = 0.0f;  // wheel steps during the last pump (positive away from the user)
    bool left = false, right = false, middle = false;  // buttons held
};

class Window : public Subsystem {
public:
    /// Receives every SDL event; `sdlEvent` points to an SDL_Event valid during the call.
    using EventListener = std::function<void(const void* sdlEvent)>;

    /// True when the environment names a display (DISPLAY or WAYLAND_DISPLAY).
    static bool DisplayNamed();
    /// Opens the window with its OpenGL context current; null with `error` set when there is
    /// no display or the driver refuses.
    static std::unique_ptr<Window> Open(const WindowSettings& settings, std::string& error);
    ~Window() override;

    /// Pumps the events (see the header comment); closing calls world.Quit().
    void FrameBegin(World& world) override;
    /// Pumps the events without a world; returns false once the window was closed.
    bool PumpEvents();

    /// Adds a listener for every event; returns an id for RemoveEventListener.
    int AddEventListener(EventListener listener);
    void RemoveEventListener(int id);

    /// Size of the drawable in pixels.
    Vec2 PixelSize() const;
    /// Size of the window in screen points (what SDL's mouse coordinates use).
    Vec2 PointSize() const;
    /// Drawable pixels per screen point (2 on a typical high-density screen).
    float DrawableScale() const;
    const PointerState& Pointer() const { return pointer_; }

    bool Fullscreen() const { return fullscreen_; }
    void SetFullscreen(bool on);
    bool CloseRequested() const { return closeRequested_; }
    /// Shows the frame drawn into the back buffer.
    void SwapBuffers();
    /// Turns waiting for the display refresh on or off.
    void SetVsync(bool on);

private:
    struct Impl;
    explicit Window(std::unique_ptr<Impl> impl);
    void Handle(const void* event);

    std::unique_ptr<Impl> impl_;
    struct Listener {
        int id;
        std::shared_ptr<EventListener> fn;
        bool removed;
    };
    std::vector<Listener> listeners_;
    int nextListener_ = 1;
    PointerState pointer_;
    bool fullscreen_ = false;
    bool closeRequested_ = false;
};

}  // namespace Engine
