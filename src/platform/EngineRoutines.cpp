// The engine's timed routines (coroutines) and repeating calls by name.
#include "platform/Engine.h"

#include <algorithm>

namespace bl {

// ---------------------------------------------------------------- routines and repeating calls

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

namespace {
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
    auto slot = std::make_unique<RoutineSlot>();
    RoutineSlot* s = slot.get();
    s->owner = owner;
    s->engine = this;
    s->name = name;
    Routine::Handle h = r.release();
    h.promise().slot = s;
    s->root = h;
    s->leaf = h;
    routines_.push_back(std::move(slot));
    s->running = true;
    h.resume();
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
    for (size_t i = 0, n = routines_.size(); i < n; ++i) {
        RoutineSlot* s = routines_[i].get();
        if (s->done || s->cancelled || !s->root) continue;
        if (s->suspendedFrame >= frame_) continue;
        if (!s->waitFrame && time_ < s->wakeTime) continue;
        s->running = true;
        s->leaf.resume();
        s->running = false;
        finishIfDone(*s, log_);
    }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& p) { return p->done; }),
                    routines_.end());
}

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
        if (inv.cancelled || inv.alive.expired() || time_ < inv.due) continue;
        if (inv.interval < 0) {
            invocations_[i].cancelled = true;
        } else {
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
