// The engine's timed routines (coroutines) and repeating calls by name.
#include "platform/Engine.h"

#include <algorithm>
#include <new>

namespace bl {

// ---------------------------------------------------------------- routines and repeating calls

namespace {
// Size classes of 64 bytes up to 4 KiB; larger frames go to the heap each time.
constexpr std::size_t kFrameClass = 64, kFrameClasses = 64;
struct FreeFrame {
    FreeFrame* next;
};
// One list of free blocks per size class and per thread, so reusing a frame takes no lock; the
// blocks go back to the heap when the thread ends.
struct FramePool {
    FreeFrame* lists[kFrameClasses] = {};
    ~FramePool() {
        for (FreeFrame*& head : lists)
            while (head) ::operator delete(std::exchange(head, head->next));
    }
};
thread_local FramePool t_framePool;
// Rounds up: 1 to 64 bytes give class 1, 65 gives 2, 4096 gives 64, and 4097 gives 65, which is
// past the last list.
std::size_t FrameClass(std::size_t n) { return (n + kFrameClass - 1) / kFrameClass; }  // 1-based
}  // namespace

void* AllocRoutineFrame(std::size_t n) {
    const std::size_t c = FrameClass(n);
    if (c == 0 || c > kFrameClasses) return ::operator new(n);
    FreeFrame*& head = t_framePool.lists[c - 1];
    if (head) return std::exchange(head, head->next);
    // Takes the whole class size, not n, so the block can later serve any frame of its class: 100
    // bytes are class 2 and get 128.
    return ::operator new(c * kFrameClass);
}

// n must fall in the class it had at allocation, or the block joins a list whose frames may be
// larger than it is.
void FreeRoutineFrame(void* p, std::size_t n) noexcept {
    const std::size_t c = FrameClass(n);
    if (c == 0 || c > kFrameClasses) {
        ::operator delete(p);
        return;
    }
    FreeFrame*& head = t_framePool.lists[c - 1];
    head = new (p) FreeFrame{head};
}

// Stores the waiting handle as the leaf, which is where runRoutines resumes. The frame is noted as
// well, so even a wait of 0 seconds ends in a later frame.
void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
    RoutineSlot* s = h.promise().slot;
    s->leaf = h;
    s->waitFrame = false;
    s->wakeTime = s->engine->timeExact() + seconds;
    s->suspendedFrame = s->engine->frameCount();
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    RoutineSlot* s = h.promise().slot;
    s->leaf = h;
    s->waitFrame = true;
    s->suspendedFrame = s->engine->frameCount();
}

// A handle left in slot.next is resumed by this loop once the current coroutine has returned, not
// from inside it, so the stack stays flat. Clearing next keeps a handle from being followed twice.
void ResumeRoutine(RoutineSlot& slot, coro::coroutine_handle<> h) {
    slot.next = {};
    while (h) {
        h.resume();
        h = std::exchange(slot.next, {});
    }
}

namespace {
// A stored exception is logged and ends the routine. The frame may only be destroyed while
// suspended, so callers wait until running is false; the test of root makes a second call do
// nothing.
void finishIfDone(RoutineSlot& s, ErrorLog& log) {
    if (s.error) {
        try {
            std::rethrow_exception(s.error);
        } catch (const std::exception& e) {
            log.error("routine \"" + s.name + "\" failed: " + e.what());
        } catch (...) {
            log.error("routine \"" + s.name + "\" failed");
        }
        s.error = nullptr;
        s.done = true;
    }
    if ((s.done || s.cancelled) && s.root) {
        s.root.destroy();
        s.root = {};
        s.leaf = {};
        s.done = true;
    }
}
}  // namespace

void Engine::startRoutine(Component* owner, Routine r, const std::string& name) {
    if (!r.valid()) return;
    // A slot of a finished routine is used again (cleared, its name's storage kept).
    std::unique_ptr<RoutineSlot> slot;
    if (!spareSlots_.empty()) {
        slot = std::move(spareSlots_.back());
        spareSlots_.pop_back();
        RoutineSlot& o = *slot;
        o.name.clear();
        o.root = o.leaf = o.next = {};
        o.wakeTime = 0.0;
        o.waitFrame = false;
        o.suspendedFrame = 0;
        o.done = o.cancelled = o.running = false;
        o.error = nullptr;
    } else {
        slot = std::make_unique<RoutineSlot>();
        // Room for every slot there is to come back as a spare, so that a routine finishing
        // never grows the spare list in a later frame.
        spareSlots_.reserve(routines_.size() + 1);
    }
    // The slot stays put on the heap, so s remains valid when the routine starts others and
    // routines_ grows.
    RoutineSlot* s = slot.get();
    s->owner = owner;
    s->engine = this;
    s->name = name;
    Routine::Handle h = r.release();
    h.promise().slot = s;
    s->root = h;
    s->leaf = h;
    routines_.push_back(std::move(slot));
    // While this is set, stopRoutines only marks the slot cancelled, as a frame must not be
    // destroyed under its own running code; finishIfDone below then frees it.
    s->running = true;
    ResumeRoutine(*s, h);
    s->running = false;
    finishIfDone(*s, log_);
}

