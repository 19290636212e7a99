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
    log_.events = &events_;
    log_.frame = &frame_;
    log_.time = &time_;
    resources_.assetsDir = cfg_.assetsDir;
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
    systems_.clear();
}

void Engine::record(const std::string& kind, Json data) { events_.add(frame_, time_, kind, std::move(data)); }

EngineSystem* Engine::addSystem(std::unique_ptr<EngineSystem> s) {
    EngineSystem* raw = s.get();
    addedSystems_.push_back(std::move(s));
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
    ++systemLoops_;
    for (size_t i = 0; i < systems_.size(); ++i) f(*systems_[i]);
    --systemLoops_;
    if (systemLoops_ == 0) mergeAddedSystems();
}

// ---------------------------------------------------------------- the frame

void Engine::Frame(float dt) {
    ++frame_;
    unscaledDelta_ = dt;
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
    while (fixedAccumulator_ + 1e-9 >= step) {
        fixedAccumulator_ -= step;
        fixedTime_ += step;
        inFixedStep_ = true;
        forEachStarted(physicsHooks_, [](Component* c) { c->OnPhysicsStep(); });
        forEachSystem([this](EngineSystem& s) { s.FixedStep(*this, cfg_.fixedDeltaTime); });
        inFixedStep_ = false;
    }
}

void Engine::queueStart(Component* c) {
    if (c->started_ || c->startQueued_) return;
    c->startQueued_ = true;
    pendingStart_.push_back(c);
}

void Engine::runStarts() {
    while (!pendingStart_.empty()) {
        std::vector<Component*> batch;
        batch.swap(pendingStart_);
        for (Component* c : batch) {
            if (!c) continue;
            c->startQueued_ = false;
            if (c->started_ || !c->isActiveAndEnabled()) continue;
            c->started_ = true;
            c->OnStart();
        }
    }
}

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

// ---------------------------------------------------------------- objects

GameObject* Engine::CreateObject(const std::string& name, GameObject* parent) {
    return adopt(std::make_unique<GameObject>(name), parent);
}

Component* Engine::AddComponent(GameObject* o, const TypeInfo& t) {
    if (!t.create || !o) return nullptr;
    auto up = t.create();
    Component* c = up.get();
    c->owner_ = o;
    o->components_.push_back(std::move(up));
    if (!o->live_) return c;
    comps_.push_back(c);
    indexComponent(c);
    if (o->activeInHierarchy_) {
        c->created_ = true;
        c->OnCreate();
        if (c->enabled_ && o->activeInHierarchy_ && !c->destroyed_) {
            c->enabledHookRan_ = true;
            c->OnEnable();
            queueStart(c);
        }
    }
    return c;
}

void Engine::indexComponent(Component* c) {
    for (const TypeInfo* t = &c->type(); t; t = t->base) byType_[t].push_back(c);
    const unsigned h = c->type().hooks;
    if (h & TypeInfo::kFrameHook) frameHooks_.push_back(c);
    if (h & TypeInfo::kLateFrameHook) lateHooks_.push_back(c);
    if (h & TypeInfo::kPhysicsStepHook) physicsHooks_.push_back(c);
}

const std::vector<Component*>& Engine::componentsOfType(const TypeInfo& t) const {
    if (&t == &Component::StaticType()) return comps_;
    static const std::vector<Component*> none;
    auto it = byType_.find(&t);
    return it == byType_.end() ? none : it->second;
}

void Engine::registerTree(GameObject* o) {
    o->engine_ = this;
    o->live_ = true;
    if (o->serial_ == 0) o->serial_ = nextSerial();
    all_.push_back(o);
    byTag_[o->tag_].push_back(o);
    byName_[o->name_].push_back(o);
    for (auto& c : o->components_) {
        comps_.push_back(c.get());
        indexComponent(c.get());
    }
    for (auto& ch : o->children_) registerTree(ch.get());
}

namespace {
void preorder(GameObject* o, std::vector<GameObject*>& out) {
    out.push_back(o);
    for (auto& c : o->children()) preorder(c.get(), out);
}
}  // namespace

void Engine::wake(GameObject* o) {
    for (size_t i = 0; i < o->components_.size(); ++i) {
        Component* c = o->components_[i].get();
        if (c->destroyed_) continue;
        if (!o->activeInHierarchy_ || o->destroyRequested_) return;
        if (!c->created_) {
            c->created_ = true;
            c->OnCreate();
        }
        if (c->enabled_ && !c->enabledHookRan_ && o->activeInHierarchy_ && !c->destroyed_) {
            c->enabledHookRan_ = true;
            c->OnEnable();
            queueStart(c);
        }
    }
}

