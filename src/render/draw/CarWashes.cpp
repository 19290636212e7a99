/*
 * Scans the live scene for usable washes and answers point queries about them. CarWashes copies
 * world positions and sizes into a list, which Inside and Nearest then read without going back to
 * the scene. The list is a snapshot, so a wash that moves later needs a new scan.
 */
#include "render/draw/CarWashes.h"

#include <cmath>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/physics/BoxCollider.h"

namespace bl {

std::vector<CarWashPlace> CarWashes(Engine& engine) {
    std::vector<CarWashPlace> out;
    for (GameObject* o : engine.allObjects()) {
        if (!o->activeInHierarchy()) continue;
        bool wash = false;
        for (auto& c : o->components()) wash = wash || (c->type().name == "CopWash" && c->enabled());
        if (!wash) continue;
        const BoxCollider* way = nullptr;
        for (BoxCollider* b : o->GetComponents<BoxCollider>())
            if (b->isTrigger && b->enabled()) way = b;
        if (!way) continue;
        const Vec3 s = o->lossyScale();
        CarWashPlace p;
        p.wash = o;
        p.rotation = o->rotation();
        p.center = o->TransformPoint(way->center);
        p.halfSize = {std::fabs(way->size.x * s.x) * 0.5f, std::fabs(way->size.y * s.y) * 0.5f,
                      std::fabs(way->size.z * s.z) * 0.5f};
        // The side walls: the solid boxes among its children. Without any, the roof starts a
        // little above the way through.
        float top = -1e30f;
        for (auto& ch : o->children())
            for (BoxCollider* b : ch->GetComponents<BoxCollider>())
                if (!b->isTrigger) top = std::max(top, ch->TransformPoint(b->center + Vec3{0, b->size.y * 0.5f, 0}).y);
        // A top still near -1e30 means no wall was found. Wall tops at 4 give 4.05; without walls,
        // a centre at 1.5 with half height 1.5 gives 3.6.
        p.roofY = top > -1e29f ? top + 0.05f : p.center.y + p.halfSize.y + 0.6f;
        out.push_back(p);
    }
    return out;
}

bool Inside(const CarWashPlace& w, Vec3 point) {
    // In the wash's own axes the volume is axis-aligned. Scale stays in, since halfSize already
    // contains it.
    const Vec3 d = Inverse(w.rotation) * (point - w.center);
    return std::fabs(d.x) <= w.halfSize.x && std::fabs(d.y) <= w.halfSize.y + 2 && std::fabs(d.z) <= w.halfSize.z;
}

const CarWashPlace* Nearest(const std::vector<CarWashPlace>& washes, Vec3 point) {
    const CarWashPlace* best = nullptr;
    float bestD = 1e30f;
    for (const CarWashPlace& w : washes) {
        const float dx = w.center.x - point.x, dz = w.center.z - point.z, d = dx * dx + dz * dz;
        if (d < bestD) bestD = d, best = &w;
    }
    // Points into the caller's vector, so it lasts only while that vector is unchanged.
    return best;
}

}  // namespace bl
