#pragma once
// Timed routines: coroutines attached to a component that wait in game time or for one frame.
//
//   Routine Blink() {
//       co_await WaitSeconds{0.15f};   // resumes once 0.15 s of game time have passed
//       co_await NextFrame{};          // resumes in the next frame's routine phase
//       co_await Other();              // runs another routine to its end, then continues
//   }
//
// A routine runs at once, up to its first wait, when it is started. The engine resumes
// waiting routines in the routine phase of each frame (after the frame hooks).
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <utility>

#include "platform/Coro.h"

namespace bl {

class Component;
class Engine;

// Coroutine frames come from per-thread free lists by size (blocks are kept once made): a
// routine started again and again, as timers and blinkers are, allocates only the first time.
void* AllocRoutineFrame(std::size_t n);
void FreeRoutineFrame(void* p, std::size_t n) noexcept;

// The engine's bookkeeping of one started routine (the outermost coroutine and the
// innermost one it is waiting in).
struct RoutineSlot {
    Component* owner = nullptr;
    Engine* engine = nullptr;
    std::string name;
    coro::coroutine_handle<> root;
    coro::coroutine_handle<> leaf;  // the innermost coroutine, where the wait is
    coro::coroutine_handle<> next;  // to resume next: a routine just awaited, or the one it returns to
    double wakeTime = 0.0;       // game time at which a seconds-wait ends
    bool waitFrame = false;      // waiting for the next frame
    uint64_t suspendedFrame = 0; // frame in which it last suspended: never resumed in the same frame
    bool done = false;
    bool cancelled = false;
    bool running = false;
    std::exception_ptr error;
};

class Routine {
public:
    struct promise_type {
        RoutineSlot* slot = nullptr;
        coro::coroutine_handle<> continuation;

        static void* operator new(std::size_t n) { return AllocRoutineFrame(n); }
        static void operator delete(void* p, std::size_t n) noexcept { FreeRoutineFrame(p, n); }

        Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        // Hands control back through the slot (see ResumeRoutine) rather than by resuming the
        // awaiting routine from here: a handle returned from await_suspend needs tail calls,
        // which not every target has, or each nested routine would deepen the stack.
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            void await_suspend(coro::coroutine_handle<promise_type> h) noexcept {
                auto& p = h.promise();
                if (p.continuation) {
                    if (p.slot) p.slot->next = p.continuation;
                    return;
                }
                if (p.slot) p.slot->done = true;
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() {
            if (slot) slot->error = std::current_exception();
        }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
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
    Handle release() { return std::exchange(h_, {}); }

    // Awaiting a routine runs it inside the caller's slot until it ends: the caller suspends and
    // the slot's resume loop starts the awaited one.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    void await_suspend(Handle parent) noexcept {
        h_.promise().slot = parent.promise().slot;
        h_.promise().continuation = parent;
        if (RoutineSlot* s = parent.promise().slot) s->next = h_;
    }
    void await_resume() const noexcept {}

private:
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

// Resumes `h` in its slot, then whatever it handed on (a routine it awaits, or the routine an
// ending one returns to), until the chain waits or ends.
void ResumeRoutine(RoutineSlot& slot, coro::coroutine_handle<> h);

// Wait a number of seconds of game time (scaled: frozen while the time scale is 0).
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Wait until the next frame's routine phase.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

}  // namespace bl
