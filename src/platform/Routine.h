#pragma once
// Timed routines: C++20 coroutines owned by a component.
//
// A routine is written as a function returning Routine that co_awaits WaitSeconds, NextFrame or
// EndOfFrame. The owning component starts it (it runs at once up to its first wait) and the world resumes it
// in the documented phase of a later frame. Destroying the owner's object, deactivating it, or stopping the
// routine by name destroys the coroutine frame; a routine stopped while it runs is destroyed as soon as it
// suspends, never under its own feet.

#include <coroutine>
#include <exception>
#include <utility>

namespace tr {

enum class WaitKind { None, Seconds, NextFrame, EndOfFrame };

class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double seconds = 0;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        // A routine that throws ends there; the reason goes to the log instead of ending the game.
        void unhandled_exception();
    };

    Routine() = default;
    explicit Routine(std::coroutine_handle<promise_type> h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool valid() const { return static_cast<bool>(h_); }
    bool done() const { return !h_ || h_.done(); }
    void resume() {
        h_.promise().wait = WaitKind::None;
        h_.resume();
    }
    WaitKind wait() const { return h_.promise().wait; }
    double seconds() const { return h_.promise().seconds; }
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }

private:
    std::coroutine_handle<promise_type> h_;
};

namespace detail {
struct WaitAwaiter {
    WaitKind kind;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept {
        h.promise().wait = kind;
        h.promise().seconds = seconds;
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Scaled seconds; resumes in the routine phase of the first frame whose time reaches the target.
inline detail::WaitAwaiter WaitSeconds(double s) { return {WaitKind::Seconds, s}; }
// Resumes in the routine phase of the next frame.
inline detail::WaitAwaiter NextFrame() { return {WaitKind::NextFrame, 0}; }
// Resumes after this frame has been drawn (or the next frame's, when already past that point).
inline detail::WaitAwaiter EndOfFrame() { return {WaitKind::EndOfFrame, 0}; }

}  // namespace tr
