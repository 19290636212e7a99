#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/Engine.h"
#include "platform/nav/Navigation.h"
#include "platform/physics/CapsuleMover.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ConeTwistJoint.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/RigidBody.h"

namespace bl {

namespace {

int depthOf(const GameObject* o) {
    int d = 0;
    for (const GameObject* p = o->parent(); p; p = p->parent()) ++d;
    return d;
}

}  // namespace

PhysicsWorld::Impl::Impl() {
    filter.w = this;
    world.getPairCache()->setOverlapFilterCallback(&filter);
    world.setForceUpdateAllAabbs(false);
    world.setGravity(bt(gravityVec));
}

PhysicsWorld::Impl::~Impl() {
    heldBodies.clear();  // never went in
    compactSlots();
    for (auto& j : joints)
        if (j->c) world.removeConstraint(j->c.get());
    for (auto& c : colliders)
        if (c->co) world.removeCollisionObject(c->co.get());
    for (auto& b : bodies)
        if (b->inWorld) world.removeRigidBody(b->body.get());
}

void PhysicsWorld::Impl::log(const std::string& msg) {
    if (engine) engine->log().error(msg);
}

// ====================================================================== PhysicsWorld

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() {
    impl_->compactSlots();
    // Components that outlive the world forget it.
    for (auto& s : impl_->colliders) {
        s->c->world_ = nullptr;
        s->c->slot_ = nullptr;
    }
    for (auto& b : impl_->bodies) {
        b->rb->world_ = nullptr;
        b->rb->slot_ = nullptr;
    }
    for (auto& j : impl_->joints) {
        j->j->world_ = nullptr;
        j->j->slot_ = nullptr;
    }
}

PhysicsWorld& PhysicsWorld::Of(Engine& e) {
    if (EngineSystem* s = e.slotted(Engine::SystemSlot::Physics)) return *static_cast<PhysicsWorld*>(s);
    PhysicsWorld& w = e.systemOrCreate<PhysicsWorld>();
    if (!w.impl_->engine) w.bind(e);
    e.setSlotted(Engine::SystemSlot::Physics, &w);
    return w;
}

void PhysicsWorld::bind(Engine& e) {
    impl_->engine = &e;
    // The navigation service too, now: contact hooks run inside the engine's loop over its
    // services, and one of them enabling the scene's first agent must not add a service then.
    Navigation::Of(e);
    impl_->fixedDt = e.fixedDeltaTime();
    std::string path = e.config().assetsDir + "/physics/layers.json";
    try {
        impl_->layers.Load(path);
    } catch (const std::exception& ex) {
        e.log().error(std::string("physics layers: ") + ex.what() + " (every layer touches every other)");
    }
}

void PhysicsWorld::FixedStep(Engine& e, float dt) {
    if (!impl_->engine) bind(e);
    Impl& w = *impl_;
    w.sync();
    w.world.stepSimulation(dt, 0);
    ++w.steps;
    w.writeBack();
    w.findContacts();
    w.deliverContacts();
    w.endContacts();
}

void PhysicsWorld::FixedStepTimed(Engine& e, float dt, StepTimes& times) {
    using Clock = std::chrono::steady_clock;
    auto ns = [](Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::nano>(b - a).count(); };
    if (!impl_->engine) bind(e);
    Impl& w = *impl_;
    const auto t0 = Clock::now();
    w.sync();
    const auto t1 = Clock::now();
    w.world.stepSimulation(dt, 0);
    ++w.steps;
    const auto t2 = Clock::now();
    w.writeBack();
    const auto t3 = Clock::now();
    w.findContacts();
    const auto t4 = Clock::now();
    w.deliverContacts();
    const auto t5 = Clock::now();
    w.endContacts();
    const auto t6 = Clock::now();
    ++times.steps;
    times.sync += ns(t0, t1);
    times.bullet += ns(t1, t2);
    times.writeBack += ns(t2, t3);
    times.contacts += ns(t3, t4) + ns(t5, t6);
    times.hooks += ns(t4, t5);
}

Vec3 PhysicsWorld::gravity() const { return impl_->gravityVec; }

void PhysicsWorld::setGravity(Vec3 g) {
    impl_->gravityVec = g;
    impl_->world.setGravity(bt(g));
    impl_->compactSlots();
    for (auto& b : impl_->bodies)
        if (b->gravity && b->body) b->body->setGravity(bt(g));
}

const PhysicsLayers& PhysicsWorld::layers() const { return impl_->layers; }

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    Impl& w = *impl_;
    w.layers.SetCollide(a, b, collide);
    w.settle();
    w.compactSlots();
    for (auto& s : w.colliders)
        if (s->co) w.world.refreshBroadphaseProxy(s->co.get());
    for (auto& bd : w.bodies)
        if (bd->inWorld) w.world.refreshBroadphaseProxy(bd->body.get());
}

