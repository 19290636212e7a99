#include "render/Occlusion.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/FieldCodec.h"
#include "platform/GameObject.h"
#include "platform/TypeInfo.h"
#include "platform/render/SpriteRenderer.h"

namespace bl {

namespace {

// What a shown guide arrow points at: its type's "GuideMarker" field, read through the type's own
// description (the window knows the arrows only as scene data, not as behaviours).
GameObject* ArrowTarget(const Component& c) {
    const FieldDesc* f = c.type().findField("GuideMarker");
    if (!f || !f->write) return nullptr;
    const GameObject* target = nullptr;
    DumpCtx ctx{[&](const GameObject* o) {
        target = o;
        return Json();
    }};
    f->write(c, ctx);
    return const_cast<GameObject*>(target);
}

}  // namespace

std::vector<GameObject*> SightObjects(Engine& engine) {
    std::vector<GameObject*> out;
    GameObject* bus = engine.Find("PlayerBus");
    if (!bus || !bus->activeInHierarchy()) return out;
    out.push_back(bus);
    // The guide arrows on the bus that show: each one's target.
    std::vector<const GameObject*> stack{bus};
    while (!stack.empty() && static_cast<int>(out.size()) < kMaxCutAways) {
        const GameObject* n = stack.back();
        stack.pop_back();
        if (!n->activeInHierarchy()) continue;
        for (auto& c : n->components()) {
            if (c->type().name != "GuideDirection" || !c->enabled()) continue;
            const SpriteRenderer* arrow = n->GetComponent<SpriteRenderer>();
            if (!arrow || !arrow->enabled()) continue;
            GameObject* t = ArrowTarget(*c);
            if (t && t->activeInHierarchy() && std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
        }
        for (auto& ch : n->children()) stack.push_back(ch.get());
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
