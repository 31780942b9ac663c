#pragma once
// Timed routines: C++20 coroutines owned by a component.
//
// A routine is written as a function returning Routine that co_awaits WaitSeconds, NextFrame, EndOfFrame,
// WaitUntil or another routine (which then runs inside it: its waits are the caller's, and the caller goes
// on in the same step once it has ended). The owning component starts it (it runs at once up to its first wait) and the world
// resumes it in the documented phase of a later frame. Destroying the owner's object, deactivating it, or stopping the routine by
// name destroys the coroutine frame; a routine stopped while it runs is destroyed as soon as it suspends, never under its own
// feet.

#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace tr {

enum class WaitKind { None, Seconds, NextFrame, EndOfFrame, Until };

class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double seconds = 0;
        const std::function<bool()>* until = nullptr;  // WaitUntil's condition, while it waits
        std::coroutine_handle<promise_type> inner;     // the routine it awaits, while that runs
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
        promise_type& p = h_.promise();
        if (p.inner) {
            resumeNested(h_);
            return;
        }
        p.wait = WaitKind::None;
        h_.resume();
    }
    WaitKind wait() const { return h_.promise().wait; }
    double seconds() const { return h_.promise().seconds; }
    const std::function<bool()>* condition() const { return h_.promise().until; }

    // Awaiting a routine runs it at once; while it waits, so does the caller, with the same wait.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    bool await_suspend(std::coroutine_handle<promise_type> caller) {
        resumeNested(h_);
        if (h_.done()) return false;
        caller.promise().inner = h_;
        adoptWait(caller.promise(), h_.promise());
        return true;
    }
    void await_resume() const noexcept {}
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }

private:
    static void adoptWait(promise_type& to, const promise_type& from) {
        to.wait = from.wait;
        to.seconds = from.seconds;
        to.until = from.until;
    }
    // Resumes the innermost awaited routine; its caller goes on only once it has ended. (`until` is read only
    // while `wait` is Until, so it need not be cleared.)
    static void resumeNested(std::coroutine_handle<promise_type> h) {
        promise_type& p = h.promise();
        if (p.inner) {
            resumeNested(p.inner);
            if (!p.inner.done()) {
                adoptWait(p, p.inner.promise());
                return;
            }
            p.inner = {};
        }
        p.wait = WaitKind::None;
        h.resume();
    }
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
struct UntilAwaiter {
    std::function<bool()> condition;
    double timeout;
    bool await_ready() const { return condition(); }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept {
        h.promise().wait = WaitKind::Until;
        h.promise().seconds = timeout;
        h.promise().until = &condition;
    }
    bool await_resume() const { return condition(); }
};
}  // namespace detail

// Scaled seconds; resumes in the routine phase of the first frame whose time reaches the target.
inline detail::WaitAwaiter WaitSeconds(double s) { return {WaitKind::Seconds, s}; }
// Resumes in the routine phase of the next frame.
inline detail::WaitAwaiter NextFrame() { return {WaitKind::NextFrame, 0}; }
// Resumes after this frame has been drawn (or the next frame's, when already past that point).
inline detail::WaitAwaiter EndOfFrame() { return {WaitKind::EndOfFrame, 0}; }
// Goes on at once when `condition` holds; otherwise checks it in the routine phase of each later frame and
// goes on in the first where it holds or `timeout` scaled seconds have passed. The result: it held.
inline detail::UntilAwaiter WaitUntil(std::function<bool()> condition, double timeout) { return {std::move(condition), timeout}; }

}  // namespace tr