GameObject* Engine::adopt(std::unique_ptr<GameObject> root, GameObject* parent) {
    GameObject* r = root.get();
    r->parent_ = parent;
    if (parent) parent->children_.push_back(std::move(root));
    else roots_.push_back(std::move(root));
    registerTree(r);
    r->refreshActive(parent ? parent->activeInHierarchy_ : true);
    wakeTrees({r});
    return r;
}

void Engine::wakeTrees(const std::vector<GameObject*>& trees) {
    // Pre-order over every tree; an object that an earlier hook destroyed or switched off is skipped.
    std::vector<GameObject*> order;
    for (GameObject* t : trees) preorder(t, order);
    std::vector<std::weak_ptr<char>> alive;
    alive.reserve(order.size());
    for (GameObject* o : order) alive.push_back(o->token());
    for (size_t i = 0; i < order.size(); ++i)
        if (!alive[i].expired() && order[i]->activeInHierarchy_) wake(order[i]);
}

namespace {
std::unique_ptr<GameObject> cloneTree(const GameObject* src, std::unordered_map<EngineObject*, EngineObject*>& map,
                                      std::vector<std::pair<const Component*, Component*>>& comps, ErrorLog& log) {
    auto dst = std::make_unique<GameObject>(src->name());
    dst->setTag(src->tag());
    dst->layer = src->layer;
    if (!src->activeSelf()) dst->SetActive(false);
    dst->localPosition = src->localPosition;
    dst->localRotation = src->localRotation;
    dst->localScale = src->localScale;
    map[const_cast<GameObject*>(src)] = dst.get();
    for (auto& c : src->components()) {
        if (!c->alive()) continue;
        const TypeInfo& t = c->type();
        if (!t.create) {
            log.error("cannot copy component " + t.name + " of \"" + src->name() + "\"");
            continue;
        }
        Component* nc = dst->AddComponent(t);
        if (!c->enabled()) nc->setEnabled(false);
        map[c.get()] = nc;
        comps.push_back({c.get(), nc});
    }
    for (auto& ch : src->children()) {
        SceneLoader::attachChild(dst.get(), cloneTree(ch.get(), map, comps, log));
    }
    return dst;
}
}  // namespace

std::unique_ptr<GameObject> Engine::cloneDetached(const GameObject* original) {
    std::unordered_map<EngineObject*, EngineObject*> map;
    std::vector<std::pair<const Component*, Component*>> comps;
    auto root = cloneTree(original, map, comps, log_);
    Remap remap = [&map](EngineObject* o) -> EngineObject* {
        auto it = map.find(o);
        return it == map.end() ? o : it->second;
    };
    for (auto& [s, d] : comps)
        for (const FieldDesc& f : s->type().fields)
            if (f.copy) f.copy(*s, *d, remap);
    return root;
}

GameObject* Engine::Instantiate(GameObject* original, Vec3 position, Quat rotation, GameObject* parent) {
    if (!original) return nullptr;
    auto root = cloneDetached(original);
    root->localPosition = position;
    root->localRotation = rotation;
    if (parent) {
        // Position and rotation are world values.
        root->localPosition = parent->InverseTransformPoint(position);
        root->localRotation = (Inverse(parent->rotation()) * rotation).normalized();
    }
    return adopt(std::move(root), parent);
}

GameObject* Engine::Instantiate(GameObject* original, GameObject* parent) {
    if (!original) return nullptr;
    return adopt(cloneDetached(original), parent);
}

void Engine::Destroy(GameObject* o, float delay) {
    if (!o || !o->live_ || !o->alive()) return;
    if (delay <= 0) o->destroyRequested_ = true;
    pendingDestroy_.push_back({o, o->token(), time_ + std::max(0.0f, delay)});
}

void Engine::Destroy(Component* c) {
    if (!c || c->destroyed_) return;
    pendingComponentDestroy_.push_back({c, c->token()});
}

void Engine::deactivate(GameObject* o) {
    for (auto& up : o->components_) {
        Component* c = up.get();
        if (c->enabledHookRan_) {
            c->enabledHookRan_ = false;
            c->OnDisable();
        }
        stopRoutines(c, nullptr);
    }
}

