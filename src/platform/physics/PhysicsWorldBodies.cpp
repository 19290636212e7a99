// Colliders bound to the simulation (standing alone or as part of a body), the rigid bodies
// built from them with their settings, and the joints between bodies.
#include "platform/physics/PhysicsWorldImpl.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/GameObject.h"
#include "platform/physics/ConeTwistJoint.h"
#include "platform/physics/RigidBody.h"

namespace bl {

namespace {

float dampingFor(float drag, float dt) {
    if (drag <= 0 || dt <= 0) return 0.0f;
    // Bodies mostly share a few drag values: the last one is remembered (a burst of equal
    // bodies takes one power each, not two per body).
    static thread_local float lastDrag = -1, lastDt = -1, lastDamping = 0;
    if (drag == lastDrag && dt == lastDt) return lastDamping;
    float keep = std::pow(1.0f + drag * dt, -1.0f / dt);
    lastDrag = drag;
    lastDt = dt;
    lastDamping = Clamp(1.0f - keep, 0.0f, 1.0f);
    return lastDamping;
}

// The component as a T when its registered type is T or derives from it. Bodies and colliders
// are looked up on every spawn; walking the short type chain spares a dynamic cast each, and
// the last type found to be a T and the last found not to be are remembered (an object's few
// components take turns).
template <class T>
T* As(Component* c) {
    thread_local const TypeInfo* lastYes = nullptr;
    thread_local const TypeInfo* lastNo = nullptr;
    const TypeInfo* type = &c->type();
    if (type == lastYes) return static_cast<T*>(c);
    if (type == lastNo) return nullptr;
    const TypeInfo& want = T::StaticType();
    for (const TypeInfo* t = type; t; t = t->base)
        if (t == &want) {
            lastYes = type;
            return static_cast<T*>(c);
        }
    lastNo = type;
    return nullptr;
}

}  // namespace

void PhysicsWorld::Impl::addStandalone(ColliderSlot& s) {
    if (!s.shape) return;
    if (spareObjects.empty()) {
        s.co = std::make_unique<btCollisionObject>();
    } else {
        // One let go of by a collider switched off, made new where it is.
        s.co = std::move(spareObjects.back());
        spareObjects.pop_back();
        btCollisionObject* co = s.co.get();
        co->~btCollisionObject();
        ::new (static_cast<void*>(co)) btCollisionObject();
    }
    s.co->setCollisionShape(s.shape.get());
    s.co->setUserPointer(&s);
    s.co->setUserIndex(kColliderObj);
    int flags = 0;
    if (s.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    flags |= s.isStatic() ? btCollisionObject::CF_STATIC_OBJECT : btCollisionObject::CF_KINEMATIC_OBJECT;
    s.co->setCollisionFlags(flags);
    s.co->setWorldTransform(standaloneTransform(s));
    s.co->setActivationState(s.isStatic() ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
    s.lastPos = s.obj->position();
    s.lastRot = s.obj->rotation();
    settle();
    const int group = groupOf(s);
    world.addCollisionObject(s.co.get(), group, maskOf(group));
}

void PhysicsWorld::Impl::regroup(ColliderSlot& s) {
    btBroadphaseProxy* proxy = s.co ? s.co->getBroadphaseHandle() : nullptr;
    if (!proxy) return;
    const int group = groupOf(s);
    if (proxy->m_collisionFilterGroup == group) return;
    proxy->m_collisionFilterGroup = group;
    proxy->m_collisionFilterMask = maskOf(group);
    settle();
    world.refreshBroadphaseProxy(s.co.get());
}

void PhysicsWorld::Impl::detachBound(ColliderSlot& s) {
    if (s.co) {
        settle();
        world.removeCollisionObject(s.co.get());
        if (spareObjects.size() < spareObjects.capacity()) spareObjects.push_back(std::move(s.co));  // reserved room
        s.co.reset();
    }
    if (s.body) {
        BodySlot* b = s.body;
        auto rm = [&s](SlotList& v) { v.erase(std::remove(v.begin(), v.end(), &s), v.end()); };
        if (s.rep == ColliderSlot::Rep::InBody) {
            rm(b->solids);
            markShape(*b);
            dirty = true;
        }
        rm(b->riders);
        s.body = nullptr;
    }
    if (s.shape) {
        const int type = s.shape->getShapeType();
        const bool cached = !s.privateShape && (type == BOX_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE ||
                                                type == CAPSULE_SHAPE_PROXYTYPE);
        if (cached && s.shape.use_count() == 1 && keptShapes.size() < kKeptShapes) keptShapes.push_back(s.shape);
        retired.push_back(std::move(s.shape));
    }
    s.meshEntry.reset();
}

void PhysicsWorld::Impl::attach(ColliderSlot& s) {
    s.desc = s.c->shape();
    s.centerField = s.c->center;
    s.trigger = !s.mover && s.c->isTrigger;
    s.layer = s.obj->layer;
    s.exclude = static_cast<uint32_t>(s.c->excludeLayers);
    s.broken = false;
    s.resizes = 0;
    BodySlot* b = nullptr;
    if (!s.mover) {
        b = bodyOf(s.obj);
    }
    if (b && !s.trigger) {
        s.shape = makeShape(s, true);
        s.body = b;
        s.rep = ColliderSlot::Rep::InBody;
        if (s.shape) {
            b->solids.push_back(&s);
            markShape(*b);
        }
        return;
    }
    s.body = b;
    if (b) b->riders.push_back(&s);
    s.shape = makeShape(s, false);
    s.rep = ColliderSlot::Rep::Standalone;
    addStandalone(s);
}

void PhysicsWorld::Impl::rebindObject(const GameObject* o) {
    for (const auto& comp : o->components())
        if (auto* c = As<Collider>(comp.get()))
            if (ColliderSlot* s = boundSlot(*c)) markBind(*s);
}

BodySlot* PhysicsWorld::Impl::findBody(const GameObject* o, ColliderSlot** colliders, size_t room, size_t& count) {
    count = 0;
    for (const auto& comp : o->components()) {
        Component* c = comp.get();
        if (auto* rb = As<RigidBody>(c)) {
            if (BodySlot* b = liveBody(*rb)) return b;
        } else if (auto* col = As<Collider>(c)) {
            if (ColliderSlot* s = boundSlot(*col)) {
                if (count < room) colliders[count] = s;
                ++count;
            }
        }
    }
    return nullptr;
}

BodySlot* PhysicsWorld::Impl::bodyOf(const GameObject* o) {
    for (const auto& comp : o->components())
        if (auto* rb = As<RigidBody>(comp.get()))
            if (BodySlot* b = liveBody(*rb)) return b;
    return nullptr;
}

std::unique_ptr<ColliderSlot> PhysicsWorld::Impl::newColliderSlot() {
    if (spareColliders.empty()) return std::make_unique<ColliderSlot>();
    std::unique_ptr<ColliderSlot> s = std::move(spareColliders.back());
    spareColliders.pop_back();
    return s;
}

std::unique_ptr<BodySlot> PhysicsWorld::Impl::newBodySlot() {
    if (spareBodies.empty()) return std::make_unique<BodySlot>();
    std::unique_ptr<BodySlot> b = std::move(spareBodies.back());
    spareBodies.pop_back();
    return b;
}

// A slot goes back as new: every field at its default (its Bullet objects let go of).
void PhysicsWorld::Impl::recycle(std::unique_ptr<ColliderSlot> s) {
    if (s->co) {
        settle();
        world.removeCollisionObject(s->co.get());  // a removed slot has none; be sure
    }
    if (spareColliders.size() >= kSpareSlots) return;
    *s = ColliderSlot{};
    spareColliders.push_back(std::move(s));
}

void PhysicsWorld::Impl::recycle(std::unique_ptr<BodySlot> b) {
    if (b->inWorld) {
        settle();
        world.removeRigidBody(b->body.get());  // a removed slot is out; be sure
    }
    if (spareBodies.size() >= kSpareSlots) return;
    // Its lists keep their storage, emptied.
    SlotList solids = std::move(b->solids), riders = std::move(b->riders);
    solids.clear();
    riders.clear();
    *b = BodySlot{};
    b->solids = std::move(solids);
    b->riders = std::move(riders);
    spareBodies.push_back(std::move(b));
}

void PhysicsWorld::Impl::markBind(ColliderSlot& s) {
    dirty = true;
    if (s.needsBind) return;
    s.needsBind = true;
    toBind.push_back(&s);
}

void PhysicsWorld::Impl::markShape(BodySlot& b) {
    if (b.shapeDirty) return;
    b.shapeDirty = true;
    toBuild.push_back(&b);
}

void PhysicsWorld::Impl::removeJointsOfSlow(BodySlot& b) {
    for (auto& j : joints)
        if (j->c && (j->a == &b || j->b == &b)) {
            settle();
            world.removeConstraint(j->c.get());
            j->c.reset();
            j->a = j->b = nullptr;
            dirty = true;
        }
}

void PhysicsWorld::Impl::inertiaAndMass(BodySlot& b) {
    btRigidBody* rb = b.body.get();
    if (b.kinematic) {
        // A zero mass also marks a Bullet body static, which would keep it out of the
        // simulated bodies for good; kinematic bodies are not static.
        rb->setMassProps(0, btVector3(0, 0, 0));
        rb->setCollisionFlags(rb->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
    } else {
        btVector3 inertia(0, 0, 0);
        rb->getCollisionShape()->calculateLocalInertia(b.mass, inertia);
        rb->setMassProps(b.mass, inertia);
    }
    rb->updateInertiaTensor();
}

void PhysicsWorld::Impl::applyFlags(BodySlot& b) {
    btRigidBody* rb = b.body.get();
    int f = rb->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                        btCollisionObject::CF_STATIC_OBJECT);
    if (b.kinematic) f |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.noCollide) f |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    rb->setCollisionFlags(f);
    if (b.kinematic || b.neverSleep) {
        rb->forceActivationState(DISABLE_DEACTIVATION);
    } else if (rb->getActivationState() == DISABLE_DEACTIVATION) {
        rb->forceActivationState(ACTIVE_TAG);
        rb->activate(true);
    }
}

// Rebuilds the body's shape from its solid colliders (and re-inserts it). The first build makes
// the Bullet body, with its shape, mass and place given at once.
void PhysicsWorld::Impl::rebuildBody(BodySlot& b) {
    b.shapeDirty = false;
    btRigidBody* rb = b.body.get();
    if (rb) removeJointsOf(b);  // a body not made yet has no joint
    // A body built before, and maybe still waiting to go in with its burst, goes in first as
    // it would have at once, so that it is taken out and put back like any other.
    if (rb) settle();
    if (b.inWorld) {
        world.removeRigidBody(rb);
        b.inWorld = false;
    }
    Vec3 objPos, lossy;
    Quat objRot;
    b.obj->worldPlacement(objPos, objRot, lossy);
    // A compound shape held by nothing else is filled again below rather than replaced, so
    // that a body whose parts keep changing size builds no new shape each time.
    std::shared_ptr<btCollisionShape> reuse;
    if (b.compound && b.solids.size() > 1 && b.compound.use_count() == 1 &&
        b.compound->getShapeType() == COMPOUND_SHAPE_PROXYTYPE)
        reuse = std::move(b.compound);
    if (b.compound) retired.push_back(std::move(b.compound));
    b.noCollide = b.solids.empty();
    btCollisionShape* shape = nullptr;
    if (b.solids.empty()) {
        shape = &placeholder;
        b.comOffset = {};
    } else if (b.solids.size() == 1) {
        ColliderSlot& s = *b.solids[0];
        shape = s.shape.get();
        b.comOffset = Scale(lossy, s.centerField);
    } else {
        // Centre of mass: the volume-weighted centre of the parts.
        Vec3 sum;
        float total = 0;
        std::vector<Vec3>& offsets = solidOffsets;  // its storage kept between rebuilds
        offsets.clear();
        for (ColliderSlot* s : b.solids) {
            Vec3 off = Scale(lossy, s->centerField);
            btVector3 mn, mx;
            s->shape->getAabb(btTransform::getIdentity(), mn, mx);
            btVector3 e = mx - mn;
            float vol = std::max(e.x() * e.y() * e.z(), 1e-9f);
            sum += off * vol;
            total += vol;
            offsets.push_back(off);
        }
        b.comOffset = sum / total;
        std::shared_ptr<btCollisionShape> comp = std::move(reuse);
        if (comp) {
            auto& c = static_cast<btCompoundShape&>(*comp);
            while (c.getNumChildShapes() > 0) c.removeChildShapeByIndex(c.getNumChildShapes() - 1);
        } else {
            comp = std::make_shared<btCompoundShape>(false, static_cast<int>(b.solids.size()));
        }
        auto& c = static_cast<btCompoundShape&>(*comp);
        for (size_t i = 0; i < b.solids.size(); ++i)
            c.addChildShape(btTransform(btQuaternion::getIdentity(), bt(offsets[i] - b.comOffset)),
                            b.solids[i]->shape.get());
        // Its bounds from its children alone (removing children leaves the old bounds standing);
        // the same bounds a new compound gathers as the children are added.
        c.recalculateLocalAabb();
        shape = comp.get();
        b.compound = std::move(comp);
    }
    btTransform t = BodyTransform(b, objPos, objRot);
    // The mass and the sleep setting are read before the body goes in, so that the settings
    // below need not set them a second time (a kinematic switch still goes through them).
    const bool settled = b.rb->isKinematic == b.kinematic;
    if (settled) {
        b.mass = std::max(b.rb->mass, 1e-4f);
        b.neverSleep = b.rb->neverSleep;
    }
    const bool fresh = !rb;
    // A new dynamic body with its settings read: made with them, it needs none set again.
    const bool plainNew = fresh && settled && !b.kinematic;
    if (fresh) {
        btVector3 inertia(0, 0, 0);
        if (!b.kinematic) shape->calculateLocalInertia(b.mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo ci(b.kinematic ? 0.0f : b.mass, nullptr, shape, inertia);
        ci.m_startWorldTransform = t;
        ci.m_friction = 0.6f;
        ci.m_restitution = 0.0f;
        ci.m_linearDamping = dampingFor(b.rb->drag, fixedDt);
        ci.m_angularDamping = dampingFor(b.rb->angularDrag, fixedDt);
        b.body = MakeBulletBody(ci);
        rb = b.body.get();
        rb->setUserPointer(&b);
        rb->setUserIndex(kBodyObj);
        // A kinematic body's zero mass marks it static, which inertiaAndMass takes back.
        if (b.kinematic) inertiaAndMass(b);
        if (b.startMoving) {
            rb->setLinearVelocity(bt(b.startLin));
            rb->setAngularVelocity(bt(b.startAng));
        }
    } else {
        btVector3 lin = rb->getLinearVelocity(), ang = rb->getAngularVelocity();
        rb->setCollisionShape(shape);
        rb->setWorldTransform(t);
        rb->setInterpolationWorldTransform(t);
        inertiaAndMass(b);
        rb->setLinearVelocity(lin);
        rb->setAngularVelocity(ang);
    }
    applyFlags(b);
    if (plainNew && holding) {
        heldBodies.push_back({&b, rb});  // goes in with the others of its burst (see settle)
    } else {
        settle();
        world.addRigidBody(rb, kMovingGroup, bodyMask(b));
        b.inWorld = true;
    }
    if (plainNew) {
        // Made just now with its damping, and given the world's gravity as it goes in, with a
        // rotation free: the settings pass sets only what differs from that.
        b.drag = b.rb->drag;
        b.angularDrag = b.rb->angularDrag;
        b.gravity = true;
        b.freezeRotation = false;
        applySettings(b, false);
    } else {
        applySettings(b, true, settled);
    }
    b.writtenPos = objPos;
    b.writtenRot = objRot;
}

void PhysicsWorld::Impl::applySettingsNow(BodySlot& b, bool force, bool massAndFlagsSet) {
    RigidBody& r = *b.rb;
    btRigidBody* rb = b.body.get();
    float m = std::max(r.mass, 1e-4f);
    bool kin = r.isKinematic;
    if (kin != b.kinematic) {
        b.kinematic = kin;
        b.mass = m;
        inertiaAndMass(b);
        applyFlags(b);
        if (kin) {
            rb->setLinearVelocity(btVector3(0, 0, 0));
            rb->setAngularVelocity(btVector3(0, 0, 0));
            rb->clearForces();
        } else {
            rb->setLinearVelocity(btVector3(0, 0, 0));
            rb->setAngularVelocity(btVector3(0, 0, 0));
            rb->setInterpolationWorldTransform(rb->getWorldTransform());
        }
        if (b.inWorld) {
            settle();
            world.refreshBroadphaseProxy(rb);
        }
        // The triggers riding it are held parts while it is kinematic, and meet what any
        // moving collider meets once it is not, from this step on.
        for (ColliderSlot* rider : b.riders) regroup(*rider);
        force = true;
    }
    if ((force && !massAndFlagsSet) || m != b.mass) {
        b.mass = m;
        inertiaAndMass(b);
    }
    if (force || r.drag != b.drag || r.angularDrag != b.angularDrag) {
        b.drag = r.drag;
        b.angularDrag = r.angularDrag;
        rb->setDamping(dampingFor(r.drag, fixedDt), dampingFor(r.angularDrag, fixedDt));
    }
    if (force || r.useGravity != b.gravity) {
        b.gravity = r.useGravity;
        int f = rb->getFlags();
        if (r.useGravity) {
            rb->setFlags(f & ~BT_DISABLE_WORLD_GRAVITY);
            rb->setGravity(bt(gravityVec));
        } else {
            rb->setFlags(f | BT_DISABLE_WORLD_GRAVITY);
            rb->setGravity(btVector3(0, 0, 0));
        }
    }
    if ((force && !massAndFlagsSet) || r.neverSleep != b.neverSleep) {
        b.neverSleep = r.neverSleep;
        applyFlags(b);
    }
    if (force || r.freezeRotation != b.freezeRotation) {
        b.freezeRotation = r.freezeRotation;
        rb->setAngularFactor(r.freezeRotation ? 0.0f : 1.0f);
        if (r.freezeRotation) rb->setAngularVelocity(btVector3(0, 0, 0));
    }
}

void PhysicsWorld::Impl::tryJoint(JointSlot& js) {
    if (js.c || js.dead) return;
    ConeTwistJoint& j = *js.j;
    GameObject* o = j.gameObject();
    BodySlot* a = bodyOf(o);
    if (!a || !a->inWorld) return;
    BodySlot* b = nullptr;
    if (RigidBody* other = j.connectedBody.get()) {
        b = bodyOf(other->gameObject());
        if (!b || !b->inWorld || b == a) return;
    }
    Vec3 anchorW = o->TransformPoint(j.anchor);
    Vec3 ax = (o->rotation() * j.axis).normalized();
    if (ax.sqrMagnitude() == 0) ax = Vec3::right();
    Vec3 helper = std::fabs(ax.y) < 0.9f ? Vec3::up() : Vec3::forward();
    Vec3 ay = Cross(helper, ax).normalized();
    Vec3 az = Cross(ax, ay);
    btMatrix3x3 basis(ax.x, ay.x, az.x, ax.y, ay.y, az.y, ax.z, ay.z, az.z);
    btTransform frameW(basis, bt(anchorW));
    btTransform fa = a->body->getWorldTransform().inverse() * frameW;
    if (b) {
        btTransform fb = b->body->getWorldTransform().inverse() * frameW;
        js.c = std::make_unique<btConeTwistConstraint>(*a->body, *b->body, fa, fb);
    } else {
        js.c = std::make_unique<btConeTwistConstraint>(*a->body, fa);
    }
    float swing = std::max(j.swingLimit, 0.0f) * kDeg2Rad, twist = std::max(j.twistLimit, 0.0f) * kDeg2Rad;
    js.c->setLimit(swing, swing, twist);
    js.a = a;
    js.b = b;
    settle();
    world.addConstraint(js.c.get(), true);
}

}  // namespace bl
