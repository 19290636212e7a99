#pragma once
// The inside of the physics world, shared by its parts: the slots that stand for colliders,
// bodies and joints, and the world that holds them. Only the physics sources include it.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/InlineList.h"
#include "platform/Math.h"
#include "platform/SmallBlocks.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace bl {

class Mesh;

inline btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quat fromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform bt(Vec3 p, Quat q) { return btTransform(bt(q), bt(p)); }

// A body's centre-of-mass offset turned by its object's rotation. Most bodies have their
// centre at the object's origin, and turning a zero offset gives +0 on every axis for any
// finite rotation, so that offset is returned as it is: the same bits, without the rotation.
inline Vec3 Turned(Quat r, Vec3 offset) {
    uint32_t x, y, z;
    std::memcpy(&x, &offset.x, sizeof x);
    std::memcpy(&y, &offset.y, sizeof y);
    std::memcpy(&z, &offset.z, sizeof z);
    if ((x | y | z) == 0) return offset;
    return r * offset;
}

// Contacts closer than this count as touching (Bullet keeps resting contacts within a few
// millimetres of zero).
constexpr float kTouch = 0.01f;
// Smallest extent a shape is built with (a collider scaled to nothing stays a speck).
constexpr float kMinExtent = 1e-4f;

// Which kind of engine object a Bullet object stands for (its user index).
enum ObjKind { kColliderObj = 1, kBodyObj = 2, kQueryObj = 3 };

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

// A registered collider. Its fields are grouped by size, so that a slot fills three cache lines.
struct ColliderSlot {
    BL_SMALL_BLOCKS
    Collider* c = nullptr;
    GameObject* obj = nullptr;
    BodySlot* body = nullptr;  // the body it is part of (solid) or rides with (trigger)
    std::unique_ptr<btCollisionObject> co;      // standalone representation
    std::shared_ptr<btCollisionShape> shape;    // its shape (standalone, or a child of its body)
    std::shared_ptr<MeshEntry> meshEntry;
    ColliderShape desc;
    uint64_t seenPlacement = 0;  // the object's placement version when lastPos/lastRot were read
    uint32_t id = 0;
    int layer = 0;
    uint32_t exclude = 0;  // the collider's excludeLayers as last applied
    Vec3 centerField;
    Vec3 lastPos;
    Quat lastRot;
    enum class Rep : uint8_t { None, Standalone, InBody } rep = Rep::None;
    uint8_t resizes = 0;        // since it was bound (counted up to 2)
    bool dead : 1 = false;
    bool mover : 1 = false;
    bool needsBind : 1 = false;     // waiting in the world's bind queue
    bool privateShape : 1 = false;  // out of the shared shapes: resized in place (see reshapeInPlace)
    bool trigger : 1 = false;
    bool moving : 1 = false;        // a static collider that has been moved
    bool broken : 1 = false;        // its shape could not be built (an error was logged)
    bool isStatic() const { return !mover && !moving && !body; }
};
static_assert(sizeof(ColliderSlot) <= 192, "a collider slot fills three cache lines");

// A body's list of colliders (its solids, or the triggers riding on it): nearly every body has
// one solid, held in the list itself.
using SlotList = InlineList<ColliderSlot*, 1>;

// A Bullet body built in a small block rather than a heap block of its own.
struct BulletBodyDelete {
    void operator()(btRigidBody* rb) const noexcept {
        rb->~btRigidBody();
        FreeSmallBlock(rb, sizeof(btRigidBody));
    }
};
using BulletBody = std::unique_ptr<btRigidBody, BulletBodyDelete>;
inline BulletBody MakeBulletBody(const btRigidBody::btRigidBodyConstructionInfo& ci) {
    static_assert(alignof(btRigidBody) <= 16, "small blocks have the heap's alignment");
    void* at = AllocSmallBlock(sizeof(btRigidBody));
    return BulletBody(::new (at) btRigidBody(ci));
}

