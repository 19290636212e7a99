// Ray casts and overlap tests against the colliders of the running scene.
#include "platform/physics/PhysicsWorldImpl.h"

#include <algorithm>

#include "platform/GameObject.h"
#include "platform/physics/Collider.h"

namespace bl {

// Answers ray and sphere queries by running Bullet's own tests with callbacks that filter by layer
// and turn the objects met back into collider slots. Both queries flush first, so that pending
// bindings and body builds are applied without waiting for a step. needsCollision rejects an
// object before the exact test, and addSingleResult records what passes: the ray keeps the nearest
// hit, while the overlap gathers touching contacts that are then reduced to one entry per
// collider.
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
        // For a compound, Bullet passes the child's index as the triangle index. It is stored with
        // each accepted hit, so it stays paired with m_collisionObject.
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
};
}  // namespace

bool RayFilter::needsCollision(btBroadphaseProxy* proxy) const {
    PhysicsWorld::Impl::Info i = w->info(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    // The & 31 keeps the shift within the mask's 32 bits: layer 5 tests bit 5, and layer 35 would
    // test bit 3.
    return !i.noCollide && !i.trigger && i.obj && ((mask >> (i.layer & 31)) & 1u);
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, int layerMask, RaycastHit* hit) {
    Impl& w = *impl_;
    w.flush();
    Vec3 d = direction.normalized();
    // Written as a negation so that a NaN distance is refused too.
    if (d.sqrMagnitude() == 0 || !(maxDistance > 0)) return false;
    // Keeps the ray's end finite when the caller passes an infinite distance.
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
        // The fraction is of the capped length: 0.25 of a 40 unit ray gives 10.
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
        // Bullet may pass the probe on either side, so its user index tells which one is the
        // collider.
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
    // A zero or negative radius still tests a tiny sphere.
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
    // One collider can give several contacts. Sorting by id puts its repeats side by side, as
    // unique needs, and makes the result's order independent of Bullet's.
    std::sort(cb.found.begin(), cb.found.end(), [](const ColliderSlot* a, const ColliderSlot* b) { return a->id < b->id; });
    cb.found.erase(std::unique(cb.found.begin(), cb.found.end()), cb.found.end());
    std::vector<Collider*> out;
    for (ColliderSlot* s : cb.found)
        if (!s->dead) out.push_back(s->c);
    return out;
}

}  // namespace bl
