// Timed sequences on C++20 coroutines.
//
//   Engine::Sequence Door::OpenSlowly() {
//       panel->SetActive(true);
//       co_await Engine::Wait(2.0f);      // 2 s of scaled game time
//       co_await Engine::NextFrame();
//       ...
//   }
//   StartSequence(OpenSlowly());          // runs up to the first wait inside this call
//
// A sequence is inert until a component starts it; that component is its runner. It stops
// for good when the runner's object is switched off or the runner is destroyed. Switching
// off only a component (runner or not) does not stop it, nor does switching off the object
// of the component whose member operation it is (its code owner). The one exception to
// "the runner decides": the coroutine's frame holds its code owner's address, so a code
// owner marked for destroy stops the sequence at once and it never resumes.
#pragma once

#include <concepts>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>

#include "platform/core/Ref.h"

namespace Engine {

class Component;
class World;

/// What a suspended sequence waits for.
struct WaitState {
    enum class Kind { None, Seconds, NextFrame, Until } kind = Kind::None;
    double resumeAt = 0.0;        // Seconds: game time at which it resumes
    uint64_t frame = 0;           // NextFrame: the frame in which it suspended
    std::function<bool()> until;  // Until: resumes once this returns true
};

class Sequence {
public:
    struct promise_type {
        Ref<Component> codeOwner;
        World* world = nullptr;
        WaitState wait;

        promise_type() = default;
        // A member operation's coroutine knows its object: that is the code owner, watched
        // only so that the sequence never resumes once that object is destroyed.
        template <class Self, class... Args>
        requires std::derived_from<std::remove_cvref_t<Self>, Component> promise_type(Self& self,
                                                                                      Args&&...)
            : codeOwner(static_cast<Component*>(&self)) {}

        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = o.handle_;
            o.handle_ = {};
        }
        return *this;
    }
    ~Sequence() {
        if (handle_) handle_.destroy();
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;

    /// Hands the coroutine over to the scheduler.
    Handle Release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }
    explicit operator bool() const { return static_cast<bool>(handle_); }

private:
    Handle handle_;
};

/// Identifies a running sequence for StopSequence; 0 means none.
using SequenceId = uint64_t;

namespace Detail {
double GameTime(World* w);
uint64_t FrameCount(World* w);
}  // namespace Detail

/// Waits `seconds` of scaled game time (a zero or negative wait lasts until the next frame).
struct Wait {
    explicit Wait(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const {
        auto& p = h.promise();
        p.wait.kind = WaitState::Kind::Seconds;
        p.wait.resumeAt = Detail::GameTime(p.world) + seconds;
        p.wait.frame = Detail::FrameCount(p.world);
    }
    void await_resume() const noexcept {}
};

/// Waits until the next frame's sequence pass.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const {
        auto& p = h.promise();
        p.wait.kind = WaitState::Kind::NextFrame;
        p.wait.frame = Detail::FrameCount(p.world);
    }
    void await_resume() const noexcept {}
};

/// Waits until a condition holds, checked once per frame from the next frame on.
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) {
        auto& p = h.promise();
        p.wait.kind = WaitState::Kind::Until;
        p.wait.frame = Detail::FrameCount(p.world);
        p.wait.until = std::move(condition);
    }
    void await_resume() const noexcept {}
};

}  // namespace Engine
