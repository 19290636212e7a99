#pragma once
// Small helpers the autopilot's parts share: distances in the ground plane, path lengths, the
// colour a ring takes, the standing trees of the town.
#include <cmath>
#include <vector>

#include "bus/CollectRiders.h"
#include "people/DropOffRing.h"
#include "platform/Engine.h"
#include "platform/nav/Navigation.h"
#include "platform/render/Material.h"

namespace bl::pilot {

inline float FlatDistance(Vec3 a, Vec3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

inline float PathLength(Vec3 from, const NavPath& p) {
    float len = 0;
    Vec3 at = from;
    for (const Vec3& c : p.corners) {
        len += FlatDistance(at, c);
        at = c;
    }
    return len;
}

// The colour a ring takes off the bus: its first flag in the order blue, orange, purple.
inline bool RingColour(const DropOffRing& ring, const CollectRiders& riders, Color& out) {
    const std::shared_ptr<Material>* m = ring.isBlue     ? &riders.BlueManMat
                                         : ring.isOrange ? &riders.OrangeManMat
                                         : ring.isPurple ? &riders.PupleManMat
                                                         : nullptr;
    if (!m || !*m) return false;
    out = (*m)->color;
    return true;
}

// The distance in the ground plane from p to the segment from a to b.
inline float FlatDistanceToSegment(Vec3 p, Vec3 a, Vec3 b) {
    const float abx = b.x - a.x, abz = b.z - a.z;
    const float len2 = abx * abx + abz * abz;
    float t = len2 > 0 ? ((p.x - a.x) * abx + (p.z - a.z) * abz) / len2 : 0.0f;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const Vec3 q{a.x + abx * t, 0, a.z + abz * t};
    return FlatDistance(p, q);
}

// How close the end of a path must come to a passenger for the bus to touch it.
constexpr float kTouchReach = 2.0f;

// Trees of the town: the children of the object named "Trees" that are still standing.
inline std::vector<GameObject*> StandingTrees(Engine& e) {
    std::vector<GameObject*> out;
    if (GameObject* g = e.Find("Trees"))
        for (auto& t : g->children())
            if (t->activeInHierarchy()) out.push_back(t.get());
    return out;
}

// How close the bus's origin comes to a tree it drives into (half the bus and the trunk).
constexpr float kRamReach = 4.0f;
// Seconds it keeps pushing into a tree it reached, so the contact surely happens.
constexpr float kRamPush = 0.5f;

}  // namespace bl::pilot