// A registered body. Its fields are grouped by size, so that a slot fills three cache lines.
struct BodySlot {
    BL_SMALL_BLOCKS
    RigidBody* rb = nullptr;
    GameObject* obj = nullptr;
    BulletBody body;  // made at the first build
    std::shared_ptr<btCollisionShape> compound;     // when several solids (the world's placeholder when none)
    SlotList solids;                                // compound child order
    SlotList riders;                                // triggers moving with it
    uint64_t seenPlacement = 0;  // the object's placement version at the last sync or write-back
    uint32_t id = 0;
    int layer = 0;
    int depth = 0;
    float mass = 1, drag = -1, angularDrag = -1;
    Vec3 comOffset;  // centre of mass from the object's origin, in the object's axes (world size)
    Vec3 writtenPos;
    Quat writtenRot;
    // Velocities set before the first build, which the new Bullet body starts with.
    Vec3 startLin, startAng;
    bool startMoving = false;
    bool dead = false;
    bool inWorld = false;
    bool shapeDirty = false;   // waiting in the world's build queue
    bool noCollide = true;
    bool kinematic = false;
    bool gravity = true, freezeRotation = false, neverSleep = false;
};
static_assert(sizeof(BodySlot) <= 192, "a body slot fills three cache lines");

// Where a body's Bullet body stands when its object stands at `objPos`, turned by `objRot`: its
// centre of mass is the offset turned with the object.
inline btTransform BodyTransform(const BodySlot& b, Vec3 objPos, Quat objRot) {
    return bt(objPos + Turned(objRot, b.comOffset), objRot);
}

struct JointSlot {
    ConeTwistJoint* j = nullptr;
    std::unique_ptr<btConeTwistConstraint> c;
    BodySlot* a = nullptr;
    BodySlot* b = nullptr;
    bool dead = false;
};

// What tells two primitive shapes apart: the kind (capsules by axis) and the exact dimensions
// the shape is built with. Colliders with equal keys share one Bullet shape.
struct ShapeKey {
    int kind = 0;
    uint32_t dims[3] = {0, 0, 0};  // the bits of the dimensions
    bool operator==(const ShapeKey& o) const {
        return kind == o.kind && dims[0] == o.dims[0] && dims[1] == o.dims[1] && dims[2] == o.dims[2];
    }
};

struct ShapeKeyHash {
    size_t operator()(const ShapeKey& k) const {
        uint64_t h = static_cast<uint64_t>(k.kind) * 0x9E3779B97F4A7C15ull;
        for (uint32_t d : k.dims) h = (h ^ d) * 0x100000001B3ull;
        return static_cast<size_t>(h ^ (h >> 29));
    }
};

// Two colliders touching in one step.
struct PairRec {
    uint64_t key = 0;
    ColliderSlot* a = nullptr;  // lower id
    ColliderSlot* b = nullptr;
    bool trigger = false;
    Vec3 point;
    Vec3 normal;  // toward a
    bool operator<(const PairRec& o) const { return key < o.key; }
};

struct PhysicsWorld::Impl {
    // What the filters need to know about one Bullet object.
    struct Info {
        GameObject* obj = nullptr;
        int layer = 0;
        uint32_t exclude = 0;  // layers it never meets (a body: those of any of its solids)
        bool trigger = false, isStatic = false, dynamic = false, mover = false, noCollide = false;
    };

    // Broadphase groups: every Bullet object is in one, with a mask of the groups it may meet,
    // so that the pairs ruled out for whole kinds of object are turned down before anything
    // about the two is looked up. A held part is a trigger riding a kinematic body (a figure's
    // limb while it is animated): it meets neither static colliders nor other held parts.
    static constexpr int kMovingGroup = btBroadphaseProxy::DefaultFilter;
    static constexpr int kStaticGroup = btBroadphaseProxy::StaticFilter;
    static constexpr int kHeldGroup = 1 << 6;
    static constexpr int kAllGroups = btBroadphaseProxy::AllFilter;
    static bool held(const ColliderSlot& s) { return s.trigger && s.body && s.body->kinematic && !s.mover; }
    static int groupOf(const ColliderSlot& s) { return held(s) ? kHeldGroup : s.isStatic() ? kStaticGroup : kMovingGroup; }
    static int maskOf(int group) {
        if (group == kHeldGroup) return kAllGroups & ~(kStaticGroup | kHeldGroup);
        if (group == kStaticGroup) return kAllGroups & ~kStaticGroup;
        return kAllGroups;
    }
    // Puts a standalone collider's Bullet object in the group its state calls for; a change
    // takes its pairs out and finds the new ones at once.
    void regroup(ColliderSlot& s);

