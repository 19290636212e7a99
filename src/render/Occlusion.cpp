#include "render/Occlusion.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace bl {

std::vector<GameObject*> SightObjects(Engine& engine) {
    std::vector<GameObject*> out;
    GameObject* bus = engine.Find("PlayerBus");
    if (!bus || !bus->activeInHierarchy()) return out;
    out.push_back(bus);
    const Vec3 at = bus->position();
    GameObject* nearest = nullptr;
    float best = 0;
    for (GameObject* man : engine.FindGameObjectsWithTag("WaitingMan")) {
        const float d = Distance(man->position(), at);
        if (!nearest || d < best) {
            nearest = man;
            best = d;
        }
    }
    if (nearest) out.push_back(nearest);
    for (GameObject* ring : engine.FindGameObjectsWithTag("DropOff")) {
        if (static_cast<int>(out.size()) >= kMaxCutAways) break;
        out.push_back(ring);
    }
    return out;
}

bool CutFor(const SightTarget& t, const Mat4& viewProj, Vec3 camPos, Vec3 camFwd, float tanHalfFovY, int width,
            int height, CutAway& out) {
    const float depth = Dot(t.center - camPos, camFwd);
    if (depth <= t.radius * 0.5f || width <= 0 || height <= 0 || tanHalfFovY <= 0) return false;
    float clip[4];
    viewProj.project(t.center, clip);
    if (clip[3] <= 0) return false;
    const float sx = (clip[0] / clip[3] * 0.5f + 0.5f) * static_cast<float>(width);
    const float sy = (clip[1] / clip[3] * 0.5f + 0.5f) * static_cast<float>(height);
    const float r = t.radius / (depth * tanHalfFovY) * static_cast<float>(height) * 0.5f * kCutPadding;
    // Only targets whose middle is in view: one peeking in at an edge is not what the player follows.
    if (sx < 0 || sy < 0 || sx > static_cast<float>(width) || sy > static_cast<float>(height)) return false;
    out = {sx, sy, r, depth - t.radius};
    return true;
}

}  // namespace bl