uint64_t PhysicsWorld::stepCount() const { return impl_->steps; }
size_t PhysicsWorld::colliderCount() const { return impl_->colliders.size() - impl_->deadColliderSlots; }
size_t PhysicsWorld::bodyCount() const { return impl_->bodies.size() - impl_->deadBodySlots; }
size_t PhysicsWorld::touchingPairs() const { return impl_->previous.size(); }

// ---------------------------------------------------------------------- registration

void PhysicsWorld::addCollider(Collider& c) {
    Impl& w = *impl_;
    if (c.slot_) return;
    auto s = w.newColliderSlot();
    s->c = &c;
    s->obj = c.gameObject();
    s->id = ++w.nextId;
    s->mover = c.isMover();
    c.slot_ = s.get();
    c.world_ = this;
    w.markBind(*s);
    w.colliders.push_back(std::move(s));
}

void PhysicsWorld::removeCollider(Collider& c) {
    Impl& w = *impl_;
    ColliderSlot* s = c.slot_;
    c.world_ = nullptr;
    c.slot_ = nullptr;
    if (!s) return;
    w.detach(*s);
    s->dead = true;
    ++w.deadColliderSlots;
}

void PhysicsWorld::addBody(RigidBody& r) {
    Impl& w = *impl_;
    if (r.slot_) return;
    GameObject* o = r.gameObject();
    // One walk over the object's components finds a body already there and the colliders the
    // new body takes in (bound again at the next flush). An object with more colliders than the
    // walk keeps has them marked by a second walk.
    constexpr size_t kKept = 4;
    ColliderSlot* riders[kKept];
    size_t colliders = 0;
    if (Impl::findBody(o, riders, kKept, colliders)) {
        if (w.engine) w.engine->log().error("\"" + o->name() + "\" has two rigid bodies: the second one is ignored");
        r.world_ = this;
        return;
    }
    auto b = w.newBodySlot();
    b->rb = &r;
    b->obj = o;
    b->id = ++w.nextId;
    b->depth = depthOf(o);
    b->kinematic = r.isKinematic;
    b->mass = std::max(r.mass, 1e-4f);
    b->layer = o->layer;
    // The Bullet body is made at the body's first build, with its real shape, mass and place:
    // until then the slot stands for a body at rest where its object is.
    r.slot_ = b.get();
    r.world_ = this;
    w.markShape(*b);
    // The list stays parents first: only a body shallower than the last one needs a re-sort.
    if (!w.bodies.empty() && w.bodies.back()->depth > b->depth) w.bodiesUnsorted = true;
    w.bodies.push_back(std::move(b));
    w.dirty = true;
    if (colliders > kKept) {
        w.rebindObject(o);
    } else {
        for (size_t i = 0; i < colliders; ++i) w.markBind(*riders[i]);
    }
}

void PhysicsWorld::removeBody(RigidBody& r) {
    Impl& w = *impl_;
    BodySlot* b = r.slot_;
    r.world_ = nullptr;
    r.slot_ = nullptr;
    if (!b) return;
    w.settle();
    w.removeJointsOf(*b);
    if (b->inWorld) {
        w.world.removeRigidBody(b->body.get());
        b->inWorld = false;
    }
    b->dead = true;
    // Its colliders fall back to standing on their own.
    for (ColliderSlot* s : b->solids) {
        s->body = nullptr;
        s->rep = ColliderSlot::Rep::None;
        if (s->shape) w.retired.push_back(std::move(s->shape));
    }
    for (ColliderSlot* s : b->riders) s->body = nullptr;
    b->solids.clear();
    b->riders.clear();
    w.rebindObject(b->obj);
    ++w.deadBodySlots;
}

void PhysicsWorld::addJoint(ConeTwistJoint& j) {
    Impl& w = *impl_;
    if (j.slot_) return;
    auto s = std::make_unique<JointSlot>();
    s->j = &j;
    j.slot_ = s.get();
    j.world_ = this;
    w.joints.push_back(std::move(s));
    w.dirty = true;
}

void PhysicsWorld::removeJoint(ConeTwistJoint& j) {
    Impl& w = *impl_;
    JointSlot* s = j.slot_;
    j.world_ = nullptr;
    j.slot_ = nullptr;
    if (!s) return;
    w.settle();
    if (s->c) w.world.removeConstraint(s->c.get());
    auto it = std::find_if(w.joints.begin(), w.joints.end(), [s](auto& u) { return u.get() == s; });
    if (it != w.joints.end()) w.joints.erase(it);
}

// ---------------------------------------------------------------------- bodies

