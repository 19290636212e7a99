/*
 * Keeps the tree of objects and works out where each one stands in the world. A parent owns its
 * children; taking one out leaves an empty slot, so the siblings' stored indexes stay right until
 * the holes are closed. World placement is computed on reading and cached, with version numbers
 * passing a change down from parent to child. Live objects report changes of name, tag and
 * activity to the engine, while others settle their activity themselves.
 */
#include "platform/GameObject.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "platform/Engine.h"

namespace bl {

GameObject::GameObject(const std::string& name) : name_(name) {}
GameObject::GameObject(std::string&& name) : name_(std::move(name)) {}
GameObject::~GameObject() = default;

void GameObject::setName(const std::string& n) {
    if (n == name_) return;
    std::string old = name_;
    name_ = n;
    if (live_) engine_->onNameChanged(this, old);
}

const std::string* GameObject::InternTag(const std::string& t) {
    if (t == UntaggedText()) return nullptr;
    // Never destroyed: objects may change or read tags while the program ends. Guarded, as
    // objects may be built on more than one thread (each with its own small blocks).
    static auto* lock = new std::mutex;
    static auto* texts = new std::unordered_set<std::string>;
    std::lock_guard<std::mutex> hold(*lock);
    // Set elements keep their address when the set grows and none is removed here, so the pointer
    // stays valid and equal tags share one text.
    return &*texts->insert(t).first;
}

void GameObject::setTag(const std::string& t) {
    if (t == tag()) return;
    const std::string& old = tag();  // kept texts stay where they are
    tag_ = InternTag(t);
    if (live_) engine_->onTagChanged(this, old);
}

void GameObject::SetActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    if (live_) {
        engine_->onActiveChanged(this);
    } else {
        refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
    }
}

// A child switched on under an inactive parent becomes inactive in the hierarchy but keeps its own
// flag, so it returns when the parent does.
void GameObject::refreshActive(bool parentActive) {
    activeInHierarchy_ = parentActive && activeSelf_;
    for (auto& c : children()) c->refreshActive(activeInHierarchy_);
}

