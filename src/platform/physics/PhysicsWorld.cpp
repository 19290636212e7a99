#include "platform/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "platform/Engine.h"
#include "platform/nav/Navigation.h"
#include "platform/physics/CapsuleMover.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ConeTwistJoint.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Mesh.h"

namespace bl {

namespace {

btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }
btQuaternion bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
Quat fromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
btTransform bt(Vec3 p, Quat q) { return btTransform(bt(q), bt(p)); }

// Contacts closer than this count as touching (Bullet keeps resting contacts within a few
// millimetres of zero).
constexpr float kTouch = 0.01f;
// Smallest extent a shape is built with (a collider scaled to nothing stays a speck).
constexpr float kMinExtent = 1e-4f;

// Which kind of engine object a Bullet object stands for (its user index).
enum ObjKind { kColliderObj = 1, kBodyObj = 2, kQueryObj = 3 };

}  // namespace

struct BodySlot;
struct JointSlot;

// A shared triangle tree for one mesh; colliders scale it with btScaledBvhTriangleMeshShape.
struct MeshEntry {
    std::shared_ptr<const Mesh> mesh;
    size_t vertices = 0, indices = 0;
    std::vector<float> verts;
    std::vector<int> tris;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> bvh;
};

// A registered collider.
struct ColliderSlot {
    Collider* c = nullptr;
    GameObject* obj = nullptr;
    uint32_t id = 0;
    bool dead = false;
    bool mover = false;
    bool needsBind = true;
    enum class Rep { None, Standalone, InBody } rep = Rep::None;
    std::unique_ptr<btCollisionObject> co;      // standalone representation
    std::unique_ptr<btCollisionShape> shape;    // own shape (standalone, or a child of its body)
    std::shared_ptr<MeshEntry> meshEntry;
    ColliderShape desc;
    Vec3 centerField;
    bool trigger = false;
    int layer = 0;
    BodySlot* body = nullptr;  // the body it is part of (solid) or rides with (trigger)
    bool moving = false;       // a static collider that has been moved
    Vec3 lastPos;
    Quat lastRot;
    uint64_t seenPlacement = 0;  // the object's placement version when lastPos/lastRot were read
    bool broken = false;       // its shape could not be built (an error was logged)
    bool isStatic() const { return !mover && !moving && !body; }
};

struct BodySlot {
    RigidBody* rb = nullptr;
    GameObject* obj = nullptr;
    uint32_t id = 0;
    bool dead = false;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCollisionShape> compound;     // when several solids
    std::unique_ptr<btSphereShape> placeholder;     // when none
    std::vector<ColliderSlot*> solids;              // compound child order
    std::vector<ColliderSlot*> riders;              // triggers moving with it
    Vec3 comOffset;  // centre of mass from the object's origin, in the object's axes (world size)
    bool inWorld = false;
    bool shapeDirty = true;
    bool noCollide = true;
    bool kinematic = false;
    float mass = 1, drag = -1, angularDrag = -1;
    bool gravity = true, freezeRotation = false, neverSleep = false;
    int layer = 0;
    uint64_t seenPlacement = 0;  // the object's placement version at the last sync or write-back
    Vec3 writtenPos;
    Quat writtenRot;
    int depth = 0;
};

struct JointSlot {
    ConeTwistJoint* j = nullptr;
    std::unique_ptr<btConeTwistConstraint> c;
    BodySlot* a = nullptr;
    BodySlot* b = nullptr;
    bool dead = false;
};

namespace {

struct PairRec {
    uint64_t key = 0;
    ColliderSlot* a = nullptr;  // lower id
    ColliderSlot* b = nullptr;
    bool trigger = false;
    Vec3 point;
    Vec3 normal;  // toward a
    bool operator<(const PairRec& o) const { return key < o.key; }
};

bool related(const GameObject* x, const GameObject* y) {
    for (const GameObject* p = x->parent(); p; p = p->parent())
        if (p == y) return true;
    for (const GameObject* p = y->parent(); p; p = p->parent())
        if (p == x) return true;
    return false;
}

bool isAncestorOrSelf(const GameObject* ancestor, const GameObject* o) {
    for (const GameObject* p = o; p; p = p->parent())
        if (p == ancestor) return true;
    return false;
}

int depthOf(const GameObject* o) {
    int d = 0;
    for (const GameObject* p = o->parent(); p; p = p->parent()) ++d;
    return d;
}

// Bullet damping d such that a step of dt keeps 1 / (1 + drag x dt) of the velocity.
float dampingFor(float drag, float dt) {
    if (drag <= 0 || dt <= 0) return 0.0f;
    float keep = std::pow(1.0f + drag * dt, -1.0f / dt);
    return Clamp(1.0f - keep, 0.0f, 1.0f);
}

}  // namespace

struct PhysicsWorld::Impl {
    // What the filters need to know about one Bullet object.
    struct Info {
        GameObject* obj = nullptr;
        int layer = 0;
        bool trigger = false, isStatic = false, dynamic = false, mover = false, noCollide = false;
    };