void PhysicsWorld::bodyAddForce(RigidBody& r, Vec3 v, ForceMode mode, bool torque) {
    BodySlot* b = r.slot_;
    if (b && !r.isKinematic && (b->kinematic || !b->inWorld)) {
        // Made this frame, or switched to dynamic by code since the last step (a figure going
        // limp and kicked in the same call): build it and make the switch now, starting from
        // rest, so the push is not lost when the next step applies them.
        const bool built = b->body != nullptr;
        impl_->holding = true;
        impl_->flush();
        impl_->holding = false;
        // A body built just now has its settings; one switched to dynamic makes the switch.
        if (built && b->inWorld) impl_->applySettings(*b, false);
    }
    if (!b || r.isKinematic || b->kinematic || !b->body) return;
    btRigidBody* rb = b->body.get();
    btVector3 f = bt(v);
    rb->activate(true);
    if (!torque) {
        switch (mode) {
            case ForceMode::Force: rb->applyCentralForce(f); break;
            case ForceMode::Acceleration: rb->applyCentralForce(f * b->mass); break;
            case ForceMode::Impulse: rb->applyCentralImpulse(f); break;
            case ForceMode::VelocityChange: rb->setLinearVelocity(rb->getLinearVelocity() + f * rb->getLinearFactor()); break;
        }
    } else {
        btMatrix3x3 inertia = rb->getInvInertiaTensorWorld();
        bool invertible = std::fabs(inertia.determinant()) > 1e-12f;
        switch (mode) {
            case ForceMode::Force: rb->applyTorque(f); break;
            case ForceMode::Acceleration:
                if (invertible) rb->applyTorque(inertia.inverse() * f);
                break;
            case ForceMode::Impulse: rb->applyTorqueImpulse(f); break;
            case ForceMode::VelocityChange: rb->setAngularVelocity(rb->getAngularVelocity() + f * rb->getAngularFactor()); break;
        }
    }
}

void PhysicsWorld::bodyAddExplosion(RigidBody& r, float force, Vec3 centre, float radius, float upwards, ForceMode mode) {
    impl_->flush();  // a body made this frame gets its shape first
    BodySlot* b = r.slot_;
    if (!b || r.isKinematic || b->kinematic || !b->body) return;
    btRigidBody* rb = b->body.get();
    btVector3 mn, mx;
    rb->getCollisionShape()->getAabb(rb->getWorldTransform(), mn, mx);
    Vec3 lo = fromBt(mn), hi = fromBt(mx);
    Vec3 nearest{Clamp(centre.x, lo.x, hi.x), Clamp(centre.y, lo.y, hi.y), Clamp(centre.z, lo.z, hi.z)};
    float dist = Distance(nearest, centre);
    if (radius > 0 && dist > radius) return;
    float falloff = radius > 0 ? 1.0f - dist / radius : 1.0f;
    Vec3 dir = (nearest - (centre - Vec3{0, upwards, 0})).normalized();
    if (dir.sqrMagnitude() == 0) dir = Vec3::up();
    btVector3 f = bt(dir * (force * falloff));
    btVector3 rel = bt(nearest) - rb->getCenterOfMassPosition();
    rb->activate(true);
    switch (mode) {
        case ForceMode::Force: rb->applyForce(f, rel); break;
        case ForceMode::Acceleration: rb->applyForce(f * b->mass, rel); break;
        case ForceMode::Impulse: rb->applyImpulse(f, rel); break;
        case ForceMode::VelocityChange: rb->applyImpulse(f * b->mass, rel); break;
    }
}

Vec3 PhysicsWorld::bodyVelocity(const RigidBody& r, bool angular) const {
    BodySlot* b = r.slot_;
    if (!b) return {};
    if (!b->body) return angular ? b->startAng : b->startLin;  // not built yet
    return fromBt(angular ? b->body->getAngularVelocity() : b->body->getLinearVelocity());
}

void PhysicsWorld::bodySetVelocity(RigidBody& r, Vec3 v, bool angular) {
    BodySlot* b = r.slot_;
    if (!b || b->kinematic || r.isKinematic) return;
    if (!b->body) {
        // Not built yet: the body starts with it.
        (angular ? b->startAng : b->startLin) = v;
        b->startMoving = true;
        return;
    }
    if (angular) b->body->setAngularVelocity(bt(v));
    else b->body->setLinearVelocity(bt(v));
    b->body->activate(true);
}

Vec3 PhysicsWorld::bodyCenterOfMass(const RigidBody& r) const {
    BodySlot* b = r.slot_;
    if (!b) return r.gameObject()->position();
    if (!b->body) return b->obj->position();  // not built yet: at rest where its object is
    return fromBt(b->body->getCenterOfMassPosition());
}

bool PhysicsWorld::bodySleeping(const RigidBody& r) const {
    BodySlot* b = r.slot_;
    return b && !b->kinematic && b->body && !b->body->isActive();
}

void PhysicsWorld::bodyWake(RigidBody& r) {
    if (BodySlot* b = r.slot_)
        if (b->body) b->body->activate(true);
}

int PhysicsWorld::moveCapsule(CapsuleMover& m, Vec3 displacement) {
    impl_->flush();
    return impl_->moveCapsule(m, displacement);
}

}  // namespace bl