GameObject* GameObject::root() {
    GameObject* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

GameObject* GameObject::FindChild(const std::string& n) const {
    for (auto& c : children())
        if (c->name_ == n) return c.get();
    return nullptr;
}

// Moves ownership out and leaves a null slot instead of erasing, so no sibling has to be
// renumbered now. Returns null when o is not in the list.
std::unique_ptr<GameObject> GameObject::TakeOut(Siblings& list, GameObject* o) {
    size_t i = o->siblingIndex_;
    if (i >= list.size() || list[i].get() != o) {
        // Not where it was put (a list filled without the index): look for it.
        auto it = std::find_if(list.begin(), list.end(), [o](auto& u) { return u.get() == o; });
        if (it == list.end()) return nullptr;
        i = static_cast<size_t>(it - list.begin());
    }
    return std::move(list[i]);
}

// Keeps the order and renumbers: from A, empty, C, the object C moves to slot 1, gets index 1, and
// the size becomes 2.
void GameObject::CloseHoles(Siblings& list) {
    size_t w = 0;
    for (size_t r = 0; r < list.size(); ++r) {
        if (!list[r]) continue;
        if (w != r) list[w] = std::move(list[r]);
        list[w]->siblingIndex_ = w;
        ++w;
    }
    list.resize(w);
}

void GameObject::addChild(std::unique_ptr<GameObject> c) { PutLast(children_, std::move(c)); }

std::unique_ptr<GameObject> GameObject::takeChild(GameObject* c) {
    std::unique_ptr<GameObject> up = TakeOut(children_, c);
    // Only the first hole since the last closing queues this object, so it is listed once. The
    // count is tested before live_, so it also rises for objects that are not live.
    if (up && childHoles_++ == 0 && live_) engine_->holeyParents_.push_back(this);
    return up;
}

void GameObject::closeChildHoles() const {
    CloseHoles(children_);
    childHoles_ = 0;
}

void GameObject::SetParent(GameObject* p, bool worldStays) {
    if (p == parent_) return;
    for (GameObject* a = p; a; a = a->parent_)
        if (a == this) return;  // would make a cycle
    if (p && p->live_ != live_) return;  // live objects and stored templates never mix
    if (!parent_ && !live_) return;      // a detached template root is owned by its holder
    if (!p && !live_) return;            // and a template child has no root list to go to
    // World values are read before the move, as they depend on the old parent.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    std::unique_ptr<GameObject> self;
    if (parent_) {
        self = parent_->takeChild(this);
    } else if (live_) {
        self = engine_->detachRoot(this);
    }
    parent_ = p;
    // Versions are counted per object, so the new parent's could happen to equal the one recorded
    // from the old parent; without this the stale placement would pass as current.
    placement_.valid = false;
    if (p) {
        p->addChild(std::move(self));
    } else if (live_) {
        engine_->addRoot(std::move(self));
    }
    if (worldStays) {
        setPosition(wp);
        setRotation(wr);
        Vec3 ps = p ? p->lossyScale() : Vec3::one();
        // World scale 2 under a parent of scale 4 gives 0.5; an axis the parent scales to 0 gets 0
        // instead of a division by zero.
        localScale = {ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0};
    }
    if (live_) engine_->onActiveChanged(this);
    else refreshActive(p ? p->activeInHierarchy_ : true);
}

// Scales, rotates, then shifts, and repeats this in each parent: point x 1 with scale 2, no
// rotation and position x 5 gives 7.
Vec3 GameObject::TransformPoint(Vec3 p) const {
    Vec3 local = localPosition + localRotation * Scale(localScale, p);
    return parent_ ? parent_->TransformPoint(local) : local;
}

// Undoes the outermost parent first, then shift, rotation and scale: 7 goes back to 2, then 1.
Vec3 GameObject::InverseTransformPoint(Vec3 p) const {
    Vec3 inParent = parent_ ? parent_->InverseTransformPoint(p) : p;
    Vec3 v = Inverse(localRotation) * (inParent - localPosition);
    return {localScale.x != 0 ? v.x / localScale.x : 0, localScale.y != 0 ? v.y / localScale.y : 0,
            localScale.z != 0 ? v.z / localScale.z : 0};
}

namespace {
// Unlike ==, this tells -0 from 0 and finds an unchanged NaN equal, so a NaN does not force a new
// computation on every read.
template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

namespace {
// The freeze in force (0: none) and the number of the last one; freezes may nest.
thread_local uint64_t t_freeze = 0, t_freezes = 0;
thread_local int t_freezeDepth = 0;
}  // namespace

// Only the outermost freeze takes a new number, so checks made in an earlier one do not count.
// Once a placement is read in a freeze, later changes to it or its parents stay unseen on this
// thread until the freeze ends.
GameObject::PlacementFreeze::PlacementFreeze() {
    if (t_freezeDepth++ == 0) t_freeze = ++t_freezes;
}

GameObject::PlacementFreeze::~PlacementFreeze() {
    if (--t_freezeDepth == 0) t_freeze = 0;
}

const GameObject::Placement& GameObject::placement() const {
    Placement& c = placement_;
    if (t_freeze != 0 && c.checkedIn == t_freeze && c.valid) return c;  // checked in this freeze
    c.checkedIn = t_freeze;
    const Placement* up = parent_ ? &parent_->placement() : nullptr;
    const uint64_t upVersion = up ? up->version : 0;
    // The parent's version stands for the whole chain above: a moved grandparent raises its own
    // version, which makes the parent recompute and raise its version, which fails the match here.
    if (c.valid && c.parentVersion == upVersion && SameBits(c.localPosition, localPosition) &&
        SameBits(c.localRotation, localRotation) && SameBits(c.localScale, localScale))
        return c;
    c.localPosition = localPosition;
    c.localRotation = localRotation;
    c.localScale = localScale;
    c.parentVersion = upVersion;
    c.valid = true;
    ++c.version;
    if (up) {
        // Composed through the parents' own local values, outermost last, exactly as an
        // uncached read would: a cached read gives the same bits.
        c.position = parent_->TransformPoint(localPosition);
        c.rotation = up->rotation * localRotation;
        c.lossyScale = Scale(up->lossyScale, localScale);
    } else {
        c.position = localPosition;
        c.rotation = localRotation;
        c.lossyScale = localScale;
    }
    return c;
}

Vec3 GameObject::position() const { return placement().position; }

// Writes the local value only; the cache notices by comparing bits, so nothing has to be
// invalidated.
void GameObject::setPosition(Vec3 p) { localPosition = parent_ ? parent_->InverseTransformPoint(p) : p; }

Quat GameObject::rotation() const { return placement().rotation; }

void GameObject::setRotation(Quat q) {
    // World rotation is parent times local, so the parent's inverse goes on the left.
    localRotation = parent_ ? (Inverse(parent_->rotation()) * q).normalized() : q;
}

Vec3 GameObject::lossyScale() const { return placement().lossyScale; }

void GameObject::LookAt(Vec3 target, Vec3 upv) {
    Vec3 d = target - position();
    // Closer than about 1e-6 there is no usable direction, so the rotation is left alone.
    if (d.sqrMagnitude() < 1e-12f) return;
    setRotation(LookRotation(d, upv));
}

// Multiplying on the right turns the object about its own axes; normalizing keeps rounding errors
// from building up over many calls.
void GameObject::Rotate(Vec3 e) { localRotation = (localRotation * Euler(e)).normalized(); }

Component* GameObject::GetComponent(const TypeInfo& t) const {
    for (auto& c : components_)
        if (!c->destroyed_ && c->type().isA(t)) return c.get();
    return nullptr;
}

}  // namespace bl
