// Building the Bullet shape of a collider from its description: boxes, spheres, capsules,
// convex hulls and shared triangle trees for meshes.
#include "platform/physics/PhysicsWorldImpl.h"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/GameObject.h"
#include "platform/physics/CapsuleMover.h"
#include "platform/render/Mesh.h"

namespace bl {

namespace {

uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

ShapeKey KeyOf(int kind, float a, float b = 0, float c = 0) {
    ShapeKey k;
    k.kind = kind;
    k.dims[0] = Bits(a);
    k.dims[1] = Bits(b);
    k.dims[2] = Bits(c);
    return k;
}

enum SharedKind { kBoxShape, kSphereShape, kCapsuleX, kCapsuleY, kCapsuleZ };

// What a primitive shape is built from, for a collider's description.
struct Primitive {
    int kind = kBoxShape;
    Vec3 h;  // box half extents
    float r = 0, cyl = 0;
    ShapeKey key;
};

bool PrimitiveOf(const ColliderSlot& s, const ColliderShape& d, Primitive& p) {
    switch (d.kind) {
        case ColliderShape::Kind::Box:
            p.kind = kBoxShape;
            p.h = {std::max(d.halfExtents.x, kMinExtent), std::max(d.halfExtents.y, kMinExtent),
                   std::max(d.halfExtents.z, kMinExtent)};
            p.key = KeyOf(p.kind, p.h.x, p.h.y, p.h.z);
            return true;
        case ColliderShape::Kind::Sphere:
            p.kind = kSphereShape;
            p.r = std::max(d.radius, kMinExtent);
            p.key = KeyOf(p.kind, p.r);
            return true;
        case ColliderShape::Kind::Capsule:
            p.kind = d.axis == 0 ? kCapsuleX : d.axis == 2 ? kCapsuleZ : kCapsuleY;
            p.r = std::max(d.radius, kMinExtent);
            p.cyl = std::max(d.height - 2.0f * p.r, 0.0f);
            if (s.mover) {
                // The pair-finding capsule is a little larger than the moving one, so that a
                // mover resting against something counts as touching it.
                float grow = 2.0f * std::max(0.0f, static_cast<const CapsuleMover*>(s.c)->skinWidth);
                p.r += grow;
            }
            p.key = KeyOf(p.kind, p.r, p.cyl);
            return true;
        case ColliderShape::Kind::Mesh: return false;
    }
    return false;
}

// Builds the primitive at `at` (fresh storage, or that of a destroyed shape of the same class).
btCollisionShape* BuildAt(void* at, const Primitive& p) {
    switch (p.kind) {
        case kBoxShape: {
            auto* box = ::new (at) btBoxShape(bt(p.h));
            box->setMargin(std::min(0.04f, 0.2f * std::min({p.h.x, p.h.y, p.h.z})));
            return box;
        }
        case kSphereShape: return ::new (at) btSphereShape(p.r);
        case kCapsuleX: return ::new (at) btCapsuleShapeX(p.r, p.cyl);
        case kCapsuleZ: return ::new (at) btCapsuleShapeZ(p.r, p.cyl);
        default: return ::new (at) btCapsuleShape(p.r, p.cyl);
    }
}

size_t SizeOf(const Primitive& p) {
    switch (p.kind) {
        case kBoxShape: return sizeof(btBoxShape);
        case kSphereShape: return sizeof(btSphereShape);
        case kCapsuleX: return sizeof(btCapsuleShapeX);
        case kCapsuleZ: return sizeof(btCapsuleShapeZ);
        default: return sizeof(btCapsuleShape);
    }
}

// Whether `shape` is of the class the primitive is built as.
bool SameClass(const btCollisionShape& shape, const Primitive& p) {
    switch (p.kind) {
        case kBoxShape: return shape.getShapeType() == BOX_SHAPE_PROXYTYPE;
        case kSphereShape: return shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE;
        default:
            return shape.getShapeType() == CAPSULE_SHAPE_PROXYTYPE &&
                   static_cast<const btCapsuleShape&>(shape).getUpAxis() == p.kind - kCapsuleX;
    }
}

// The primitive as a shape of its own (with Bullet's aligned allocation, as `new` would).
std::unique_ptr<btCollisionShape> Build(const Primitive& p) {
    void* mem = btAlignedAlloc(SizeOf(p), 16);
    return std::unique_ptr<btCollisionShape>(BuildAt(mem, p));
}

}  // namespace

// A collider whose size keeps changing (a pulsing trigger, a scaled object) would take a new
// shape at every change. When nothing else holds its shape, it leaves the shared shapes for
// good and is rebuilt where it is, to the same bits as a new one: no allocation per change.
// (When others hold it and it is resized a second time, it gets a shape of its own.)
bool PhysicsWorld::Impl::reshapeInPlace(ColliderSlot& s, const ColliderShape& before) {
    Primitive now;
    if (!s.shape || s.shape.use_count() != 1 || !PrimitiveOf(s, s.desc, now) || !SameClass(*s.shape, now)) return false;
    if (!s.privateShape) {
        Primitive was;
        auto it = PrimitiveOf(s, before, was) ? shapeCache.find(was.key) : shapeCache.end();
        if (it == shapeCache.end() || it->second.lock() != s.shape)
            for (it = shapeCache.begin(); it != shapeCache.end(); ++it)
                if (it->second.lock() == s.shape) break;
        if (it != shapeCache.end()) {
            forgetLastShape();
            shapeCache.erase(it);
        }
        s.privateShape = true;
    }
    btCollisionShape* shape = s.shape.get();
    void* at = dynamic_cast<void*>(shape);
    shape->~btCollisionShape();
    BuildAt(at, now);
    return true;
}

// Colliders sharing a shape that all change to the same new size in one step (a burst of equal
// pieces shrinking together) keep sharing it: the first of them to be reshaped rebuilds the
// shape where it is, to the same bits as a new one, and the others find it at their size
// already. No allocation per change, and the sharing is kept. When they do not all change
// alike, each takes the usual way (a shape of its own, see reshape).
bool PhysicsWorld::Impl::reshapeShared(ColliderSlot& s, const ColliderShape& before) {
    Primitive now;
    if (!s.shape || s.shape.use_count() < 2 || !PrimitiveOf(s, s.desc, now) || !SameClass(*s.shape, now)) return false;
    for (int i = 0; i < sharedResizedCount; ++i)
        if (sharedResized[i].shape == s.shape.get()) {
            if (!(sharedResized[i].key == now.key)) return false;
            s.privateShape = sharedResized[i].outOfCache;
            return true;
        }
    if (sharedResizedCount == kSharedResized) return false;
    long holders = 0;
    for (const auto& cp : colliders) {
        const ColliderSlot& o = *cp;
        if (o.dead || o.shape != s.shape) continue;
        ++holders;
        if (&o == &s) continue;
        Primitive q;
        if (o.needsBind || o.broken || (!o.mover && o.c->isTrigger) != o.trigger || !PrimitiveOf(o, o.c->shape(), q) ||
            !(q.key == now.key))
            return false;
    }
    if (holders != s.shape.use_count()) return false;  // held elsewhere too (a shape being retired)
    bool outOfCache = s.privateShape;
    if (!outOfCache) {
        Primitive was;
        auto it = PrimitiveOf(s, before, was) ? shapeCache.find(was.key) : shapeCache.end();
        if (it == shapeCache.end() || it->second.lock() != s.shape)
            for (it = shapeCache.begin(); it != shapeCache.end(); ++it)
                if (it->second.lock() == s.shape) break;
        auto at = shapeCache.find(now.key);
        if (at != shapeCache.end() && at->second.expired()) {
            forgetLastShape();
            shapeCache.erase(at);
            at = shapeCache.end();
        }
        if (it == shapeCache.end() || at != shapeCache.end()) {
            // Another shape is in use at the new size: this one leaves the shared shapes.
            forgetLastShape();
            if (it != shapeCache.end()) shapeCache.erase(it);
            outOfCache = true;
        } else {
            forgetLastShape();
            auto node = shapeCache.extract(it);  // the same entry under its new key: no allocation
            node.key() = now.key;
            shapeCache.insert(std::move(node));
        }
    }
    btCollisionShape* shape = s.shape.get();
    void* at = dynamic_cast<void*>(shape);
    shape->~btCollisionShape();
    BuildAt(at, now);
    sharedResized[sharedResizedCount++] = {shape, now.key, outOfCache};
    s.privateShape = outOfCache;
    return true;
}

// The shape in use for `key`, or a new one from `make` (a primitive shape is never changed
// after it is built, so colliders of the same kind and size can share it).
template <class Make>
std::shared_ptr<btCollisionShape> PhysicsWorld::Impl::sharedShape(const ShapeKey& key, Make&& make) {
    if (!lastShapeEntry || !(lastShapeKey == key)) {
        lastShapeEntry = &shapeCache[key];
        lastShapeKey = key;
    }
    std::weak_ptr<btCollisionShape>& entry = *lastShapeEntry;
    if (std::shared_ptr<btCollisionShape> shape = entry.lock()) return shape;
    std::shared_ptr<btCollisionShape> shape(make().release());
    entry = shape;
    if (shapeCache.size() >= shapeCacheSweepAt) {
        forgetLastShape();
        for (auto it = shapeCache.begin(); it != shapeCache.end();) it = it->second.expired() ? shapeCache.erase(it) : std::next(it);
        shapeCacheSweepAt = std::max<size_t>(64, 2 * shapeCache.size());
    }
    return shape;
}

// The shape of a collider that was resized while others shared its shape: one of its own, so
// that its next resizes happen in place.
std::shared_ptr<btCollisionShape> PhysicsWorld::Impl::makeResizedShape(ColliderSlot& s, bool onBody) {
    Primitive p;
    if (!PrimitiveOf(s, s.desc, p)) return makeShape(s, onBody);
    s.meshEntry.reset();
    s.privateShape = true;
    return std::shared_ptr<btCollisionShape>(Build(p).release());
}

std::shared_ptr<btCollisionShape> PhysicsWorld::Impl::makeShape(ColliderSlot& s, bool onBody) {
    s.meshEntry.reset();
    s.privateShape = false;
    Primitive p;
    if (PrimitiveOf(s, s.desc, p)) return sharedShape(p.key, [&p] { return Build(p); });
    return makeMeshShape(s, onBody);
}

std::unique_ptr<btCollisionShape> PhysicsWorld::Impl::makeMeshShape(ColliderSlot& s, bool onBody) {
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

}  // namespace bl
