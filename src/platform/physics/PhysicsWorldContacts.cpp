// The physics world's pair filter and its contact hooks: which Bullet objects may meet, and
// after each step the pairs touching now compared with the last step's, delivered as
// trigger and collision hooks.
#include "platform/physics/PhysicsWorldImpl.h"

#include <algorithm>

#include "platform/GameObject.h"
#include "platform/physics/CapsuleMover.h"

namespace bl {

namespace {

// Walks up from both objects, since either may be the ancestor. An object is not related to itself
// here: pairAllowed turns equal objects down before asking.
bool related(const GameObject* x, const GameObject* y) {
    for (const GameObject* p = x->parent(); p; p = p->parent())
        if (p == y) return true;
    for (const GameObject* p = y->parent(); p; p = p->parent())
        if (p == x) return true;
    return false;
}

}  // namespace

// Finds the slot behind the user pointer by the user index, which says what type to cast to. An
// object that is neither collider nor body comes back with noCollide set and a null obj.
PhysicsWorld::Impl::Info PhysicsWorld::Impl::info(const btCollisionObject* o) const {
    Info i;
    if (o->getUserIndex() == kColliderObj) {
        auto* s = static_cast<ColliderSlot*>(o->getUserPointer());
        i.obj = s->obj;
        i.layer = s->layer;
        i.exclude = s->exclude;
        i.trigger = s->trigger;
        i.mover = s->mover;
        i.isStatic = s->isStatic();
        i.dynamic = false;
    } else if (o->getUserIndex() == kBodyObj) {
        auto* b = static_cast<BodySlot*>(o->getUserPointer());
        i.obj = b->obj;
        i.layer = b->layer;
        // Bullet filters a body as one object, so one solid's exclusion holds for the whole body:
        // solids excluding 0b0100 and 0b0001 give 0b0101.
        for (const ColliderSlot* s : b->solids) i.exclude |= s->exclude;
        i.dynamic = !b->kinematic;
        i.noCollide = b->noCollide;
    } else {
        i.noCollide = true;
    }
    return i;
}

bool PhysicsWorld::Impl::pairAllowed(const btCollisionObject* o0, const btCollisionObject* o1) const {
    Info a = info(o0), b = info(o1);
    // Has to come first: objects of other kinds have a null obj, which related would follow.
    if (a.noCollide || b.noCollide) return false;
    if (a.obj == b.obj) return false;
    if (a.isStatic && b.isStatic) return false;
    if (!layers.Collide(a.layer, b.layer)) return false;
    // One side's exclusion is enough. The & 31 keeps the shift within the mask's 32 bits, so layer
    // 35 would test bit 3.
    if (((a.exclude >> (b.layer & 31)) & 1u) || ((b.exclude >> (a.layer & 31)) & 1u)) return false;
    if (a.mover && !b.trigger && layers.MoverPassesThrough(b.layer)) return false;
    if (b.mover && !a.trigger && layers.MoverPassesThrough(a.layer)) return false;
    // Two dynamic bodies in one hierarchy still meet; as soon as one side is not dynamic, an
    // object ignores its own ancestors and descendants.
    if (!(a.dynamic && b.dynamic) && related(a.obj, b.obj)) return false;
    return true;
}

// The collider a contact point belongs to (compound bodies: by child index).
ColliderSlot* PhysicsWorld::Impl::slotOf(const btCollisionObject* o, int childIndex) {
    if (o->getUserIndex() == kColliderObj) return static_cast<ColliderSlot*>(o->getUserPointer());
    if (o->getUserIndex() == kBodyObj) {
        auto* b = static_cast<BodySlot*>(o->getUserPointer());
        if (b->solids.empty()) return nullptr;
        if (b->solids.size() == 1) return b->solids[0];
        // rebuildBody adds the compound's children in the order of solids, so a child index is
        // also an index into that list.
        if (childIndex >= 0 && childIndex < static_cast<int>(b->solids.size())) return b->solids[childIndex];
        return b->solids[0];
    }
    return nullptr;
}

// A standalone collider other than a mover reports zero, even while it is being moved. For a body
// this is the velocity of its centre of mass, without the part its spin adds at the contact.
Vec3 PhysicsWorld::Impl::velocityOf(const ColliderSlot& s) const {
    if (s.mover) return static_cast<const CapsuleMover*>(s.c)->velocity();
    if (s.rep == ColliderSlot::Rep::InBody && s.body && s.body->body) return fromBt(s.body->body->getLinearVelocity());
    return {};
}

void PhysicsWorld::Impl::collect() {
    current.clear();
    int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        int np = m->getNumContacts();
        if (np == 0) continue;
        int best = -1;
        // Starting at kTouch drops points that are merely near: of distances 0.012, 0.004 and
        // -0.002 the last, the deepest, is chosen, and a manifold with 0.012 alone gives no pair.
        float bestDist = kTouch;
        for (int k = 0; k < np; ++k) {
            float dd = m->getContactPoint(k).getDistance();
            if (dd < bestDist) {
                bestDist = dd;
                best = k;
            }
        }
        if (best < 0) continue;
        const btManifoldPoint& pt = m->getContactPoint(best);
        ColliderSlot* a = slotOf(m->getBody0(), pt.m_index0);
        ColliderSlot* b = slotOf(m->getBody1(), pt.m_index1);
        if (!a || !b || a == b || a->dead || b->dead) continue;
        PairRec r;
        Vec3 normalOnB = fromBt(pt.m_normalWorldOnB);  // from b toward a
        r.point = fromBt(pt.getPositionWorldOnB());
        // Bullet may list the two objects either way round. Ordering them by id gives a pair the
        // same key in every step: ids 7 and 3 always make (3 << 32) | 7. The normal is flipped
        // along with the swap, so that it keeps pointing toward r.a.
        if (a->id < b->id) {
            r.a = a;
            r.b = b;
            r.normal = normalOnB;
        } else {
            r.a = b;
            r.b = a;
            r.normal = -normalOnB;
        }
        r.key = (static_cast<uint64_t>(r.a->id) << 32) | r.b->id;
        r.trigger = a->trigger || b->trigger;
        current.push_back(r);
    }
    // Two objects can share several manifolds, and a body can touch with several parts. Sorting
    // brings equal keys together for unique, and findContacts relies on the order for its merge.
    std::sort(current.begin(), current.end());
    current.erase(std::unique(current.begin(), current.end(), [](const PairRec& x, const PairRec& y) { return x.key == y.key; }),
                  current.end());
}

