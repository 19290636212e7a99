// Building the Bullet shape of a collider from its description: boxes, spheres, capsules,
// convex hulls and shared triangle trees for meshes.
#include "platform/physics/PhysicsWorldImpl.h"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <algorithm>
#include <cmath>
#include <cstring>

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

}  // namespace

// The shape in use for `key`, or a new one from `make` (a primitive shape is never changed
// after it is built, so colliders of the same kind and size can share it).
template <class Make>
std::shared_ptr<btCollisionShape> PhysicsWorld::Impl::sharedShape(const ShapeKey& key, Make&& make) {
    std::weak_ptr<btCollisionShape>& entry = shapeCache[key];
    if (std::shared_ptr<btCollisionShape> shape = entry.lock()) return shape;
    std::shared_ptr<btCollisionShape> shape(make().release());
    entry = shape;
    if (shapeCache.size() >= shapeCacheSweepAt) {
        for (auto it = shapeCache.begin(); it != shapeCache.end();) it = it->second.expired() ? shapeCache.erase(it) : std::next(it);
        shapeCacheSweepAt = std::max<size_t>(64, 2 * shapeCache.size());
    }
    return shape;
}

std::shared_ptr<btCollisionShape> PhysicsWorld::Impl::makeShape(ColliderSlot& s, bool onBody) {
    s.meshEntry.reset();
    const ColliderShape& d = s.desc;
    switch (d.kind) {
        case ColliderShape::Kind::Box: {
            Vec3 h{std::max(d.halfExtents.x, kMinExtent), std::max(d.halfExtents.y, kMinExtent),
                   std::max(d.halfExtents.z, kMinExtent)};
            return sharedShape(KeyOf(kBoxShape, h.x, h.y, h.z), [h] {
                auto box = std::make_unique<btBoxShape>(bt(h));
                box->setMargin(std::min(0.04f, 0.2f * std::min({h.x, h.y, h.z})));
                return box;
            });
        }
        case ColliderShape::Kind::Sphere: {
            float r = std::max(d.radius, kMinExtent);
            return sharedShape(KeyOf(kSphereShape, r), [r] { return std::make_unique<btSphereShape>(r); });
        }
        case ColliderShape::Kind::Capsule: {
            float r = std::max(d.radius, kMinExtent);
            float cyl = std::max(d.height - 2.0f * r, 0.0f);
            if (s.mover) {
                // The pair-finding capsule is a little larger than the moving one, so that a
                // mover resting against something counts as touching it.
                float grow = 2.0f * std::max(0.0f, static_cast<CapsuleMover*>(s.c)->skinWidth);
                r += grow;
            }
            if (d.axis == 0)
                return sharedShape(KeyOf(kCapsuleX, r, cyl), [r, cyl] { return std::make_unique<btCapsuleShapeX>(r, cyl); });
            if (d.axis == 2)
                return sharedShape(KeyOf(kCapsuleZ, r, cyl), [r, cyl] { return std::make_unique<btCapsuleShapeZ>(r, cyl); });
            return sharedShape(KeyOf(kCapsuleY, r, cyl), [r, cyl] { return std::make_unique<btCapsuleShape>(r, cyl); });
        }
        case ColliderShape::Kind::Mesh: return makeMeshShape(s, onBody);
    }
    return nullptr;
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