void Engine::onActiveChanged(GameObject* o) {
    // Recompute the subtree's activity, then run the hooks of every object whose state flipped.
    std::vector<GameObject*> order;
    preorder(o, order);
    std::vector<bool> before;
    before.reserve(order.size());
    for (GameObject* x : order) before.push_back(x->activeInHierarchy_);
    o->refreshActive(o->parent_ ? o->parent_->activeInHierarchy_ : true);
    std::vector<std::weak_ptr<char>> alive;
    for (GameObject* x : order) alive.push_back(x->token());
    for (size_t i = 0; i < order.size(); ++i) {
        if (alive[i].expired()) continue;
        GameObject* x = order[i];
        if (x->activeInHierarchy_ == before[i]) continue;
        if (x->activeInHierarchy_) wake(x);
        else deactivate(x);
    }
}

void Engine::onComponentEnabled(Component* c, bool on) {
    GameObject* o = c->owner_;
    if (!o->activeInHierarchy_ || !c->created_ || c->destroyed_) return;
    if (on && !c->enabledHookRan_) {
        c->enabledHookRan_ = true;
        c->OnEnable();
        queueStart(c);
    } else if (!on && c->enabledHookRan_) {
        c->enabledHookRan_ = false;
        c->OnDisable();
    }
}

void Engine::onTagChanged(GameObject* o, const std::string& oldTag) {
    auto& from = byTag_[oldTag];
    from.erase(std::remove(from.begin(), from.end(), o), from.end());
    auto& to = byTag_[o->tag_];
    auto it = std::lower_bound(to.begin(), to.end(), o,
                               [](const GameObject* a, const GameObject* b) { return a->serial() < b->serial(); });
    to.insert(it, o);
}

void Engine::onNameChanged(GameObject* o, const std::string& oldName) {
    auto& from = byName_[oldName];
    from.erase(std::remove(from.begin(), from.end(), o), from.end());
    auto& to = byName_[o->name_];
    auto it = std::lower_bound(to.begin(), to.end(), o,
                               [](const GameObject* a, const GameObject* b) { return a->serial() < b->serial(); });
    to.insert(it, o);
}

std::unique_ptr<GameObject> Engine::detachRoot(GameObject* o) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [o](auto& u) { return u.get() == o; });
    if (it == roots_.end()) return nullptr;
    auto up = std::move(*it);
    roots_.erase(it);
    return up;
}

void Engine::retire(Component* c) {
    // After its hooks: nothing of the component runs again, and it leaves every list at compaction.
    c->destroyed_ = true;
    stopRoutines(c, nullptr);
    cancelInvoke(c, nullptr);
    dyingComps_.insert(c);
}

void Engine::destroyNow(GameObject* o) {
    if (!o->alive() || !o->live_) return;
    std::vector<GameObject*> order;
    preorder(o, order);
    o->destroyRequested_ = true;
    // Disable hooks first (as a deactivation would), then destroy hooks, children with their parent.
    for (GameObject* x : order)
        if (x->alive()) deactivate(x);
    for (GameObject* x : order) {
        if (!x->alive()) continue;
        for (auto& up : x->components_) {
            Component* c = up.get();
            if (c->destroyed_) continue;
            if (c->created_) c->OnDestroy();
        }
    }
    for (GameObject* x : order) {
        for (auto& up : x->components_) retire(up.get());
        x->destroyRequested_ = true;
        dyingObjs_.insert(x);
        // Taken out of the tag and name lists at compaction, in one pass per list; lookups skip
        // it until then (it is no longer alive), so the order of the rest never changes.
        staleLookups_.push_back(&byTag_[x->tag_]);
        staleLookups_.push_back(&byName_[x->name_]);
    }
    std::unique_ptr<GameObject> up;
    if (o->parent_) {
        auto& sib = o->parent_->children_;
        auto it = std::find_if(sib.begin(), sib.end(), [o](auto& u) { return u.get() == o; });
        if (it != sib.end()) {
            up = std::move(*it);
            sib.erase(it);
        }
    } else {
        up = detachRoot(o);
    }
    // Expire every reference now; memory goes once the lists are compacted.
    for (GameObject* x : order) {
        for (auto& c : x->components_) static_cast<EngineObject*>(c.get())->expire();
        static_cast<EngineObject*>(x)->expire();
    }
    if (up) graveyard_.push_back(std::move(up));
    needsCompact_ = true;
}