    struct Filter : btOverlapFilterCallback {
        Impl* w = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
                return false;
            return w->pairAllowed(static_cast<const btCollisionObject*>(p0->m_clientObject),
                                  static_cast<const btCollisionObject*>(p1->m_clientObject));
        }
    };

    // Bullet's broadphase, except that it does not look for the pairs of an object that meets
    // nothing (a mask of 0: a body without solids, such as a figure's limb while only its
    // trigger counts) each time its bounds move. Those bounds still go into the tree exactly as
    // they would, so the tree, and the pairs everything else finds in it, stay as they were.
    struct Broadphase : btDbvtBroadphase {
        void setAabb(btBroadphaseProxy* p, const btVector3& aabbMin, const btVector3& aabbMax, btDispatcher* d) override {
            if (p->m_collisionFilterMask != 0) {
                btDbvtBroadphase::setAabb(p, aabbMin, aabbMax, d);
                return;
            }
            const bool deferred = m_deferedcollide;
            m_deferedcollide = true;
            btDbvtBroadphase::setAabb(p, aabbMin, aabbMax, d);
            m_deferedcollide = deferred;
        }
    };
    // A body's mask: none for a body without solids (it meets nothing).
    static int bodyMask(const BodySlot& b) { return b.noCollide ? 0 : kAllGroups; }

    Engine* engine = nullptr;
    PhysicsLayers layers;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    Broadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    Filter filter;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    Vec3 gravityVec{0, -9.81f, 0};
    float fixedDt = 0.02f;

    std::vector<std::unique_ptr<ColliderSlot>> colliders;  // registration order
    std::vector<std::unique_ptr<BodySlot>> bodies;          // parents before children
    std::vector<std::unique_ptr<JointSlot>> joints;
    std::vector<std::unique_ptr<ColliderSlot>> deadColliders;
    std::vector<std::unique_ptr<BodySlot>> deadBodies;
    // Slots removed since the last compaction: they stay in place (marked dead) until the next
    // compaction takes them all out in one pass, so removing N colliders costs N, not N squared.
    size_t deadColliderSlots = 0, deadBodySlots = 0;
    std::vector<std::shared_ptr<btCollisionShape>> retired;
    // Primitive shapes in use, shared between colliders of the same kind and size; an entry
    // goes when its last collider lets go of it (expired entries are swept as the map grows).
    std::unordered_map<ShapeKey, std::weak_ptr<btCollisionShape>, ShapeKeyHash> shapeCache;
    // The entry found last (a burst asks for one size over and over); null after any erase.
    ShapeKey lastShapeKey;
    std::weak_ptr<btCollisionShape>* lastShapeEntry = nullptr;
    void forgetLastShape() { lastShapeEntry = nullptr; }
    size_t shapeCacheSweepAt = 64;
    // The shape of a body without solid colliders (it touches nothing).
    btSphereShape placeholder{0.05f};
    std::map<const Mesh*, std::weak_ptr<MeshEntry>> meshCache;
    std::vector<PairRec> previous, current;
    // Colliders waiting to be bound and bodies waiting for their shape. A flush takes them in
    // the order a walk over the lists would (colliders by registration, bodies parents first),
    // so it costs what changed rather than what exists.
    std::vector<ColliderSlot*> toBind;
    std::vector<BodySlot*> toBuild;
    std::vector<Vec3> solidOffsets;  // rebuildBody's scratch list
    // Shared primitive shapes whose last collider was switched off, kept (up to a limit) so
    // that switching it on again finds its shape in use rather than building a new one.
    static constexpr size_t kKeptShapes = 256;
    std::vector<std::shared_ptr<btCollisionShape>> keptShapes;
    // Bullet objects of standalone colliders switched off, for the next ones (as many as the
    // list has room for: reserved with the step lists).
    std::vector<std::unique_ptr<btCollisionObject>> spareObjects;
    size_t reservedFor = 0;  // the count of colliders and bodies the step's lists have room for
    // Slots of removed colliders and bodies, reset and kept for the next ones (up to a limit),
    // so that a burst spawned again or an object switched on again takes no new slot.
    static constexpr size_t kSpareSlots = 4096;
    std::vector<std::unique_ptr<ColliderSlot>> spareColliders;
    std::vector<std::unique_ptr<BodySlot>> spareBodies;
    uint32_t nextId = 0;
    uint64_t steps = 0;
    bool dirty = false;
    bool bodiesUnsorted = false;
    bool delivering = false;

    Impl();
    ~Impl();

    void log(const std::string& msg);

    // ------------------------------------------------------------------ object info (contacts)

    Info info(const btCollisionObject* o) const;
    bool pairAllowed(const btCollisionObject* o0, const btCollisionObject* o1) const;
    static ColliderSlot* slotOf(const btCollisionObject* o, int childIndex);

    // ------------------------------------------------------------------ shapes

    std::shared_ptr<btCollisionShape> makeShape(ColliderSlot& s, bool onBody);
    template <class Make>
    std::shared_ptr<btCollisionShape> sharedShape(const ShapeKey& key, Make&& make);
    bool reshapeInPlace(ColliderSlot& s, const ColliderShape& before);
    bool reshapeShared(ColliderSlot& s, const ColliderShape& before);
    // Shared shapes rebuilt at a new size in the current step (by reshapeShared).
    struct SharedResize {
        const btCollisionShape* shape = nullptr;
        ShapeKey key;
        bool outOfCache = false;
    };
    static constexpr int kSharedResized = 16;
    SharedResize sharedResized[kSharedResized];
    int sharedResizedCount = 0;
    std::shared_ptr<btCollisionShape> makeResizedShape(ColliderSlot& s, bool onBody);
    std::unique_ptr<btCollisionShape> makeMeshShape(ColliderSlot& s, bool onBody);

    // ------------------------------------------------------------------ transforms (sync)

    btTransform standaloneTransform(const ColliderSlot& s) const;
    btTransform bodyTransformFromObject(const BodySlot& b) const;

    // ------------------------------------------------------------------ binding colliders (bodies)

    void addStandalone(ColliderSlot& s);
    // Takes the collider out of its representation (a slot never bound has none to leave).
    void detach(ColliderSlot& s) {
        if (s.co || s.body || s.shape || s.meshEntry) detachBound(s);
        s.rep = ColliderSlot::Rep::None;
    }
    void detachBound(ColliderSlot& s);
    void attach(ColliderSlot& s);
    void rebindObject(const GameObject* o);
    // The body simulated for an object (its first enabled RigidBody), found among its few
    // components rather than kept in a map that every spawn and removal would touch.
    static BodySlot* bodyOf(const GameObject* o);
    // bodyOf, and the first `room` of the colliders rebindObject would mark (`count` is how
    // many there are in all).
    static BodySlot* findBody(const GameObject* o, ColliderSlot** colliders, size_t room, size_t& count);
    // A body's slot while it is registered; a collider's while it is registered and not destroyed
    // (what binding again looks at).
    static BodySlot* liveBody(const RigidBody& r) { return r.slot_ && !r.slot_->dead ? r.slot_ : nullptr; }
    static ColliderSlot* boundSlot(const Collider& c) {
        return !c.destroyedFlag() && c.slot_ && !c.slot_->dead ? c.slot_ : nullptr;
    }
    void markBind(ColliderSlot& s);
    void markShape(BodySlot& b);
    std::unique_ptr<ColliderSlot> newColliderSlot();
    std::unique_ptr<BodySlot> newBodySlot();
    void recycle(std::unique_ptr<ColliderSlot> s);
    void recycle(std::unique_ptr<BodySlot> b);

    // ------------------------------------------------------------------ bodies and joints

    void removeJointsOf(BodySlot& b) {
        if (!joints.empty()) removeJointsOfSlow(b);
    }
    void removeJointsOfSlow(BodySlot& b);
    void inertiaAndMass(BodySlot& b);
    void applyFlags(BodySlot& b);
    void rebuildBody(BodySlot& b);
    // Reads the body's public fields; `force` applies them all (but the mass and the sleep
    // setting when `massAndFlagsSet`: the caller has just applied them). Bodies whose fields
    // are what was applied last (nearly all of them, every step) are told apart here.
    void applySettings(BodySlot& b, bool force, bool massAndFlagsSet = false) {
        if (force || settingsChanged(b)) applySettingsNow(b, force, massAndFlagsSet);
    }
    static bool settingsChanged(const BodySlot& b) {
        const RigidBody& r = *b.rb;
        return r.isKinematic != b.kinematic || std::max(r.mass, 1e-4f) != b.mass || r.drag != b.drag ||
               r.angularDrag != b.angularDrag || r.useGravity != b.gravity || r.neverSleep != b.neverSleep ||
               r.freezeRotation != b.freezeRotation;
    }
    void applySettingsNow(BodySlot& b, bool force, bool massAndFlagsSet);
    void tryJoint(JointSlot& js);

    // ------------------------------------------------------------------ the pending work (sync)

    // The step's lists grow to the count of colliders and bodies before a step can need them.
    // Not in the middle of delivering contacts, and not in the flush a push on a new body makes:
    // a burst of a thousand pushed bodies would grow them a dozen times, where the flush before
    // the next step or query grows them once.
    void reserveLists() {
        if (colliders.size() + bodies.size() > reservedFor && !delivering && !holding) reserveMore();
    }
    void reserveMore();
    void compactSlots() {
        if (deadColliderSlots > 0 || deadBodySlots > 0) compactDeadSlots();
    }
    void compactDeadSlots();
    void flush();
    // New bodies built by the flush that a push on one of them makes (one per body in a burst
    // spawned with impulses) wait here, in build order, and go into Bullet's world together
    // before Bullet's world is next touched in any other way, so that Bullet meets exactly the
    // calls, in the order, it would have met had each gone in at once. Taking a burst's bodies
    // in one run keeps Bullet's insertion code and data in the cache. A waiting body is never
    // removed or rebuilt where it waits (both let the waiting bodies in first), so each entry
    // goes in as it stands; its Bullet body is kept beside it so that the run reads no slot.
    std::vector<std::pair<BodySlot*, btRigidBody*>> heldBodies;
    bool holding = false;  // set for the flush of a push on a body not built yet
    void settle() {
        if (!heldBodies.empty()) addHeldBodies();
    }
    void addHeldBodies();
    void sync();
    void reshape(ColliderSlot& s, const ColliderShape& d);
    void writeBack();

    // ------------------------------------------------------------------ contacts and hooks

    Vec3 velocityOf(const ColliderSlot& s) const;
    void collect();

    enum class Ev { TriggerEnter, TriggerExit, Collision };
    struct Event {
        Ev kind;
        PairRec pair;
    };

    void deliver(GameObject* to, ColliderSlot& self, ColliderSlot& other, Ev kind, const PairRec& p, bool selfIsA);

    std::vector<Event> exitEvents, enterEvents;
    std::vector<std::unique_ptr<ColliderSlot>> freeing;  // emptied every step, its storage kept
    // After each step, in this order: the pairs found and compared with the last step's, the
    // hooks delivered, the slots removed before the step let go of.
    void findContacts();
    void deliverContacts();
    void endContacts();

    // ------------------------------------------------------------------ the capsule mover

    struct SweepFilter;
    struct RecoverCallback;

    bool blocksMover(const btCollisionObject* o, const ColliderSlot& self) const;

    struct Hit {
        bool hit = false;
        float fraction = 1;
        Vec3 normal;
        Vec3 point;
    };

    Hit sweep(const btConvexShape& shape, const ColliderSlot& self, Vec3 from, Vec3 to) const;
    int moveCapsule(CapsuleMover& m, Vec3 disp);
};

}  // namespace bl
