// The engine's scene objects: creation, copies, activation, destruction with its once-a-frame
// compaction, and the lookups by tag, name and type.
#include "platform/Engine.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <unordered_set>

#include "platform/SceneLoader.h"

namespace bl {

// ---------------------------------------------------------------- objects

GameObject* Engine::CreateObject(const std::string& name, GameObject* parent) {
    // An empty object has no components and no children: it joins the lists and is active
    // with its parent, and no hook runs (adopt's walk over the tree would find nothing to wake).
    GameObject* o = place(std::unique_ptr<GameObject>(new GameObject(name)), parent);
    registerObject(o);
    o->activeInHierarchy_ = parent ? parent->activeInHierarchy_ : true;
    return o;
}

Component* Engine::AddComponent(GameObject* o, const TypeInfo& t) { return o ? o->AddComponent(t) : nullptr; }

// The one way a component joins an object, live or stored (a template, a tree being built).
Component* GameObject::AddComponent(const TypeInfo& t) {
    if (!t.create) return nullptr;
    components_.push_back(t.create());
    Component* c = components_.back().get();
    c->owner_ = this;
    if (!live_) return c;
    engine_->indexComponent(c, t);
    if (activeInHierarchy_) {
        c->created_ = true;
        if (t.hooks & TypeInfo::kCreateHook) c->OnCreate();
        if (c->enabled_ && activeInHierarchy_ && !c->destroyed_) {
            c->enabledHookRan_ = true;
            c->OnEnable();
            // A type with no start hook and no per-frame hook has nothing for the start to
            // order: it counts as started at once, and the queue never holds it.
            if (t.hooks & TypeInfo::kStartWaiters) engine_->queueStart(c);
            else c->started_ = true;
        }
    }
    return c;
}

const Engine::TypeRoute& Engine::resolveRoute(const TypeInfo& t) {
    if (t.id >= routes_.size()) routes_.resize(t.id + 1);
    TypeRoute& r = routes_[t.id];  // slot 0 (a type never registered) is built anew each time
    r.lists.clear();
    r.lists.push_back(&comps_);
    for (const TypeInfo* b = &t; b; b = b->base)
        if (b != &Component::StaticType()) r.lists.push_back(&byType_[b]);
    if (t.hooks & TypeInfo::kFrameHook) r.lists.push_back(&frameHooks_);
    if (t.hooks & TypeInfo::kLateFrameHook) r.lists.push_back(&lateHooks_);
    if (t.hooks & TypeInfo::kPhysicsStepHook) r.lists.push_back(&physicsHooks_);
    r.resolved = t.id != 0;
    return r;
}

std::vector<GameObject*>& Engine::tagListSlow(const std::string& tag) {
    lastTag_ = &*byTag_.try_emplace(tag).first;
    return lastTag_->second;
}

std::vector<GameObject*>& Engine::nameListSlow(const std::string& name) {
    lastName_ = &*byName_.try_emplace(name).first;
    return lastName_->second;
}

const std::vector<Component*>& Engine::componentsOfType(const TypeInfo& t) const {
    if (&t == &Component::StaticType()) return comps_;
    static const std::vector<Component*> none;
    auto it = byType_.find(&t);
    return it == byType_.end() ? none : it->second;
}

void Engine::registerObject(GameObject* o) {
    o->engine_ = this;
    o->live_ = true;
    if (o->serial_ == 0) o->serial_ = nextSerial();
    all_.push_back(o);
    tagList(o->tag()).push_back(o);
    nameList(o->name_).push_back(o);
}

void Engine::registerTree(GameObject* o) {
    registerObject(o);
    for (auto& c : o->components_) indexComponent(c.get(), c->type());
    const auto& kids = o->children();
    for (size_t i = 0; i < kids.size(); ++i) {
        kids[i]->siblingIndex_ = i;  // a tree built while stored kept no places
        registerTree(kids[i].get());
    }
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

GameObject* Engine::place(std::unique_ptr<GameObject> o, GameObject* parent) {
    GameObject* raw = o.get();
    raw->parent_ = parent;
    if (parent) parent->addChild(std::move(o));
    else addRoot(std::move(o));
    return raw;
}

GameObject* Engine::adopt(std::unique_ptr<GameObject> root, GameObject* parent) {
    GameObject* r = place(std::move(root), parent);
    registerTree(r);
    r->refreshActive(parent ? parent->activeInHierarchy_ : true);
    // A lone object (the common spawn) wakes directly: no hook of another object can run
    // before it, so the pre-order lists and their liveness tokens would hold just itself.
    if (r->children_.empty()) {
        if (r->activeInHierarchy_) wake(r);
    } else {
        wakeTrees({r});
    }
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
    // The lists are kept between calls so that toggling an object allocates nothing once they
    // have grown. A hook may toggle another object: that call works on the lists' tail past
    // this call's entries and cuts them back to where it found them; entries are read by index.
    const size_t base = activeOrder_.size();
    struct CutBack {
        Engine& e;
        size_t n;
        ~CutBack() {
            e.activeOrder_.resize(n);
            e.activeBefore_.resize(n);
            e.activeAlive_.resize(n);
        }
    } cut{*this, base};
    preorder(o, activeOrder_);
    const size_t end = activeOrder_.size();
    // The first entry's hooks run before any other hook could remove it: it takes no token
    // (a token is a heap block the first time an object hands one out).
    for (size_t i = base; i < end; ++i) {
        activeBefore_.push_back(activeOrder_[i]->activeInHierarchy_ ? 1 : 0);
        activeAlive_.push_back(i == base ? std::weak_ptr<char>() : activeOrder_[i]->token());
    }
    o->refreshActive(o->parent_ ? o->parent_->activeInHierarchy_ : true);
    for (size_t i = base; i < end; ++i) {
        if (i != base && activeAlive_[i].expired()) continue;
        GameObject* x = activeOrder_[i];
        if (x->activeInHierarchy_ == (activeBefore_[i] != 0)) continue;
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

namespace {
// Takes the object out of a lookup list, where it stands once. Searched from the end: the object
// whose tag or name changes is most often one made just now (a burst's cube leaving "Untagged",
// a list of thousands), which stands last.
void TakeOutOfList(std::vector<GameObject*>& list, GameObject* o) {
    auto it = std::find(list.rbegin(), list.rend(), o);
    if (it != list.rend()) list.erase(std::next(it).base());
}
}  // namespace

void Engine::onTagChanged(GameObject* o, const std::string& oldTag) {
    auto& from = tagList(oldTag);
    TakeOutOfList(from, o);
    auto& to = tagList(o->tag());
    auto it = std::lower_bound(to.begin(), to.end(), o,
                               [](const GameObject* a, const GameObject* b) { return a->serial() < b->serial(); });
    to.insert(it, o);
}

void Engine::onNameChanged(GameObject* o, const std::string& oldName) {
    auto& from = nameList(oldName);
    TakeOutOfList(from, o);
    auto& to = nameList(o->name_);
    auto it = std::lower_bound(to.begin(), to.end(), o,
                               [](const GameObject* a, const GameObject* b) { return a->serial() < b->serial(); });
    to.insert(it, o);
}

std::unique_ptr<GameObject> Engine::detachRoot(GameObject* o) {
    auto up = GameObject::TakeOut(roots_, o);
    if (!up) return nullptr;
    ++rootHoles_;
    needsCompact_ = true;
    return up;
}

// Closes the holes left in the roots and in the child lists of parents that lost children,
// keeping the order of the rest. Runs before the graveyard is emptied: a parent that lost a
// child may be on its way out too.
void Engine::closeHierarchyHoles() {
    if (rootHoles_ > 0) {
        GameObject::CloseHoles(roots_);
        rootHoles_ = 0;
    }
    for (GameObject* p : holeyParents_)
        if (p->childHoles_ > 0) p->closeChildHoles();
    holeyParents_.clear();
}

void Engine::retire(Component* c) {
    // After its hooks: nothing of the component runs again, and it leaves every list at compaction.
    c->destroyed_ = true;
    stopRoutines(c, nullptr);
    cancelInvoke(c, nullptr);
    dyingComps_.push_back(c);
}

void Engine::destroyNow(GameObject* o) {
    if (!o->alive() || !o->live_) return;
    // The walk goes on the end of a list kept between calls, read by index and cut back after,
    // so a burst of removals makes no list per object and a nested call keeps to its own end.
    const size_t base = destroyOrder_.size();
    struct CutBack {
        std::vector<GameObject*>& list;
        size_t n;
        ~CutBack() { list.resize(n); }
    } cut{destroyOrder_, base};
    preorder(o, destroyOrder_);
    const size_t end = destroyOrder_.size();
    auto at = [this](size_t i) { return destroyOrder_[i]; };
    o->destroyRequested_ = true;
    // Disable hooks first (as a deactivation would), then destroy hooks, children with their parent.
    for (size_t i = base; i < end; ++i)
        if (at(i)->alive()) deactivate(at(i));
    for (size_t i = base; i < end; ++i) {
        GameObject* x = at(i);
        if (!x->alive()) continue;
        for (auto& up : x->components_) {
            Component* c = up.get();
            if (c->destroyed_) continue;
            if (c->created_) c->OnDestroy();
        }
    }
    for (size_t i = base; i < end; ++i) {
        GameObject* x = at(i);
        for (auto& up : x->components_) retire(up.get());
        x->destroyRequested_ = true;
        dyingObjs_.push_back(x);
        // Taken out of the tag and name lists at compaction, in one pass per list; lookups skip
        // it until then (it is no longer alive), so the order of the rest never changes.
        staleLookups_.push_back(&tagList(x->tag()));
        staleLookups_.push_back(&nameList(x->name_));
    }
    std::unique_ptr<GameObject> up = o->parent_ ? o->parent_->takeChild(o) : detachRoot(o);
    // Expire every reference now; memory goes once the lists are compacted.
    for (size_t i = base; i < end; ++i) {
        GameObject* x = at(i);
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
    closeHierarchyHoles();  // holes from reparenting too, which needs no other compaction
    if (!needsCompact_) return;
    std::sort(dyingObjs_.begin(), dyingObjs_.end());
    std::sort(dyingComps_.begin(), dyingComps_.end());
    auto deadObj = [this](GameObject* o) { return std::binary_search(dyingObjs_.begin(), dyingObjs_.end(), o); };
    auto dying = [this](Component* c) { return std::binary_search(dyingComps_.begin(), dyingComps_.end(), c); };
    if (!dyingObjs_.empty()) all_.erase(std::remove_if(all_.begin(), all_.end(), deadObj), all_.end());
    if (!dyingComps_.empty()) {
        comps_.erase(std::remove_if(comps_.begin(), comps_.end(), dying), comps_.end());
        pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), dying), pendingStart_.end());
    }
    dropStaleLookups();
    if (!dyingComps_.empty()) {
        for (auto& [t, list] : byType_) list.erase(std::remove_if(list.begin(), list.end(), dying), list.end());
        for (auto* list : {&frameHooks_, &lateHooks_, &physicsHooks_})
            list->erase(std::remove_if(list->begin(), list->end(), dying), list->end());
    }
    lastTag_ = lastName_ = nullptr;  // entries may go below
    for (auto it = byTag_.begin(); it != byTag_.end();) it = it->second.empty() ? byTag_.erase(it) : std::next(it);
    for (auto it = byName_.begin(); it != byName_.end();) it = it->second.empty() ? byName_.erase(it) : std::next(it);
    dropFinishedRoutines();
    // Components destroyed on their own (the object lives on): only their owners are visited.
    std::sort(lonelyOwners_.begin(), lonelyOwners_.end());
    lonelyOwners_.erase(std::unique(lonelyOwners_.begin(), lonelyOwners_.end()), lonelyOwners_.end());
    for (auto* o : lonelyOwners_) {
        if (deadObj(o)) continue;  // goes whole with its object
        auto& cs = o->components_;
        cs.erase(std::remove_if(cs.begin(), cs.end(), [&dying](auto& c) { return dying(c.get()); }), cs.end());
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
    closeHierarchyHoles();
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
    closeHierarchyHoles();  // hooks may have moved objects about
    std::vector<std::unique_ptr<GameObject>> keep;
    for (auto& r : roots_) {
        if (known.count(r.get())) graveyard_.push_back(std::move(r));
        else keep.push_back(std::move(r));
    }
    roots_ = std::move(keep);
    for (size_t i = 0; i < roots_.size(); ++i) roots_[i]->siblingIndex_ = i;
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

// ---------------------------------------------------------------- lookups

std::vector<GameObject*> Engine::FindGameObjectsWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return out;
    for (GameObject* o : it->second)
        if (o->activeInHierarchy_ && o->alive()) out.push_back(o);
    return out;
}

void Engine::FindGameObjectsWithTag(const std::string& tag, std::vector<GameObject*>& out) const {
    out.clear();
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return;
    for (GameObject* o : it->second)
        if (o->activeInHierarchy_ && o->alive()) out.push_back(o);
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
    for (auto& r : roots_)
        if (r) out.push_back(r.get());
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

}  // namespace bl