// Takes destroyed objects out of the tag and name lists, one pass per list that holds any.
void Engine::dropStaleLookups() {
    if (staleLookups_.empty()) return;
    std::sort(staleLookups_.begin(), staleLookups_.end());
    staleLookups_.erase(std::unique(staleLookups_.begin(), staleLookups_.end()), staleLookups_.end());
    for (auto* list : staleLookups_)
        list->erase(std::remove_if(list->begin(), list->end(), [](GameObject* o) { return !o->alive(); }), list->end());
    staleLookups_.clear();
}

void Engine::compact() {
    if (!needsCompact_) return;
    all_.erase(std::remove_if(all_.begin(), all_.end(), [this](GameObject* o) { return dyingObjs_.count(o) != 0; }),
               all_.end());
    comps_.erase(
        std::remove_if(comps_.begin(), comps_.end(), [this](Component* c) { return dyingComps_.count(c) != 0; }),
        comps_.end());
    pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(),
                                       [this](Component* c) { return dyingComps_.count(c) != 0; }),
                        pendingStart_.end());
    dropStaleLookups();
    if (!dyingComps_.empty()) {
        auto dying = [this](Component* c) { return dyingComps_.count(c) != 0; };
        for (auto& [t, list] : byType_) list.erase(std::remove_if(list.begin(), list.end(), dying), list.end());
        for (auto* list : {&frameHooks_, &lateHooks_, &physicsHooks_})
            list->erase(std::remove_if(list->begin(), list->end(), dying), list->end());
    }
    for (auto it = byTag_.begin(); it != byTag_.end();) it = it->second.empty() ? byTag_.erase(it) : std::next(it);
    for (auto it = byName_.begin(); it != byName_.end();) it = it->second.empty() ? byName_.erase(it) : std::next(it);
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& p) { return p->done; }),
                    routines_.end());
    // Components destroyed on their own (the object lives on): only their owners are visited.
    std::sort(lonelyOwners_.begin(), lonelyOwners_.end());
    lonelyOwners_.erase(std::unique(lonelyOwners_.begin(), lonelyOwners_.end()), lonelyOwners_.end());
    for (auto* o : lonelyOwners_) {
        if (dyingObjs_.count(o)) continue;  // goes whole with its object
        auto& cs = o->components_;
        cs.erase(std::remove_if(cs.begin(), cs.end(), [this](auto& c) { return dyingComps_.count(c.get()) != 0; }),
                 cs.end());
    }
    lonelyOwners_.clear();
    graveyard_.clear();
    dyingObjs_.clear();
    dyingComps_.clear();
    needsCompact_ = false;
}

void Engine::destroyAll() {
    // The hooks run as for single destructions (disable hooks of the whole scene, then destroy
    // hooks), but the indices are dropped wholesale instead of object by object.
    dropStaleLookups();     // objects destroyed earlier this frame are freed below
    lonelyOwners_.clear();  // every object goes
    std::vector<GameObject*> order;
    for (auto& r : roots_) preorder(r.get(), order);
    for (GameObject* x : order) x->destroyRequested_ = true;
    for (GameObject* x : order)
        if (x->alive()) deactivate(x);
    for (GameObject* x : order) {
        if (!x->alive()) continue;
        for (auto& up : x->components_)
            if (!up->destroyed_ && up->created_) up->OnDestroy();
    }
    // Hooks may have created objects (or new roots); those go too, the slow way.
    std::unordered_set<GameObject*> known(order.begin(), order.end());
    for (GameObject* x : order) {
        for (auto& c : x->components_) {
            c->destroyed_ = true;
            static_cast<EngineObject*>(c.get())->expire();
        }
        static_cast<EngineObject*>(x)->expire();
    }
    std::vector<std::unique_ptr<GameObject>> keep;
    for (auto& r : roots_) {
        if (known.count(r.get())) graveyard_.push_back(std::move(r));
        else keep.push_back(std::move(r));
    }
    roots_ = std::move(keep);
    all_.erase(std::remove_if(all_.begin(), all_.end(), [&](GameObject* o) { return known.count(o) != 0; }), all_.end());
    comps_.erase(std::remove_if(comps_.begin(), comps_.end(), [](Component* c) { return c->destroyedFlag(); }),
                 comps_.end());
    auto gone = [](Component* c) { return c->destroyedFlag(); };
    for (auto& [t, list] : byType_) list.erase(std::remove_if(list.begin(), list.end(), gone), list.end());
    for (auto* list : {&frameHooks_, &lateHooks_, &physicsHooks_})
        list->erase(std::remove_if(list->begin(), list->end(), gone), list->end());
    pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(),
                                       [](Component* c) { return c->destroyedFlag(); }),
                        pendingStart_.end());
    for (auto& [k, list] : byTag_)
        list.erase(std::remove_if(list.begin(), list.end(), [&](GameObject* o) { return known.count(o) != 0; }), list.end());
    for (auto& [k, list] : byName_)
        list.erase(std::remove_if(list.begin(), list.end(), [&](GameObject* o) { return known.count(o) != 0; }), list.end());
    graveyard_.clear();
    for (GameObject* r : roots()) destroyNow(r);
    pendingDestroy_.clear();
    pendingComponentDestroy_.clear();
    invocations_.clear();
}