    struct Filter : btOverlapFilterCallback {
        Impl* w = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            return w->pairAllowed(static_cast<const btCollisionObject*>(p0->m_clientObject),
                                  static_cast<const btCollisionObject*>(p1->m_clientObject));
        }
    };

    Engine* engine = nullptr;
    PhysicsLayers layers;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    Filter filter;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    Vec3 gravityVec{0, -9.81f, 0};
    float fixedDt = 0.02f;

    std::vector<std::unique_ptr<ColliderSlot>> colliders;  // registration order
    std::vector<std::unique_ptr<BodySlot>> bodies;          // parents before children
    std::vector<std::unique_ptr<JointSlot>> joints;
    std::unordered_map<const GameObject*, BodySlot*> bodyByObj;
    std::vector<std::unique_ptr<ColliderSlot>> deadColliders;
    std::vector<std::unique_ptr<BodySlot>> deadBodies;
    // Slots removed since the last compaction: they stay in place (marked dead) until the next
    // compaction takes them all out in one pass, so removing N colliders costs N, not N squared.
    size_t deadColliderSlots = 0, deadBodySlots = 0;
    std::vector<std::unique_ptr<btCollisionShape>> retired;
    std::map<const Mesh*, std::weak_ptr<MeshEntry>> meshCache;
    std::vector<PairRec> previous, current;
    uint32_t nextId = 0;
    uint64_t steps = 0;
    bool dirty = false;
    bool bodiesUnsorted = false;
    bool delivering = false;

    Impl() {
        filter.w = this;
        world.getPairCache()->setOverlapFilterCallback(&filter);
        world.setForceUpdateAllAabbs(false);
        world.setGravity(bt(gravityVec));
    }

    ~Impl() {
        compactSlots();
        for (auto& j : joints)
            if (j->c) world.removeConstraint(j->c.get());
        for (auto& c : colliders)
            if (c->co) world.removeCollisionObject(c->co.get());
        for (auto& b : bodies)
            if (b->inWorld) world.removeRigidBody(b->body.get());
    }

    void log(const std::string& msg) {
        if (engine) engine->log().error(msg);
    }

    // ------------------------------------------------------------------ object info

    Info info(const btCollisionObject* o) const {
        Info i;
        if (o->getUserIndex() == kColliderObj) {
            auto* s = static_cast<ColliderSlot*>(o->getUserPointer());
            i.obj = s->obj;
            i.layer = s->layer;
            i.trigger = s->trigger;
            i.mover = s->mover;
            i.isStatic = s->isStatic();
            i.dynamic = false;
        } else if (o->getUserIndex() == kBodyObj) {
            auto* b = static_cast<BodySlot*>(o->getUserPointer());
            i.obj = b->obj;
            i.layer = b->layer;
            i.dynamic = !b->kinematic;
            i.noCollide = b->noCollide;
        } else {
            i.noCollide = true;
        }
        return i;
    }

    bool pairAllowed(const btCollisionObject* o0, const btCollisionObject* o1) const {
        Info a = info(o0), b = info(o1);
        if (a.noCollide || b.noCollide) return false;
        if (a.obj == b.obj) return false;
        if (a.isStatic && b.isStatic) return false;
        if (!layers.Collide(a.layer, b.layer)) return false;
        if (a.mover && !b.trigger && layers.MoverPassesThrough(b.layer)) return false;
        if (b.mover && !a.trigger && layers.MoverPassesThrough(a.layer)) return false;
        if (!(a.dynamic && b.dynamic) && related(a.obj, b.obj)) return false;
        return true;
    }

    // The collider a contact point belongs to (compound bodies: by child index).
    static ColliderSlot* slotOf(const btCollisionObject* o, int childIndex) {
        if (o->getUserIndex() == kColliderObj) return static_cast<ColliderSlot*>(o->getUserPointer());
        if (o->getUserIndex() == kBodyObj) {
            auto* b = static_cast<BodySlot*>(o->getUserPointer());
            if (b->solids.empty()) return nullptr;
            if (b->solids.size() == 1) return b->solids[0];
            if (childIndex >= 0 && childIndex < static_cast<int>(b->solids.size())) return b->solids[childIndex];
            return b->solids[0];
        }
        return nullptr;
    }

    // ------------------------------------------------------------------ shapes

    std::unique_ptr<btCollisionShape> makeShape(ColliderSlot& s, bool onBody) {
        s.meshEntry.reset();
        const ColliderShape& d = s.desc;
        switch (d.kind) {
            case ColliderShape::Kind::Box: {
                Vec3 h{std::max(d.halfExtents.x, kMinExtent), std::max(d.halfExtents.y, kMinExtent),
                       std::max(d.halfExtents.z, kMinExtent)};
                auto box = std::make_unique<btBoxShape>(bt(h));
                box->setMargin(std::min(0.04f, 0.2f * std::min({h.x, h.y, h.z})));
                return box;
            }
            case ColliderShape::Kind::Sphere:
                return std::make_unique<btSphereShape>(std::max(d.radius, kMinExtent));
            case ColliderShape::Kind::Capsule: {
                float r = std::max(d.radius, kMinExtent);
                float cyl = std::max(d.height - 2.0f * r, 0.0f);
                if (s.mover) {
                    // The pair-finding capsule is a little larger than the moving one, so that a
                    // mover resting against something counts as touching it.
                    float grow = 2.0f * std::max(0.0f, static_cast<CapsuleMover*>(s.c)->skinWidth);
                    r += grow;
                }
                if (d.axis == 0) return std::make_unique<btCapsuleShapeX>(r, cyl);
                if (d.axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cyl);
                return std::make_unique<btCapsuleShape>(r, cyl);
            }
            case ColliderShape::Kind::Mesh: return makeMeshShape(s, onBody);
        }
        return nullptr;
    }

    std::unique_ptr<btCollisionShape> makeMeshShape(ColliderSlot& s, bool onBody) {
        const ColliderShape& d = s.desc;
        if (!d.mesh) return nullptr;
        const Mesh& m = *d.mesh;
        try {
            m.Validate();
        } catch (const std::exception& e) {
            log("MeshCollider on \"" + s.obj->name() + "\": mesh \"" + m.resourceName + "\": " + e.what());
            s.broken = true;
            return nullptr;
        }
        if (m.vertices.empty() || m.triangles.empty()) return nullptr;
        btVector3 scale(std::fabs(d.meshScale.x), std::fabs(d.meshScale.y), std::fabs(d.meshScale.z));
        if (d.convex || onBody) {
            auto hull = std::make_unique<btConvexHullShape>();
            for (const Vec3& v : m.vertices) hull->addPoint(bt(v), false);
            hull->recalcLocalAabb();
            hull->optimizeConvexHull();
            hull->setLocalScaling(scale);
            hull->setMargin(0.01f);
            return hull;
        }
        std::shared_ptr<MeshEntry> e;
        auto it = meshCache.find(&m);
        if (it != meshCache.end()) e = it->second.lock();
        if (e && (e->vertices != m.vertices.size() || e->indices != m.triangles.size())) e.reset();
        if (!e) {
            e = std::make_shared<MeshEntry>();
            e->mesh = d.mesh;
            e->vertices = m.vertices.size();
            e->indices = m.triangles.size();
            e->verts.reserve(m.vertices.size() * 3);
            for (const Vec3& v : m.vertices) e->verts.insert(e->verts.end(), {v.x, v.y, v.z});
            e->tris = m.triangles;
            e->array = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(e->tris.size() / 3), e->tris.data(), static_cast<int>(3 * sizeof(int)),
                static_cast<int>(m.vertices.size()), e->verts.data(), static_cast<int>(3 * sizeof(float)));
            e->bvh = std::make_unique<btBvhTriangleMeshShape>(e->array.get(), true, true);
            meshCache[&m] = e;
        }
        s.meshEntry = e;
        return std::make_unique<btScaledBvhTriangleMeshShape>(e->bvh.get(), scale);
    }

    // ------------------------------------------------------------------ transforms

    // Where a standalone collider's Bullet object goes.
    btTransform standaloneTransform(const ColliderSlot& s) const {
        const GameObject* o = s.obj;
        Vec3 p = o->position();
        Quat r = o->rotation();
        Vec3 c = p + r * Scale(o->lossyScale(), s.centerField);
        if (s.mover) return bt(c, Quat::identity());
        return bt(c, r);
    }

    btTransform bodyTransformFromObject(const BodySlot& b) const {
        Vec3 p = b.obj->position();
        Quat r = b.obj->rotation();
        return bt(p + r * b.comOffset, r);
    }

    // ------------------------------------------------------------------ binding colliders

    void addStandalone(ColliderSlot& s) {
        if (!s.shape) return;
        s.co = std::make_unique<btCollisionObject>();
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
        world.addCollisionObject(s.co.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    }

    void detach(ColliderSlot& s) {
        if (s.co) {
            world.removeCollisionObject(s.co.get());
            s.co.reset();
        }
        if (s.body) {
            BodySlot* b = s.body;
            auto rm = [&s](std::vector<ColliderSlot*>& v) { v.erase(std::remove(v.begin(), v.end(), &s), v.end()); };
            if (s.rep == ColliderSlot::Rep::InBody) {
                rm(b->solids);
                b->shapeDirty = true;
                dirty = true;
            }
            rm(b->riders);
            s.body = nullptr;
        }
        if (s.shape) retired.push_back(std::move(s.shape));
        s.meshEntry.reset();
        s.rep = ColliderSlot::Rep::None;
    }

    void attach(ColliderSlot& s) {
        s.desc = s.c->shape();
        s.centerField = s.c->center;
        s.trigger = !s.mover && s.c->isTrigger;
        s.layer = s.obj->layer;
        s.broken = false;
        BodySlot* b = nullptr;
        if (!s.mover) {
            auto it = bodyByObj.find(s.obj);
            if (it != bodyByObj.end()) b = it->second;
        }
        if (b && !s.trigger) {
            s.shape = makeShape(s, true);
            s.body = b;
            s.rep = ColliderSlot::Rep::InBody;
            if (s.shape) {
                b->solids.push_back(&s);
                b->shapeDirty = true;
            }
            return;
        }
        s.body = b;
        if (b) b->riders.push_back(&s);
        s.shape = makeShape(s, false);
        s.rep = ColliderSlot::Rep::Standalone;
        addStandalone(s);
    }

    void rebindObject(const GameObject* o) {
        for (Collider* c : o->GetComponents<Collider>())
            if (c->slot_ && !c->slot_->dead) {
                c->slot_->needsBind = true;
                dirty = true;
            }
    }

    // ------------------------------------------------------------------ bodies

    void removeJointsOf(BodySlot& b) {
        for (auto& j : joints)
            if (j->c && (j->a == &b || j->b == &b)) {
                world.removeConstraint(j->c.get());
                j->c.reset();
                j->a = j->b = nullptr;
                dirty = true;
            }
    }

    void inertiaAndMass(BodySlot& b) {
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

    void applyFlags(BodySlot& b) {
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

    // Rebuilds the body's shape from its solid colliders (and re-inserts it).
    void rebuildBody(BodySlot& b) {
        b.shapeDirty = false;
        btRigidBody* rb = b.body.get();
        removeJointsOf(b);
        if (b.inWorld) {
            world.removeRigidBody(rb);
            b.inWorld = false;
        }
        Vec3 objPos = b.obj->position();
        Quat objRot = b.obj->rotation();
        Vec3 lossy = b.obj->lossyScale();
        btVector3 lin = rb->getLinearVelocity(), ang = rb->getAngularVelocity();
        if (b.compound) retired.push_back(std::move(b.compound));
        b.noCollide = b.solids.empty();
        if (b.solids.empty()) {
            if (!b.placeholder) b.placeholder = std::make_unique<btSphereShape>(0.05f);
            rb->setCollisionShape(b.placeholder.get());
            b.comOffset = {};
        } else if (b.solids.size() == 1) {
            ColliderSlot& s = *b.solids[0];
            rb->setCollisionShape(s.shape.get());
            b.comOffset = Scale(lossy, s.centerField);
        } else {
            // Centre of mass: the volume-weighted centre of the parts.
            Vec3 sum;
            float total = 0;
            std::vector<Vec3> offsets;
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
            auto comp = std::make_unique<btCompoundShape>(false, static_cast<int>(b.solids.size()));
            for (size_t i = 0; i < b.solids.size(); ++i)
                comp->addChildShape(btTransform(btQuaternion::getIdentity(), bt(offsets[i] - b.comOffset)),
                                    b.solids[i]->shape.get());
            rb->setCollisionShape(comp.get());
            b.compound = std::move(comp);
        }
        btTransform t = bt(objPos + objRot * b.comOffset, objRot);
        rb->setWorldTransform(t);
        rb->setInterpolationWorldTransform(t);
        inertiaAndMass(b);
        applyFlags(b);
        rb->setLinearVelocity(lin);
        rb->setAngularVelocity(ang);
        world.addRigidBody(rb, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        b.inWorld = true;
        applySettings(b, true);
        b.writtenPos = objPos;
        b.writtenRot = objRot;
    }

    // Reads the body's public fields; `force` applies them all.
    void applySettings(BodySlot& b, bool force) {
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
            if (b.inWorld) world.refreshBroadphaseProxy(rb);
            force = true;
        }
        if (force || m != b.mass) {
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
        if (force || r.neverSleep != b.neverSleep) {
            b.neverSleep = r.neverSleep;
            applyFlags(b);
        }
        if (force || r.freezeRotation != b.freezeRotation) {
            b.freezeRotation = r.freezeRotation;
            rb->setAngularFactor(r.freezeRotation ? 0.0f : 1.0f);
            if (r.freezeRotation) rb->setAngularVelocity(btVector3(0, 0, 0));
        }
    }

    // ------------------------------------------------------------------ joints

    void tryJoint(JointSlot& js) {
        if (js.c || js.dead) return;
        ConeTwistJoint& j = *js.j;
        GameObject* o = j.gameObject();
        auto ia = bodyByObj.find(o);
        if (ia == bodyByObj.end() || !ia->second->inWorld) return;
        BodySlot* a = ia->second;
        BodySlot* b = nullptr;
        if (RigidBody* other = j.connectedBody.get()) {
            auto ib = bodyByObj.find(other->gameObject());
            if (ib == bodyByObj.end() || !ib->second->inWorld || ib->second == a) return;
            b = ib->second;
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
        world.addConstraint(js.c.get(), true);
    }

    // ------------------------------------------------------------------ the pending work

    // Takes the slots removed since the last call out of the lists, keeping the order of the
    // rest. Every loop over the lists starts with it, so no loop meets a removed slot.
    void compactSlots() {
        // One pass each, keeping the order of the live slots, without a temporary buffer.
        if (deadColliderSlots > 0) {
            size_t w = 0;
            for (size_t r = 0; r < colliders.size(); ++r) {
                if (colliders[r]->dead) deadColliders.push_back(std::move(colliders[r]));
                else if (w++ != r) colliders[w - 1] = std::move(colliders[r]);
            }
            colliders.resize(w);
            deadColliderSlots = 0;
        }
        if (deadBodySlots > 0) {
            size_t w = 0;
            for (size_t r = 0; r < bodies.size(); ++r) {
                if (bodies[r]->dead) bodies[r].reset();  // nothing refers to a removed body any more
                else if (w++ != r) bodies[w - 1] = std::move(bodies[r]);
            }
            bodies.resize(w);
            deadBodySlots = 0;
        }
    }

    void flush() {
        compactSlots();
        if (!dirty) return;
        dirty = false;
        if (bodiesUnsorted) {
            std::stable_sort(bodies.begin(), bodies.end(), [](const auto& x, const auto& y) { return x->depth < y->depth; });
            bodiesUnsorted = false;
        }
        for (auto& s : colliders) {
            if (!s->needsBind) continue;
            s->needsBind = false;
            detach(*s);
            attach(*s);
        }
        for (auto& b : bodies)
            if (b->shapeDirty) rebuildBody(*b);
        for (auto& j : joints) tryJoint(*j);
        retired.clear();
    }

    // Per step: what changed on the components and objects since the last step.
    void sync() {
        compactSlots();
        for (auto& sp : colliders) {
            ColliderSlot& s = *sp;
            Collider& c = *s.c;
            bool trig = !s.mover && c.isTrigger;
            if (trig != s.trigger) {
                s.needsBind = true;
                dirty = true;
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
            if (s.layer != s.obj->layer) {
                s.layer = s.obj->layer;
                if (s.co) world.refreshBroadphaseProxy(s.co.get());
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
                    world.refreshBroadphaseProxy(s.co.get());
                }
                world.updateSingleAabb(s.co.get());
            }
        }
        flush();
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
                rb->setWorldTransform(bt(p + r * b.comOffset, r));
                b.writtenPos = p;
                b.writtenRot = r;
            } else if (p != b.writtenPos || r != b.writtenRot) {
                // The object was moved by code: the body follows, keeping its velocity.
                btTransform t = bt(p + r * b.comOffset, r);
                rb->setWorldTransform(t);
                rb->setInterpolationWorldTransform(t);
                rb->activate(true);
                b.writtenPos = p;
                b.writtenRot = r;
            }
        }
    }

    // A collider's size or centre changed.
    void reshape(ColliderSlot& s, const ColliderShape& d) {
        bool onBody = s.rep == ColliderSlot::Rep::InBody;
        int oldType = s.shape ? s.shape->getShapeType() : -1;
        s.desc = d;
        s.centerField = s.c->center;
        s.broken = false;
        auto fresh = makeShape(s, onBody);
        bool soleSolid = onBody && s.body->solids.size() == 1 && s.body->solids[0] == &s;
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
                b->shapeDirty = true;
                dirty = true;
            } else {
                s.needsBind = true;
                dirty = true;
            }
            return;
        }
        // Same kind of shape: swap it in place (contact algorithms stay valid).
        std::unique_ptr<btCollisionShape> old = std::move(s.shape);
        s.shape = std::move(fresh);
        if (onBody) {
            BodySlot& b = *s.body;
            btRigidBody* rb = b.body.get();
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
        retired.push_back(std::move(old));
    }

    void writeBack() {
        for (auto& bp : bodies) {
            BodySlot& b = *bp;
            if (!b.inWorld || b.kinematic) continue;
            btRigidBody* rb = b.body.get();
            if (!rb->isActive()) continue;
            const btTransform& t = rb->getWorldTransform();
            Quat r = fromBt(t.getRotation()).normalized();
            Vec3 p = fromBt(t.getOrigin()) - r * b.comOffset;
            b.obj->setPosition(p);
            b.obj->setRotation(r);
            // Remember what the object reads back, so that only a move by code counts as one.
            b.writtenPos = b.obj->position();
            b.writtenRot = b.obj->rotation();
            b.seenPlacement = b.obj->placementVersion();
        }
    }

    // ------------------------------------------------------------------ contacts and hooks

    Vec3 velocityOf(const ColliderSlot& s) const {
        if (s.mover) return static_cast<const CapsuleMover*>(s.c)->velocity();
        if (s.rep == ColliderSlot::Rep::InBody && s.body) return fromBt(s.body->body->getLinearVelocity());
        return {};
    }

    void collect() {
        current.clear();
        int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            int np = m->getNumContacts();
            if (np == 0) continue;
            int best = -1;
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
        std::sort(current.begin(), current.end());
        current.erase(std::unique(current.begin(), current.end(), [](const PairRec& x, const PairRec& y) { return x.key == y.key; }),
                      current.end());
    }

    enum class Ev { TriggerEnter, TriggerExit, Collision };
    struct Event {
        Ev kind;
        PairRec pair;
    };

    void deliver(GameObject* to, ColliderSlot& self, ColliderSlot& other, Ev kind, const PairRec& p, bool selfIsA) {
        Collision col;
        if (kind == Ev::Collision) {
            col.gameObject = other.obj;
            col.collider = other.c;
            col.point = p.point;
            col.normal = selfIsA ? p.normal : -p.normal;
            col.relativeVelocity = velocityOf(other) - velocityOf(self);
        }
        const auto& comps = to->components();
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

    std::vector<Event> exitEvents, enterEvents;
    std::vector<std::unique_ptr<ColliderSlot>> freeing;  // emptied every step, its storage kept
    void contacts() {
        std::vector<std::unique_ptr<ColliderSlot>>& toFree = freeing;
        toFree.swap(deadColliders);
        collect();
        // Kept between steps: a step with the usual contacts reuses their storage.
        std::vector<Event>& exits = exitEvents;
        std::vector<Event>& enters = enterEvents;
        exits.clear();
        enters.clear();
        size_t i = 0, j = 0;
        while (i < previous.size() || j < current.size()) {
            if (j == current.size() || (i < previous.size() && previous[i].key < current[j].key)) {
                const PairRec& p = previous[i++];
                if (!p.a->dead && !p.b->dead && p.trigger) exits.push_back({Ev::TriggerExit, p});
            } else if (i == previous.size() || current[j].key < previous[i].key) {
                const PairRec& c = current[j++];
                enters.push_back({c.trigger ? Ev::TriggerEnter : Ev::Collision, c});
            } else {
                const PairRec& p = previous[i++];
                const PairRec& c = current[j++];
                if (p.trigger != c.trigger) enters.push_back({c.trigger ? Ev::TriggerEnter : Ev::Collision, c});
            }
        }
        previous.swap(current);
        delivering = true;
        for (const auto* list : {&exits, &enters})
            for (const Event& e : *list) {
                ColliderSlot& a = *e.pair.a;
                ColliderSlot& b = *e.pair.b;
                if (a.dead || b.dead) continue;
                deliver(a.obj, a, b, e.kind, e.pair, true);
                if (a.dead || b.dead) continue;
                deliver(b.obj, b, a, e.kind, e.pair, false);
            }
        delivering = false;
        deadBodies.clear();
        toFree.clear();  // the slots removed before this step, kept alive through the delivery
    }

    // ------------------------------------------------------------------ the capsule mover

    struct SweepFilter : btCollisionWorld::ClosestConvexResultCallback {
        const Impl* w;
        const ColliderSlot* self;
        btVector3 dir;
        SweepFilter(const Impl* world, const ColliderSlot* s, const btVector3& from, const btVector3& to)
            : ClosestConvexResultCallback(from, to), w(world), self(s), dir((to - from).normalized()) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return w->blocksMover(static_cast<const btCollisionObject*>(proxy->m_clientObject), *self);
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
            btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                        : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            if (n.dot(dir) >= -1e-3f) return r.m_hitFraction;  // sliding along or moving away
            return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
        }
    };

    bool blocksMover(const btCollisionObject* o, const ColliderSlot& self) const {
        if (o == self.co.get()) return false;
        Info i = info(o);
        if (i.noCollide || i.trigger || !i.obj) return false;
        if (isAncestorOrSelf(self.obj, i.obj)) return false;
        if (!layers.Collide(self.layer, i.layer) || layers.MoverPassesThrough(i.layer)) return false;
        return true;
    }

    struct Hit {
        bool hit = false;
        float fraction = 1;
        Vec3 normal;
        Vec3 point;
    };

    Hit sweep(const btConvexShape& shape, const ColliderSlot& self, Vec3 from, Vec3 to) const {
        Hit h;
        if ((to - from).sqrMagnitude() < 1e-14f) return h;
        SweepFilter cb(this, &self, bt(from), bt(to));
        world.convexSweepTest(&shape, bt(from, Quat::identity()), bt(to, Quat::identity()), cb);
        if (cb.hasHit()) {
            h.hit = true;
            h.fraction = cb.m_closestHitFraction;
            h.normal = fromBt(cb.m_hitNormalWorld).normalized();
            h.point = fromBt(cb.m_hitPointWorld);
        }
        return h;
    }

    struct RecoverCallback : btCollisionWorld::ContactResultCallback {
        const Impl* w;
        const ColliderSlot* self;
        const btCollisionObject* probe;
        Vec3 push;
        bool any = false;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return w->blocksMover(static_cast<const btCollisionObject*>(proxy->m_clientObject), *self);
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
            float d = cp.getDistance();
            if (d >= -1e-4f) return 0;
            Vec3 n = fromBt(cp.m_normalWorldOnB);
            if (w0->getCollisionObject() != probe) n = -n;
            // Keep the deepest push along each direction roughly: sum, it is scaled below.
            push += n * (-d);
            any = true;
            return 0;
        }
    };

    int moveCapsule(CapsuleMover& m, Vec3 disp) {
        ColliderSlot* s = m.slot_;
        if (!s || s->dead) return 0;
        GameObject* o = s->obj;
        ColliderShape d = m.shape();
        float r = std::max(d.radius, kMinExtent);
        float cyl = std::max(d.height - 2.0f * r, 0.0f);
        float skin = std::max(m.skinWidth, 0.0f);
        btCapsuleShape sweeper(r + skin, cyl);  // sweeps stop a skin away from surfaces
        Vec3 start = o->position() + o->rotation() * Scale(o->lossyScale(), m.center);
        Vec3 pos = start;
        int flags = 0;

        // Out of anything that moved into the capsule (or its skin) since the last move, so
        // that the sweeps below start clear of everything.
        btCollisionObject probe;
        probe.setCollisionShape(&sweeper);
        probe.setUserIndex(kQueryObj);
        for (int it = 0; it < 4; ++it) {
            probe.setWorldTransform(bt(pos, Quat::identity()));
            RecoverCallback rc;
            rc.w = this;
            rc.self = s;
            rc.probe = &probe;
            world.contactTest(&probe, rc);
            if (!rc.any) break;
            float len = rc.push.magnitude();
            if (len < 1e-5f) break;
            pos += rc.push.normalized() * std::min(len, r) ;
        }

        float minSlopeY = std::cos(Clamp(m.slopeLimit, 0.0f, 90.0f) * kDeg2Rad);
        float halfCyl = cyl * 0.5f;
        Vec3 horiz{disp.x, 0, disp.z};
        // Standing on ground and moving along it: go up by the step height first, along, then
        // back down, so that ledges up to stepOffset are climbed and the ground stays underfoot.
        bool stepping = m.stepOffset > 0 && (m.flags_ & CapsuleMover::Below) && horiz.sqrMagnitude() > 1e-12f;
        float rise = std::max(disp.y, 0.0f);
        float fall = std::max(-disp.y, 0.0f);
        float stepUp = stepping ? m.stepOffset : 0.0f;

        // 1. Up.
        float climbed = 0;
        if (rise + stepUp > 0) {
            float want = rise + stepUp;
            Hit h = sweep(sweeper, *s, pos, pos + Vec3{0, want, 0});
            climbed = h.hit ? want * h.fraction : want;
            pos.y += climbed;
            if (h.hit && climbed < rise) flags |= CapsuleMover::Above;
        }
        float stepClimbed = std::max(0.0f, climbed - rise);
        // 2. Along, sliding.
        Vec3 rem = horiz;
        for (int it = 0; it < 5 && rem.sqrMagnitude() > 1e-12f; ++it) {
            Hit h = sweep(sweeper, *s, pos, pos + rem);
            if (!h.hit) {
                pos += rem;
                break;
            }
            pos += rem * h.fraction;
            rem = rem * (1.0f - h.fraction);
            Vec3 n = h.normal;
            if (n.y < minSlopeY) {
                // A wall (or too steep to walk): slide along it horizontally only.
                Vec3 nh{n.x, 0, n.z};
                if (nh.sqrMagnitude() > 1e-10f) n = nh.normalized();
                flags |= (h.normal.y < 0 && h.point.y > pos.y + halfCyl) ? CapsuleMover::Above : CapsuleMover::Sides;
            } else {
                flags |= CapsuleMover::Below;
            }
            rem -= n * Dot(rem, n);
        }
        // 3. Down: the step height climbed and any fall, and while stepping up to one more step
        // height to stay on ground that falls away (only when there is ground to land on). Steep
        // surfaces met on the way down are slid along.
        float down = fall + stepClimbed;
        Vec3 before = pos;
        auto descend = [&](float reach) {
            bool landed = false;
            Vec3 left{0, -reach, 0};
            for (int it = 0; it < 4 && left.y < -1e-6f; ++it) {
                Hit h = sweep(sweeper, *s, pos, pos + left);
                if (!h.hit) {
                    pos += left;
                    break;
                }
                pos += left * h.fraction;
                left = left * (1.0f - h.fraction);
                if (h.normal.y >= minSlopeY) {
                    landed = true;
                    break;
                }
                left -= h.normal * Dot(left, h.normal);
                left.x = left.z = 0;
            }
            return landed;
        };
        if (down + stepUp > 0) {
            bool landed = descend(down + stepUp);
            if (!landed && stepUp > 0) {
                pos = before;
                landed = descend(down);
            }
            if (landed) flags |= CapsuleMover::Below;
        }

        Vec3 moved = pos - start;
        o->setPosition(o->position() + moved);
        m.flags_ = flags;
        float dt = engine ? engine->deltaTime() : 0.0f;
        m.velocity_ = dt > 0 ? moved / dt : Vec3{};
        if (s->co) {
            s->lastPos = o->position();
            s->lastRot = o->rotation();
            s->co->setWorldTransform(standaloneTransform(*s));
            world.updateSingleAabb(s->co.get());
        }
        return flags;
    }
};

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
    PhysicsWorld& w = e.systemOrCreate<PhysicsWorld>();
    if (!w.impl_->engine) w.bind(e);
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
    w.contacts();
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit) {
    return Raycast(origin, direction, maxDistance, static_cast<int>(impl_->layers.defaultRaycastMask()), hit);
}

