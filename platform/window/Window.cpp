/*
 * Opens an SDL window with an OpenGL context and turns SDL's event queue into pointer state,
 * fullscreen switches, close requests and listener calls. Open tries a multisampled window first
 * and a plain one second, keeping the handles in Impl, whose destructor releases them. Each pump
 * drains the queue through Handle, which updates the window's own state before the listeners see
 * the event. A close request stays set, so later pumps go on reporting it.
 */
#include "platform/window/Window.h"

#include <SDL2/SDL.h>

#include <cstdlib>

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace Engine {

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // Also runs when Open gives up halfway, so either handle may still be null. The context goes
    // before the window it was made for, and the subsystem last, which balances the
    // SDL_InitSubSystem in Open.
    ~Impl() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // The last SDL user also releases SDL's own state (its D-Bus connection).
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }
};

bool Window::DisplayNamed() {
#ifdef __EMSCRIPTEN__
    return true;  // the page's canvas
#endif
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty names no display.
    return (x && *x) || (wayland && *wayland);
}

std::unique_ptr<Window> Window::Open(const WindowSettings& settings, std::string& error) {
    if (!DisplayNamed()) {
        error = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("the video system does not start: ") + SDL_GetError();
        return nullptr;
    }
    // From here on Impl's destructor shuts the video system down again on a failing return.
    auto impl = std::make_unique<Impl>();
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (settings.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    flags |= settings.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;

    // Multisampling smooths the edges of the low-poly shapes; without it the window still
    // opens.
    for (int samples : {4, 0}) {
        // SDL keeps attributes between windows and reads them when a window is created, so each
        // try starts from the defaults and sets them all first.
        SDL_GL_ResetAttributes();
#ifdef __EMSCRIPTEN__
        // In a browser: WebGL 2, which is OpenGL ES 3.0.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
#endif
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        // The first try asks for one multisample buffer with 4 samples, the second for 0 and 0.
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
        impl->window =
            SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             settings.width, settings.height, flags);
        if (!impl->window) continue;
        impl->context = SDL_GL_CreateContext(impl->window);
        if (impl->context) break;
        // The pixel format is fixed when the window is created, so the next try needs a new
        // window. Clearing the handle keeps Impl's destructor from destroying this one twice.
        SDL_DestroyWindow(impl->window);
        impl->window = nullptr;
    }
    if (!impl->window || !impl->context) {
        error = std::string("no OpenGL 3.3 core window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(impl->window, impl->context);
    auto window = std::unique_ptr<Window>(new Window(std::move(impl)));
    // The flags may have opened the window in fullscreen already; recording it makes the first F11
    // leave fullscreen instead of asking for it again.
    window->fullscreen_ = settings.fullscreen;
    // The swap interval applies to the current context, so this has to follow SDL_GL_MakeCurrent.
    window->SetVsync(settings.vsync);
    return window;
}

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Defaulted here, where Impl is a complete type, because the unique_ptr needs that to delete it.
Window::~Window() = default;

void Window::SetVsync(bool on) {
#ifdef __EMSCRIPTEN__
    // The browser's frame callback paces the frames.
    (void)on;
    return;
#endif
    // Adaptive vsync first where the driver has it, then plain vsync.
    if (on && SDL_GL_SetSwapInterval(-1) == 0) return;
    SDL_GL_SetSwapInterval(on ? 1 : 0);
}

void Window::FrameBegin(World& world) {
    if (!PumpEvents()) world.Quit();
}

bool Window::PumpEvents() {
    // Movement and wheel are sums over one pump and restart at zero; position and buttons carry
    // over, since events report only their changes.
    pointer_.delta = Vec2(0.0f);
    pointer_.wheel = 0.0f;
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(&e);
    return !closeRequested_;
}

void Window::Handle(const void* event) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(event);
    // Mouse events come in screen points. With a window 1280 points wide and a drawable of 2560
    // pixels the scale is 2, so x = 100 becomes 200.
    const float scale = DrawableScale();
    switch (e.type) {
        case SDL_QUIT:
            closeRequested_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) closeRequested_ = true;
            break;
        case SDL_KEYDOWN:
            // Key repeats are skipped, or holding F11 would flip the window back and forth.
            if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) SetFullscreen(!fullscreen_);
            break;
        case SDL_MOUSEMOTION:
            pointer_.position =
                Vec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)) * scale;
            // One pump may bring several motion events: 3 and then 5 points add up to 8 at a scale
            // of 1.
            pointer_.delta +=
                Vec2(static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel)) * scale;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            if (e.button.button == SDL_BUTTON_LEFT) pointer_.left = down;
            if (e.button.button == SDL_BUTTON_RIGHT) pointer_.right = down;
            if (e.button.button == SDL_BUTTON_MIDDLE) pointer_.middle = down;
            break;
        }
        case SDL_MOUSEWHEEL:
            // A flipped wheel reports the opposite sign, so y = -1 with the flipped direction adds
            // +1.
            pointer_.wheel += static_cast<float>(e.wheel.y) *
                              (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f);
            break;
        default:
            break;
    }
    // Listeners may add or remove listeners, themselves included; walk by index over the
    // entries present now, each held by a shared reference while it runs.
    const size_t n = listeners_.size();
    // The second bound matters when a listener pumps events itself: the inner Handle erases marked
    // entries and may leave fewer than n.
    for (size_t i = 0; i < n && i < listeners_.size(); ++i) {
        if (listeners_[i].removed) continue;
        const std::shared_ptr<EventListener> listener = listeners_[i].fn;
        (*listener)(event);
    }
    std::erase_if(listeners_, [](const Listener& l) { return l.removed; });
}

// Ids count up and are not reused, so an old id cannot remove a later listener.
int Window::AddEventListener(EventListener listener) {
    const int id = nextListener_++;
    listeners_.push_back({id, std::make_shared<EventListener>(std::move(listener)), false});
    return id;
}

// An unknown id changes nothing. A marked entry is skipped from now on and leaves the list at the
// end of a Handle call.
void Window::RemoveEventListener(int id) {
    // Marked rather than erased, so a listener may remove itself while it runs.
    for (Listener& l : listeners_)
        if (l.id == id) l.removed = true;
}

Vec2 Window::PixelSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

Vec2 Window::PointSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(impl_->window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

float Window::DrawableScale() const {
    const Vec2 points = PointSize();
    // A width of zero gives 1 instead of a division by zero. Only the widths are compared, so one
    // ratio serves both axes.
    return points.x > 0 ? PixelSize().x / points.x : 1.0f;
}

void Window::SetFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(impl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Error("[Window] cannot switch fullscreen: ", SDL_GetError());
        return;
    }
    // Changed only after SDL accepted the switch, so a refused one leaves the flag matching the
    // window.
    fullscreen_ = on;
}

void Window::SwapBuffers() {
    SDL_GL_SwapWindow(impl_->window);
}

}  // namespace Engine