void Engine::endOfFrame() {
    for (size_t i = 0; i < pendingDestroy_.size(); ++i) {
        PendingDestroy pd = pendingDestroy_[i];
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

// ---------------------------------------------------------------- lookups

std::vector<GameObject*> Engine::FindGameObjectsWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return out;
    for (GameObject* o : it->second)
        if (o->activeInHierarchy_ && o->alive()) out.push_back(o);
    return out;
}

size_t Engine::CountWithTag(const std::string& tag) const {
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return 0;
    size_t n = 0;
    for (GameObject* o : it->second) n += o->activeInHierarchy_ && o->alive() ? 1 : 0;
    return n;
}

GameObject* Engine::FindWithTag(const std::string& tag) const {
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return nullptr;
    for (GameObject* o : it->second)
        if (o->activeInHierarchy_ && o->alive()) return o;
    return nullptr;
}

GameObject* Engine::Find(const std::string& name, bool includeInactive) const {
    auto it = byName_.find(name);
    if (it == byName_.end()) return nullptr;
    for (GameObject* o : it->second)
        if ((includeInactive || o->activeInHierarchy_) && o->alive()) return o;
    return nullptr;
}

std::vector<GameObject*> Engine::roots() const {
    std::vector<GameObject*> out;
    for (auto& r : roots_) out.push_back(r.get());
    return out;
}

bool Engine::CallOperation(const std::string& typeDotOp, const Arg& arg) {
    auto dot = typeDotOp.find('.');
    if (dot == std::string::npos) return false;
    std::string type = typeDotOp.substr(0, dot), op = typeDotOp.substr(dot + 1);
    for (size_t i = 0; i < comps_.size(); ++i) {
        Component* c = comps_[i];
        if (!c || !c->isActiveAndEnabled() || c->type().name != type) continue;
        return c->CallOp(op, arg);
    }
    return false;
}

// ---------------------------------------------------------------- scenes

void Engine::setBuildList(std::vector<std::string> indexed, std::map<std::string, std::string> named) {
    buildIndexed_ = std::move(indexed);
    buildNamed_ = std::move(named);
}

void Engine::loadBuildList() {
    std::string path = cfg_.assetsDir + "/build.json";
    std::ifstream in(path);
    if (!in) {
        log_.error("no build list at " + path);
        return;
    }
    try {
        Json j = Json::parse(in);
        std::vector<std::string> idx = j.at("scenes").get<std::vector<std::string>>();
        std::map<std::string, std::string> named;
        if (j.contains("named")) named = j.at("named").get<std::map<std::string, std::string>>();
        setBuildList(std::move(idx), std::move(named));
    } catch (const std::exception& e) {
        log_.error(path + ": " + e.what());
    }
}

namespace {
// "scenes/World1.json" -> "World1".
std::string SceneStem(const std::string& p) {
    auto slash = p.find_last_of('/');
    std::string stem = p.substr(slash == std::string::npos ? 0 : slash + 1);
    if (stem.size() > 5 && stem.compare(stem.size() - 5, 5, ".json") == 0) stem.resize(stem.size() - 5);
    return stem;
}
}  // namespace

std::string Engine::resolveScenePath(const std::string& nameOrPath) const {
    auto it = buildNamed_.find(nameOrPath);
    if (it != buildNamed_.end()) return it->second;
    for (const std::string& p : buildIndexed_) {
        if (SceneStem(p) == nameOrPath) return p;
    }
    return nameOrPath;
}

bool Engine::HasScene(const std::string& nameOrPath) const {
    const std::string p = resolveScenePath(nameOrPath);
    if (p != nameOrPath) return true;
    const std::string full = !p.empty() && p[0] == '/' ? p : cfg_.assetsDir + "/" + p;
    return std::ifstream(full).good() && !std::filesystem::is_directory(full);
}

std::vector<std::string> Engine::SceneNames() const {
    std::vector<std::string> names;
    for (const std::string& p : buildIndexed_) {
        names.push_back(SceneStem(p));
    }
    for (const auto& [name, path] : buildNamed_)
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    return names;
}

void Engine::ensureBuildList(bool quietIfMissing) {
    if (!buildIndexed_.empty()) return;
    if (quietIfMissing && !std::ifstream(cfg_.assetsDir + "/build.json")) return;
    loadBuildList();
}

void Engine::LoadScene(int buildIndex) {
    ensureBuildList(false);
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildIndexed_.size())) {
        log_.error("no scene with build index " + std::to_string(buildIndex));
        return;
    }
    pendingScene_ = buildIndexed_[buildIndex];
}