void Engine::stopRoutines(Component* owner, const std::string* name) {
    for (auto& p : routines_) {
        RoutineSlot& s = *p;
        if (s.owner != owner || s.done) continue;
        if (name && s.name != *name) continue;
        s.cancelled = true;
        if (!s.running) finishIfDone(s, log_);
    }
}

size_t Engine::runningRoutines(const Component* owner, const std::string& name) const {
    size_t n = 0;
    for (auto& p : routines_)
        if (p->owner == owner && !p->done && !p->cancelled && p->name == name) ++n;
    return n;
}

void Engine::runRoutines() {
    // The count is fixed first: routines started during the pass have already had their first run
    // and wait for the next pass. Indexes survive a growing vector, iterators would not.
    for (size_t i = 0, n = routines_.size(); i < n; ++i) {
        RoutineSlot* s = routines_[i].get();
        if (s->done || s->cancelled || !s->root) continue;
        // A routine suspended in frame 10 resumes in frame 11 at the earliest.
        if (s->suspendedFrame >= frame_) continue;
        if (!s->waitFrame && time_ < s->wakeTime) continue;
        s->running = true;
        ResumeRoutine(*s, s->leaf);
        s->running = false;
        finishIfDone(*s, log_);
    }
    dropFinishedRoutines();
}

void Engine::dropFinishedRoutines() {
    // In order, keeping the running ones' order; finished slots are kept for the next start.
    size_t w = 0;
    for (size_t r = 0; r < routines_.size(); ++r) {
        if (routines_[r]->done) {
            spareSlots_.push_back(std::move(routines_[r]));
        } else {
            if (w != r) routines_[w] = std::move(routines_[r]);
            ++w;
        }
    }
    // Cuts off the emptied tail: with slot 1 of 4 done, 2 moves to 1, 3 moves to 2, and w is 3.
    routines_.resize(w);
}

// A negative interval means a single call, 0 a call per pass while time advances, a positive one a
// repeat. The token shows later whether the owner still exists.
void Engine::invoke(Component* owner, const std::string& op, float delay, float interval) {
    invocations_.push_back({owner, owner->token(), op, time_ + delay, interval});
}

void Engine::cancelInvoke(Component* owner, const std::string* op) {
    for (auto& inv : invocations_)
        if (inv.owner == owner && (!op || inv.op == *op)) inv.cancelled = true;
}

bool Engine::isInvoking(const Component* owner, const std::string& op) const {
    for (auto& inv : invocations_)
        if (inv.owner == owner && !inv.cancelled && inv.op == op && !inv.alive.expired()) return true;
    return false;
}

void Engine::runInvocations() {
    for (size_t i = 0, n = invocations_.size(); i < n; ++i) {
        Invocation inv = invocations_[i];  // a call may add invocations: work on a copy
        // The token is tested before the raw owner pointer is used below, since the pointer alone
        // cannot tell that the component is gone.
        if (inv.cancelled || inv.alive.expired() || time_ < inv.due) continue;
        if (inv.interval < 0) {
            invocations_[i].cancelled = true;
        } else {
            // Counts from the due time, not from now, so lateness does not add up: due at 1.0 with
            // interval 0.5 and called at 1.2, the next is due at 1.5.
            invocations_[i].due = std::max(inv.due + inv.interval, inv.interval > 0 ? 0.0 : time_ + 1e-9);
        }
        if (!inv.owner->CallOp(inv.op)) {
            log_.error("no operation \"" + inv.op + "\" on " + inv.owner->type().name);
            invocations_[i].cancelled = true;
        }
    }
    invocations_.erase(std::remove_if(invocations_.begin(), invocations_.end(),
                                      [](const Invocation& v) { return v.cancelled || v.alive.expired(); }),
                       invocations_.end());
}

}  // namespace bl
