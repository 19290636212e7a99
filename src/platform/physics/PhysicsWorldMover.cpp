// The capsule mover's moves: out of anything that moved into it, then up, along (sliding)
// and down again with convex sweeps that stop a skin width short of surfaces.
#include "platform/physics/PhysicsWorldImpl.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/physics/CapsuleMover.h"

namespace bl {

namespace {

bool isAncestorOrSelf(const GameObject* ancestor, const GameObject* o) {
    for (const GameObject* p = o; p; p = p->parent())
        if (p == ancestor) return true;
    return false;
}

}  // namespace

struct PhysicsWorld::Impl::SweepFilter : btCollisionWorld::ClosestConvexResultCallback {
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

struct PhysicsWorld::Impl::RecoverCallback : btCollisionWorld::ContactResultCallback {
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

bool PhysicsWorld::Impl::blocksMover(const btCollisionObject* o, const ColliderSlot& self) const {
    if (o == self.co.get()) return false;
    Info i = info(o);
    if (i.noCollide || i.trigger || !i.obj) return false;
    if (isAncestorOrSelf(self.obj, i.obj)) return false;
    if (!layers.Collide(self.layer, i.layer) || layers.MoverPassesThrough(i.layer)) return false;
    if (((i.exclude >> (self.layer & 31)) & 1u) || ((self.exclude >> (i.layer & 31)) & 1u)) return false;
    return true;
}

PhysicsWorld::Impl::Hit PhysicsWorld::Impl::sweep(const btConvexShape& shape, const ColliderSlot& self, Vec3 from, Vec3 to) const {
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

int PhysicsWorld::Impl::moveCapsule(CapsuleMover& m, Vec3 disp) {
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

}  // namespace bl