void PhysicsWorld::Impl::deliver(GameObject* to, ColliderSlot& self, ColliderSlot& other, Ev kind, const PairRec& p, bool selfIsA) {
    Collision col;
    if (kind == Ev::Collision) {
        col.gameObject = other.obj;
        col.collider = other.c;
        col.point = p.point;
        // The stored normal points toward a, so each side receives one that points toward itself.
        col.normal = selfIsA ? p.normal : -p.normal;
        col.relativeVelocity = velocityOf(other) - velocityOf(self);
    }
    const auto& comps = to->components();
    // A hook may add or remove components. Those added wait for a later event, because n is taken
    // beforehand, and the second test keeps the index in range if the list shrinks.
    for (size_t i = 0, n = comps.size(); i < n && i < comps.size(); ++i) {
        if (self.dead || other.dead) return;
        Component* c = comps[i].get();
        if (!c->isActiveAndEnabled()) continue;
        switch (kind) {
            case Ev::TriggerEnter: c->OnTriggerEnter(*other.c); break;
            case Ev::TriggerExit: c->OnTriggerExit(*other.c); break;
            case Ev::Collision: c->OnCollision(col); break;
        }
    }
}

// The pairs touching now against the last step's: the exits and enters to deliver.
void PhysicsWorld::Impl::findContacts() {
    // The slots removed before this step are kept alive through the delivery.
    freeing.swap(deadColliders);
    collect();
    // Kept between steps: a step with the usual contacts reuses their storage.
    std::vector<Event>& exits = exitEvents;
    std::vector<Event>& enters = enterEvents;
    exits.clear();
    enters.clear();
    size_t i = 0, j = 0;
    // A merge of two sorted lists: previous keys 1, 2, 4 against current 2, 3 give an exit for 1,
    // nothing for 2, an enter for 3 and an exit for 4.
    while (i < previous.size() || j < current.size()) {
        if (j == current.size() || (i < previous.size() && previous[i].key < current[j].key)) {
            const PairRec& p = previous[i++];
            // The end of a plain collision is not reported.
            if (!p.a->dead && !p.b->dead && p.trigger) exits.push_back({Ev::TriggerExit, p});
        } else if (i == previous.size() || current[j].key < previous[i].key) {
            const PairRec& c = current[j++];
            enters.push_back({c.trigger ? Ev::TriggerEnter : Ev::Collision, c});
        } else {
            const PairRec& p = previous[i++];
            const PairRec& c = current[j++];
            // A pair still touching is silent unless its trigger state changed, which delivers the
            // hook of its new kind.
            if (p.trigger != c.trigger) enters.push_back({c.trigger ? Ev::TriggerEnter : Ev::Collision, c});
        }
    }
    // collect skips dead slots, so from here previous holds no pointer to a slot that endContacts
    // is about to recycle.
    previous.swap(current);
}

void PhysicsWorld::Impl::deliverContacts() {
    const std::vector<Event>& exits = exitEvents;
    const std::vector<Event>& enters = enterEvents;
    // While this is set, reserveLists does not grow the step's lists.
    delivering = true;
    for (const auto* list : {&exits, &enters})
        for (const Event& e : *list) {
            ColliderSlot& a = *e.pair.a;
            ColliderSlot& b = *e.pair.b;
            // The events were gathered before any hook ran, and an earlier hook may have removed
            // either collider.
            if (a.dead || b.dead) continue;
            deliver(a.obj, a, b, e.kind, e.pair, true);
            // Tested again before b.obj is used, as the hooks on a's side may have removed b.
            if (a.dead || b.dead) continue;
            deliver(b.obj, b, a, e.kind, e.pair, false);
        }
    delivering = false;
}

void PhysicsWorld::Impl::endContacts() {
    deadBodies.clear();
    // The slots removed before this step, kept alive through the delivery.
    for (auto& s : freeing) recycle(std::move(s));
    // Recycling left null pointers behind; clearing keeps the storage, which the next swap hands
    // to deadColliders.
    freeing.clear();
}

}  // namespace bl
