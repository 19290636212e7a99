// Each step's bookkeeping between the scene and Bullet: removed slots taken out, pending
// bindings applied, changed fields and moved objects read before the step, and the dynamic
// bodies written back to their objects after it.
#include "platform/physics/PhysicsWorldImpl.h"

#include <algorithm>

#include "platform/GameObject.h"
#include "platform/physics/RigidBody.h"

namespace bl {

// Where a standalone collider's Bullet object goes.
btTransform PhysicsWorld::Impl::standaloneTransform(const ColliderSlot& s) const {
    const GameObject* o = s.obj;
    Vec3 p = o->position();
    Quat r = o->rotation();
    Vec3 c = p + r * Scale(o->lossyScale(), s.centerField);
    if (s.mover) return bt(c, Quat::identity());
    return bt(c, r);
}

btTransform PhysicsWorld::Impl::bodyTransformFromObject(const BodySlot& b) const {
    return BodyTransform(b, b.obj->position(), b.obj->rotation());
}

// Takes the slots removed since the last call out of the lists, keeping the order of the
// rest. Every loop over the lists starts with it, so no loop meets a removed slot.
void PhysicsWorld::Impl::compactDeadSlots() {
    // One pass each, keeping the order of the live slots, without a temporary buffer. The
    // queues let go of removed slots first (a removed body is freed here).
    auto isDead = [](const auto* slot) { return slot->dead; };
    if (deadColliderSlots > 0) {
        toBind.erase(std::remove_if(toBind.begin(), toBind.end(), isDead), toBind.end());
        size_t w = 0;
        for (size_t r = 0; r < colliders.size(); ++r) {
            if (colliders[r]->dead) deadColliders.push_back(std::move(colliders[r]));
            else if (w++ != r) colliders[w - 1] = std::move(colliders[r]);
        }
        colliders.resize(w);
        deadColliderSlots = 0;
    }
    if (deadBodySlots > 0) {
        toBuild.erase(std::remove_if(toBuild.begin(), toBuild.end(), isDead), toBuild.end());
        size_t w = 0;
        for (size_t r = 0; r < bodies.size(); ++r) {
            if (bodies[r]->dead) recycle(std::move(bodies[r]));  // nothing refers to it any more
            else if (w++ != r) bodies[w - 1] = std::move(bodies[r]);
        }
        bodies.resize(w);
        deadBodySlots = 0;
    }
}

// Room in the lists a step fills and empties again, taken when the scene's counts grow (a flush
// after objects came in), so that a steady step never grows them: the pairs and their events,
// the removed slots and the spare ones, the queues and the shapes waiting to be let go.
// Never while contacts are being delivered: a hook that flushes (an explosion on a new body)
// would move the events being walked; the next flush outside the delivery takes the room.
void PhysicsWorld::Impl::reserveMore() {
    reservedFor = 2 * (colliders.size() + bodies.size()) + 64;
    const size_t pairs = 2 * reservedFor;
    previous.reserve(pairs);
    current.reserve(pairs);
    exitEvents.reserve(pairs);
    enterEvents.reserve(pairs);
    deadColliders.reserve(reservedFor);
    freeing.reserve(reservedFor);
    retired.reserve(reservedFor);
    toBind.reserve(reservedFor);
    toBuild.reserve(reservedFor);
    spareColliders.reserve(std::min(kSpareSlots, reservedFor));
    spareBodies.reserve(std::min(kSpareSlots, reservedFor));
    keptShapes.reserve(kKeptShapes);
    spareObjects.reserve(std::min(kSpareSlots, reservedFor));
    solidOffsets.reserve(16);
}

void PhysicsWorld::Impl::addHeldBodies() {
    for (auto [b, rb] : heldBodies) {
        world.addRigidBody(rb, kMovingGroup, bodyMask(*b));
        b->inWorld = true;
    }
    heldBodies.clear();
}

void PhysicsWorld::Impl::flush() {
    if (!holding) settle();
    compactSlots();
    if (!dirty) return;
    dirty = false;
    // Binding and building read placements (a collider's scale, then its body's place) and
    // write none: each object's placement is checked once.
    GameObject::PlacementFreeze freeze;
    if (bodiesUnsorted) {
        std::stable_sort(bodies.begin(), bodies.end(), [](const auto& x, const auto& y) { return x->depth < y->depth; });
        bodiesUnsorted = false;
    }
    if (!toBind.empty()) {
        if (toBind.size() > 1)
            std::sort(toBind.begin(), toBind.end(), [](const ColliderSlot* x, const ColliderSlot* y) { return x->id < y->id; });
        for (ColliderSlot* s : toBind) {
            s->needsBind = false;
            detach(*s);
            attach(*s);
        }
        toBind.clear();
    }
    reserveLists();
    if (!toBuild.empty()) {
        // The order of the body list: parents before children, then by registration.
        if (toBuild.size() > 1)
            std::sort(toBuild.begin(), toBuild.end(), [](const BodySlot* x, const BodySlot* y) {
                return x->depth != y->depth ? x->depth < y->depth : x->id < y->id;
            });
        for (BodySlot* b : toBuild)
            if (b->shapeDirty) rebuildBody(*b);
        toBuild.clear();
    }
    for (auto& j : joints)
        if (!j->c && !j->dead) {
            settle();  // a joint waiting for its bodies is made with them in the world
            break;
        }
    for (auto& j : joints) tryJoint(*j);
    retired.clear();
}

// Per step: what changed on the components and objects since the last step.
void PhysicsWorld::Impl::sync() {
    // Nothing below writes an object's local values, so each placement is checked once.
    GameObject::PlacementFreeze freeze;
    settle();
    compactSlots();
    sharedResizedCount = 0;
    for (auto& sp : colliders) {
        ColliderSlot& s = *sp;
        Collider& c = *s.c;
        bool trig = !s.mover && c.isTrigger;
        if (trig != s.trigger) {
            markBind(s);
            continue;
        }
        if (s.needsBind) continue;
        ColliderShape d = c.shape();
        if (d != s.desc || c.center != s.centerField) {
            if (s.broken && d == s.desc) {
                s.centerField = c.center;
            } else {
                reshape(s, d);
            }
        }
        if (s.layer != s.obj->layer || s.exclude != static_cast<uint32_t>(c.excludeLayers)) {
            s.layer = s.obj->layer;
            s.exclude = static_cast<uint32_t>(c.excludeLayers);
            if (s.co) world.refreshBroadphaseProxy(s.co.get());
            else if (s.body && s.body->inWorld && s.body->body) world.refreshBroadphaseProxy(s.body->body.get());
        }
        if (s.rep != ColliderSlot::Rep::Standalone || !s.co) continue;
        const uint64_t placed = s.obj->placementVersion();
        if (placed == s.seenPlacement) continue;  // nothing up its chain moved
        s.seenPlacement = placed;
        Vec3 p = s.obj->position();
        Quat r = s.obj->rotation();
        if (p != s.lastPos || r != s.lastRot) {
            s.lastPos = p;
            s.lastRot = r;
            s.co->setWorldTransform(standaloneTransform(s));
            if (s.isStatic()) {
                // Moved by code: from now on a moving collider.
                s.moving = true;
                s.co->setCollisionFlags((s.co->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                        btCollisionObject::CF_KINEMATIC_OBJECT);
                s.co->forceActivationState(DISABLE_DEACTIVATION);
                btBroadphaseProxy* proxy = s.co->getBroadphaseHandle();
                proxy->m_collisionFilterGroup = kMovingGroup;
                proxy->m_collisionFilterMask = maskOf(kMovingGroup);
                world.refreshBroadphaseProxy(s.co.get());
                world.updateSingleAabb(s.co.get());
            }
            // A moving collider never sleeps, so the step's own pass over active objects puts
            // its bounds in the broadphase (and finds its new pairs) as it does for bodies;
            // doing it here as well would do that work twice.
        }
    }
    flush();
    retired.clear();  // shapes swapped out by a resize, also when nothing else needed a flush
    for (auto& bp : bodies) {
        BodySlot& b = *bp;
        if (!b.inWorld) continue;
        applySettings(b, false);
        if (b.layer != b.obj->layer) {
            b.layer = b.obj->layer;
            world.refreshBroadphaseProxy(b.body.get());
        }
        btRigidBody* rb = b.body.get();
        const uint64_t placed = b.obj->placementVersion();
        if (!b.kinematic && placed == b.seenPlacement) continue;  // not moved since written
        b.seenPlacement = placed;
        Vec3 p = b.obj->position();
        Quat r = b.obj->rotation();
        if (b.kinematic) {
            // Kinematic bodies go where their objects are; the step derives their velocity.
            rb->setWorldTransform(BodyTransform(b, p, r));
            b.writtenPos = p;
            b.writtenRot = r;
        } else if (p != b.writtenPos || r != b.writtenRot) {
            // The object was moved by code: the body follows, keeping its velocity.
            btTransform t = BodyTransform(b, p, r);
            rb->setWorldTransform(t);
            rb->setInterpolationWorldTransform(t);
            rb->activate(true);
            b.writtenPos = p;
            b.writtenRot = r;
        }
    }
}

// A collider's size or centre changed.
void PhysicsWorld::Impl::reshape(ColliderSlot& s, const ColliderShape& d) {
    bool onBody = s.rep == ColliderSlot::Rep::InBody;
    int oldType = s.shape ? s.shape->getShapeType() : -1;
    const ColliderShape before = s.desc;
    s.desc = d;
    s.centerField = s.c->center;
    s.broken = false;
    bool soleSolid = onBody && s.body->solids.size() == 1 && s.body->solids[0] == &s;
    std::shared_ptr<btCollisionShape> fresh;
    if (reshapeShared(s, before) || reshapeInPlace(s, before)) {
        // The same shape, resized: put back below as a swapped one would be (a part of a
        // compound has its body's compound filled again, at the same place).
        fresh = s.shape;
    } else {
        // Resized once (a size set after it was made): shared at its new size like any other.
        // Resized again while still shared (resized in step with others): a shape of its own.
        if (s.resizes < 2) ++s.resizes;
        fresh = s.shape && s.resizes > 1 ? makeResizedShape(s, onBody) : makeShape(s, onBody);
    }
    if (!fresh || oldType != fresh->getShapeType() || (onBody && !soleSolid)) {
        // A different kind of shape (or part of a compound): rebuild the representation.
        if (s.shape) retired.push_back(std::move(s.shape));
        s.shape = std::move(fresh);
        if (onBody) {
            BodySlot* b = s.body;
            if (!s.shape) {
                b->solids.erase(std::remove(b->solids.begin(), b->solids.end(), &s), b->solids.end());
            } else if (std::find(b->solids.begin(), b->solids.end(), &s) == b->solids.end()) {
                b->solids.push_back(&s);
            }
            markShape(*b);
            dirty = true;
        } else {
            markBind(s);
        }
        return;
    }
    // Same kind of shape: swap it in place (contact algorithms stay valid).
    std::shared_ptr<btCollisionShape> old = std::move(s.shape);
    s.shape = std::move(fresh);
    if (onBody) {
        BodySlot& b = *s.body;
        btRigidBody* rb = b.body.get();
        if (!rb) {
            // Not built yet: its first build takes the new shape.
            markShape(b);
            dirty = true;
            if (old != s.shape) retired.push_back(std::move(old));
            return;
        }
        rb->setCollisionShape(s.shape.get());
        Vec3 com = Scale(b.obj->lossyScale(), s.centerField);
        if (com != b.comOffset) {
            b.comOffset = com;
            btTransform t = bodyTransformFromObject(b);
            rb->setWorldTransform(t);
            rb->setInterpolationWorldTransform(t);
        }
        inertiaAndMass(b);
        if (b.inWorld) world.updateSingleAabb(rb);
    } else if (s.co) {
        s.co->setCollisionShape(s.shape.get());
        s.co->setWorldTransform(standaloneTransform(s));
        world.updateSingleAabb(s.co.get());
    }
    if (old != s.shape) retired.push_back(std::move(old));
}

void PhysicsWorld::Impl::writeBack() {
    for (auto& bp : bodies) {
        BodySlot& b = *bp;
        if (!b.inWorld || b.kinematic) continue;
        btRigidBody* rb = b.body.get();
        if (!rb->isActive()) continue;
        const btTransform& t = rb->getWorldTransform();
        Quat r = fromBt(t.getRotation()).normalized();
        Vec3 p = fromBt(t.getOrigin()) - Turned(r, b.comOffset);
        b.obj->setPosition(p);
        b.obj->setRotation(r);
        // Remember what the object reads back, so that only a move by code counts as one.
        b.writtenPos = b.obj->position();
        b.writtenRot = b.obj->rotation();
        b.seenPlacement = b.obj->placementVersion();
    }
}

}  // namespace bl