namespace {
struct RayFilter : btCollisionWorld::ClosestRayResultCallback {
    const PhysicsWorld::Impl* w;
    uint32_t mask;
    int child = -1;
    RayFilter(const PhysicsWorld::Impl* world, uint32_t m, const btVector3& a, const btVector3& b)
        : ClosestRayResultCallback(a, b), w(world), mask(m) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
};
}  // namespace

bool RayFilter::needsCollision(btBroadphaseProxy* proxy) const {
    PhysicsWorld::Impl::Info i = w->info(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return !i.noCollide && !i.trigger && i.obj && ((mask >> (i.layer & 31)) & 1u);
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, int layerMask, RaycastHit* hit) {
    Impl& w = *impl_;
    w.flush();
    Vec3 d = direction.normalized();
    if (d.sqrMagnitude() == 0 || !(maxDistance > 0)) return false;
    float len = std::min(maxDistance, 1e6f);
    btVector3 from = bt(origin), to = bt(origin + d * len);
    RayFilter cb(&w, static_cast<uint32_t>(layerMask), from, to);
    w.world.rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    ColliderSlot* s = Impl::slotOf(cb.m_collisionObject, cb.child);
    if (!s) return false;
    if (hit) {
        hit->point = fromBt(cb.m_hitPointWorld);
        hit->normal = fromBt(cb.m_hitNormalWorld).normalized();
        hit->distance = cb.m_closestHitFraction * len;
        hit->collider = s->c;
        hit->gameObject = s->obj;
        hit->rigidbody = s->rep == ColliderSlot::Rep::InBody && s->body ? s->body->rb : nullptr;
    }
    return true;
}

namespace {
struct OverlapCollector : btCollisionWorld::ContactResultCallback {
    const PhysicsWorld::Impl* w;
    uint32_t mask;
    bool triggers;
    std::vector<ColliderSlot*> found;
    bool needsCollision(btBroadphaseProxy* proxy) const override;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        if (cp.getDistance() > kTouch) return 0;
        const btCollisionObjectWrapper* other = w0->getCollisionObject()->getUserIndex() == kQueryObj ? w1 : w0;
        int idx = other == w0 ? i0 : i1;
        if (ColliderSlot* s = PhysicsWorld::Impl::slotOf(other->getCollisionObject(), idx)) found.push_back(s);
        return 0;
    }
};
}  // namespace

