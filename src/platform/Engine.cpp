/*
 * Advances the game one frame at a time and holds back changes that would disturb a list being
 * walked. Frame moves the clock first, so all hooks of a frame see the same game time, then runs
 * the phases in a fixed order. Hooks may meanwhile queue components to start, systems to add,
 * objects to destroy or a scene to load. runStarts, mergeAddedSystems and endOfFrame take these up
 * at points where no loop depends on the old lists.
 */
#include "platform/Engine.h"

#include <chrono>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unordered_set>

#include "platform/SceneLoader.h"
#if __has_include("platform/services/DefaultServices.h")
#include "platform/services/DefaultServices.h"
#define BL_HAS_DEFAULT_SERVICES 1
#endif

namespace bl {

namespace {
// Hook dispatch over the creation-ordered component list. Components added while the loop runs
// wait for the next frame (they have not started yet anyway).
template <class F>
void forEachStarted(const std::vector<Component*>& comps, F&& f) {
    // Walks by index because a hook may add a component and make the list reallocate. Removed
    // entries stay as nulls until compaction, so later indices still hold.
    for (size_t i = 0, n = comps.size(); i < n; ++i) {
        Component* c = comps[i];
        if (c && c->isActiveAndEnabled() && c->startedFlag()) f(c);
    }
}
}  // namespace

Engine::Engine(EngineConfig cfg) : cfg_(std::move(cfg)), random_(cfg_.seed) {
    if (cfg_.assetsDir.empty()) {
        const char* env = std::getenv("BUSLOAD_ASSETS_DIR");
        cfg_.assetsDir = env ? env : BUSLOAD_ASSETS_DIR;
    }
    Registry::get().resetClassFields();
    log_.quiet = cfg_.quietErrors;
    // The log keeps pointers to this engine's own counters and so reads their current values; the
    // engine cannot be copied, which keeps them valid.
    log_.events = &events_;
    log_.frame = &frame_;
    log_.time = &time_;
    resources_.assetsDir = cfg_.assetsDir;
    resources_.log = &log_;
#ifdef BL_HAS_DEFAULT_SERVICES
    InstallDefaultServices(*this);
#endif
}

Engine::~Engine() {
    FlushPrefs();  // at exit, everything handed over is written before the engine goes
    prefs_.setWriter(nullptr);
    destroyAll();
    compact();
    routines_.clear();
    // After the objects, so whatever their teardown calls can still reach a system.
    systems_.clear();
}

void Engine::record(const std::string& kind, Json data) { events_.add(frame_, time_, kind, std::move(data)); }
void Engine::recordFields(std::string_view kind, std::initializer_list<EventField> fields) {
    events_.addFields(frame_, time_, kind, fields);
}

EngineSystem* Engine::addSystem(std::unique_ptr<EngineSystem> s) {
    EngineSystem* raw = s.get();
    addedSystems_.push_back(std::move(s));
    // During a loop over systems_ the merge waits, since sorting then could skip a system or run
    // one twice.
    if (systemLoops_ == 0) mergeAddedSystems();
    return raw;
}

void Engine::mergeAddedSystems() {
    if (addedSystems_.empty()) return;
    for (auto& s : addedSystems_) systems_.push_back(std::move(s));
    addedSystems_.clear();
    std::stable_sort(systems_.begin(), systems_.end(),
                     [](const auto& a, const auto& b) { return a->order() < b->order(); });
}

template <class F>
void Engine::forEachSystem(F&& f) {
    // A count rather than a flag, because a system may set off another loop; only the outermost
    // one merges.
    ++systemLoops_;
    for (size_t i = 0; i < systems_.size(); ++i) f(*systems_[i]);
    --systemLoops_;
    if (systemLoops_ == 0) mergeAddedSystems();
}

// ---------------------------------------------------------------- the frame

void Engine::Frame(float dt) {
    ++frame_;
    unscaledDelta_ = dt;
    // From an empty accumulator, a dt of 0.5 is capped to 0.333 at time scale 1 and owes 16 steps
    // of 0.02, with about 0.013 carried over.
    float capped = std::min(dt, cfg_.maximumDeltaTime);
    deltaTime_ = capped * timeScale_;
    time_ += deltaTime_;

    runStarts();
    fixedAccumulator_ += deltaTime_;
    runFixedSteps();
    runStarts();
    forEachSystem([this](EngineSystem& s) { s.PreFrame(*this, deltaTime_); });
    forEachStarted(frameHooks_, [](Component* c) { c->OnFrame(); });
    runRoutines();
    runInvocations();
    forEachSystem([this](EngineSystem& s) { s.PostRoutines(*this, deltaTime_); });
    forEachStarted(lateHooks_, [](Component* c) { c->OnLateFrame(); });
    forEachSystem([this](EngineSystem& s) { s.PostLateFrame(*this, deltaTime_); });
    endOfFrame();
}

void Engine::runFixedSteps() {
    const double step = cfg_.fixedDeltaTime;
    // The small tolerance keeps rounding in the repeated subtraction from putting a due step off
    // to the next frame.
    while (fixedAccumulator_ + 1e-9 >= step) {
        fixedAccumulator_ -= step;
        fixedTime_ += step;
        inFixedStep_ = true;
        forEachStarted(physicsHooks_, [](Component* c) { c->OnPhysicsStep(); });
        forEachSystem([this](EngineSystem& s) { s.FixedStep(*this, cfg_.fixedDeltaTime); });
        inFixedStep_ = false;
    }
}

void Engine::runStarts() {
    // The batch's storage is kept from frame to frame (the queue and the batch trade theirs); a
    // nested call, from a start hook, works on a batch of its own.
    std::vector<Component*> nested;
    const bool outer = !runningStarts_;
    std::vector<Component*>& batch = outer ? startBatch_ : nested;
    runningStarts_ = true;
    while (!pendingStart_.empty()) {
        // Leaves pendingStart_ empty for components queued by these start hooks; the loop takes
        // them in its next round.
        batch.swap(pendingStart_);
        for (Component* c : batch) {
            if (!c) continue;
            // Cleared before the active check, so a component skipped as inactive can be queued
            // again later.
            c->startQueued_ = false;
            if (c->started_ || !c->isActiveAndEnabled()) continue;
            // Set before the hook, so a nested runStarts cannot start the same component twice.
            c->started_ = true;
            c->OnStart();
        }
        batch.clear();
    }
    if (outer) runningStarts_ = false;
}

void Engine::endOfFrame() {
    for (size_t i = 0; i < pendingDestroy_.size(); ++i) {
        // A copy, and the size is read again each round, because destroying an object can queue
        // more and move the list.
        PendingDestroy pd = pendingDestroy_[i];
        // Already gone, perhaps asked for twice; obj may dangle, so it must not be touched.
        if (pd.alive.expired()) continue;
        if (pd.due > time_) continue;
        destroyNow(pd.obj);
    }
    pendingDestroy_.erase(std::remove_if(pendingDestroy_.begin(), pendingDestroy_.end(),
                                         [this](const PendingDestroy& p) { return p.alive.expired() || p.due <= time_; }),
                          pendingDestroy_.end());
    for (size_t i = 0; i < pendingComponentDestroy_.size(); ++i) {
        auto [c, alive] = pendingComponentDestroy_[i];
        if (alive.expired() || c->destroyed_) continue;
        // OnDisable runs only to match an earlier OnEnable, and before OnDestroy.
        if (c->enabledHookRan_) {
            c->enabledHookRan_ = false;
            c->OnDisable();
        }
        if (c->created_) c->OnDestroy();
        retire(c);
        static_cast<EngineObject*>(c)->expire();
        lonelyOwners_.push_back(c->gameObject());
        needsCompact_ = true;
    }
    pendingComponentDestroy_.clear();
    compact();
    if (!pendingScene_.empty()) {
        std::string s;
        // Emptied before loading, so a failed load is not tried again each frame and a request
        // made during the load is kept for the next one.
        s.swap(pendingScene_);
        try {
            LoadSceneNow(s);
        } catch (const std::exception& e) {
            log_.error(e.what());
        }
    }
    savePrefsAtEndOfFrame();
    forEachSystem([this](EngineSystem& s) { s.EndOfFrame(*this); });
    input_.endFrame();
}

}  // namespace bl