void Engine::LoadScene(const std::string& name) {
    ensureBuildList(false);
    std::string p = resolveScenePath(name);
    if (p == name && buildNamed_.count(name) == 0 &&
        std::find(buildIndexed_.begin(), buildIndexed_.end(), name) == buildIndexed_.end()) {
        log_.error("no scene named \"" + name + "\" in the build list");
        return;
    }
    pendingScene_ = p;
}

void Engine::LoadSceneNow(const std::string& pathOrName) {
    ensureBuildList(true);  // a scene file can be loaded without a build list
    std::string rel = resolveScenePath(pathOrName);
    SceneLoader loader(*this);
    SceneLoader::Staged staged = loader.loadScene(rel);  // throws SceneError, nothing changed
    destroyAll();
    compact();
    sceneName_ = staged.name;
    sceneIndex_ = -1;
    for (size_t i = 0; i < buildIndexed_.size(); ++i)
        if (buildIndexed_[i] == rel) sceneIndex_ = static_cast<int>(i);
    // Register every object first, so creation hooks can find any object of the scene.
    std::vector<GameObject*> rs;
    for (auto& r : staged.roots) {
        GameObject* raw = r.get();
        raw->parent_ = nullptr;
        roots_.push_back(std::move(r));
        registerTree(raw);
        raw->refreshActive(true);
        rs.push_back(raw);
    }
    wakeTrees(rs);
    record("scene", Json{{"name", sceneName_}, {"index", sceneIndex_}});
    prefsSaveDue_ = true;
}

// ---------------------------------------------------------------- saving the store

namespace {
double RealSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

PrefsWriter& Engine::ensurePrefsWriter() {
    if (!prefsWriter_) {
        prefsWriter_ = std::make_unique<PrefsWriter>();
        prefs_.setWriter(prefsWriter_.get());
    }
    return *prefsWriter_;
}

// A changed store is handed over at most once per second of real time (game time can stand
// still), so a crash loses at most that second; a scene load hands it over at once.
void Engine::savePrefsAtEndOfFrame() {
    if (prefsWriter_) prefsWriter_->collect(prefs_);
    if (!prefs_.needsSave()) {
        prefsSaveDue_ = false;
        return;
    }
    double now = RealSeconds();
    if (!prefsSaveDue_ && now - lastPrefsSave_ < 1.0) return;
    prefsSaveDue_ = false;
    lastPrefsSave_ = now;
    ensurePrefsWriter().submit(prefs_);
}

void Engine::SavePrefsNow() {
    if (!prefs_.needsSave()) return;
    lastPrefsSave_ = RealSeconds();
    ensurePrefsWriter().submit(prefs_);
}

void Engine::FlushPrefs() {
    if (!prefsWriter_ && !prefs_.needsSave()) return;
    ensurePrefsWriter().flush(prefs_);
}

GameObject* Engine::Template(const std::string& path) {
    auto it = templates_.find(path);
    if (it != templates_.end()) return it->second.get();
    if (std::find(templateLoading_.begin(), templateLoading_.end(), path) != templateLoading_.end())
        throw SceneError(path + ": template refers to itself");
    templateLoading_.push_back(path);
    try {
        SceneLoader loader(*this);
        auto root = loader.loadTemplate(path);
        templateLoading_.pop_back();
        GameObject* raw = root.get();
        templates_[path] = std::move(root);
        return raw;
    } catch (...) {
        templateLoading_.pop_back();
        throw;
    }
}

}  // namespace bl