bool OverlapCollector::needsCollision(btBroadphaseProxy* proxy) const {
    PhysicsWorld::Impl::Info i = w->info(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (!i.obj) return false;
    if (i.trigger && !triggers) return false;
    return (mask >> (i.layer & 31)) & 1u;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3 centre, float radius, int layerMask, bool includeTriggers) {
    Impl& w = *impl_;
    w.flush();
    btSphereShape sphere(std::max(radius, kMinExtent));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setUserIndex(kQueryObj);
    probe.setWorldTransform(bt(centre, Quat::identity()));
    OverlapCollector cb;
    cb.w = &w;
    cb.mask = static_cast<uint32_t>(layerMask);
    cb.triggers = includeTriggers;
    w.world.contactTest(&probe, cb);
    std::sort(cb.found.begin(), cb.found.end(), [](const ColliderSlot* a, const ColliderSlot* b) { return a->id < b->id; });
    cb.found.erase(std::unique(cb.found.begin(), cb.found.end()), cb.found.end());
    std::vector<Collider*> out;
    for (ColliderSlot* s : cb.found)
        if (!s->dead) out.push_back(s->c);
    return out;
}

Vec3 PhysicsWorld::gravity() const { return impl_->gravityVec; }

void PhysicsWorld::setGravity(Vec3 g) {
    impl_->gravityVec = g;
    impl_->world.setGravity(bt(g));
    impl_->compactSlots();
    for (auto& b : impl_->bodies)
        if (b->gravity) b->body->setGravity(bt(g));
}

const PhysicsLayers& PhysicsWorld::layers() const { return impl_->layers; }

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    Impl& w = *impl_;
    w.layers.SetCollide(a, b, collide);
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
    auto s = std::make_unique<ColliderSlot>();
    s->c = &c;
    s->obj = c.gameObject();
    s->id = ++w.nextId;
    s->mover = c.isMover();
    c.slot_ = s.get();
    c.world_ = this;
    w.colliders.push_back(std::move(s));
    w.dirty = true;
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
    if (w.bodyByObj.count(o)) {
        if (w.engine) w.engine->log().error("\"" + o->name() + "\" has two rigid bodies: the second one is ignored");
        r.world_ = this;
        return;
    }
    auto b = std::make_unique<BodySlot>();
    b->rb = &r;
    b->obj = o;
    b->id = ++w.nextId;
    b->depth = depthOf(o);
    b->kinematic = r.isKinematic;
    b->mass = std::max(r.mass, 1e-4f);
    b->layer = o->layer;
    b->placeholder = std::make_unique<btSphereShape>(0.05f);
    btVector3 inertia(0, 0, 0);
    if (!b->kinematic) b->placeholder->calculateLocalInertia(b->mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo ci(b->kinematic ? 0.0f : b->mass, nullptr, b->placeholder.get(), inertia);
    ci.m_friction = 0.6f;
    ci.m_restitution = 0.0f;
    b->body = std::make_unique<btRigidBody>(ci);
    b->body->setUserPointer(b.get());
    b->body->setUserIndex(kBodyObj);
    btTransform t = bt(o->position(), o->rotation());
    b->body->setWorldTransform(t);
    b->body->setInterpolationWorldTransform(t);
    b->writtenPos = o->position();
    b->writtenRot = o->rotation();
    r.slot_ = b.get();
    r.world_ = this;
    w.bodyByObj[o] = b.get();
    w.bodies.push_back(std::move(b));
    w.bodiesUnsorted = true;
    w.dirty = true;
    w.rebindObject(o);
}

void PhysicsWorld::removeBody(RigidBody& r) {
    Impl& w = *impl_;
    BodySlot* b = r.slot_;
    r.world_ = nullptr;
    r.slot_ = nullptr;
    if (!b) return;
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
    w.bodyByObj.erase(b->obj);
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
        impl_->flush();
        if (b->inWorld) impl_->applySettings(*b, false);
    }
    if (!b || r.isKinematic || b->kinematic) return;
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
    if (!b || r.isKinematic || b->kinematic) return;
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
    return fromBt(angular ? b->body->getAngularVelocity() : b->body->getLinearVelocity());
}

void PhysicsWorld::bodySetVelocity(RigidBody& r, Vec3 v, bool angular) {
    BodySlot* b = r.slot_;
    if (!b || b->kinematic || r.isKinematic) return;
    if (angular) b->body->setAngularVelocity(bt(v));
    else b->body->setLinearVelocity(bt(v));
    b->body->activate(true);
}

Vec3 PhysicsWorld::bodyCenterOfMass(const RigidBody& r) const {
    BodySlot* b = r.slot_;
    if (!b) return r.gameObject()->position();
    return fromBt(b->body->getCenterOfMassPosition());
}

bool PhysicsWorld::bodySleeping(const RigidBody& r) const {
    BodySlot* b = r.slot_;
    return b && !b->kinematic && !b->body->isActive();
}

void PhysicsWorld::bodyWake(RigidBody& r) {
    if (BodySlot* b = r.slot_) b->body->activate(true);
}

int PhysicsWorld::moveCapsule(CapsuleMover& m, Vec3 displacement) {
    impl_->flush();
    return impl_->moveCapsule(m, displacement);
}

}  // namespace bl
