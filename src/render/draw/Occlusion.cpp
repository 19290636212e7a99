/*
 * Works out which objects must stay visible and turns a target into a screen disc with a depth
 * limit. SightObjects() collects the bus and what its arrows point at, and UncutObjects() adds the
 * tagged objects to that list. CutFor() makes one disc from a target's sphere, and BoxMayBeCut()
 * compares a world box with a set of such discs. All of them work from their arguments and the
 * scene, with no state kept between calls.
 */
#include "render/draw/Occlusion.h"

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
    // A type without the field, or whose field has no writer, gives no target.
    const FieldDesc* f = c.type().findField("GuideMarker");
    if (!f || !f->write) return nullptr;
    const GameObject* target = nullptr;
    // The writer hands an object reference to this callback, which keeps the pointer; the Json it
    // returns is empty because the written value itself is not used.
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
    // Walks the bus's hierarchy with a stack of its own, and takes no further object once the list
    // has reached the limit.
    while (!stack.empty() && static_cast<int>(out.size()) < kMaxCutAways) {
        const GameObject* n = stack.back();
        stack.pop_back();
        if (!n->activeInHierarchy()) continue;
        for (auto& c : n->components()) {
            if (c->type().name != "GuideDirection" || !c->enabled()) continue;
            const SpriteRenderer* arrow = n->GetComponent<SpriteRenderer>();
            if (!arrow || !arrow->enabled()) continue;
            GameObject* t = ArrowTarget(*c);
            // Two arrows that lead to the same object give one entry, so it takes up one cut.
            if (t && t->activeInHierarchy() && std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
        }
        for (auto& ch : n->children()) stack.push_back(ch.get());
    }
    return out;
}

std::vector<GameObject*> UncutObjects(Engine& engine) {
    std::vector<GameObject*> out = SightObjects(engine);
    std::vector<GameObject*> tagged;
    for (const char* tag : {"AiBus", "WaitingMan", "copMan", "DropOff"}) {
        engine.FindGameObjectsWithTag(tag, tagged);
        for (GameObject* o : tagged)
            if (o->activeInHierarchy() && std::find(out.begin(), out.end(), o) == out.end()) out.push_back(o);
    }
    return out;
}

bool CutFor(const SightTarget& t, const Mat4& viewProj, Vec3 camPos, Vec3 camFwd, float tanHalfFovY, int width,
            int height, CutAway& out) {
    // Depth runs along the camera's forward axis, not in a straight line to the target;
    // BoxMayBeCut() measures its corners the same way, so the two can be compared.
    const float depth = Dot(t.center - camPos, camFwd);
    if (depth <= t.radius * 0.5f || width <= 0 || height <= 0 || tanHalfFovY <= 0) return false;
    float clip[4];
    viewProj.project(t.center, clip);
    if (clip[3] <= 0) return false;
    const float sx = (clip[0] / clip[3] * 0.5f + 0.5f) * static_cast<float>(width);
    const float sy = (clip[1] / clip[3] * 0.5f + 0.5f) * static_cast<float>(height);
    // The sphere's radius in pixels, then widened: radius 2 at depth 20 with a tangent of 0.5 and
    // a height of 1000 gives 100, and 130 after the padding.
    const float r = t.radius / (depth * tanHalfFovY) * static_cast<float>(height) * 0.5f * kCutPadding;
    // Only targets whose middle is in view: one peeking in at an edge is not what the player follows.
    if (sx < 0 || sy < 0 || sx > static_cast<float>(width) || sy > static_cast<float>(height)) return false;
    // The limit is the sphere's near side: depth 20 and radius 2 give 18.
    out = {sx, sy, r, depth - t.radius};
    return true;
}

bool BoxMayBeCut(const std::vector<CutAway>& cuts, const CutView& view, Vec3 mn, Vec3 mx) {
    // A box whose minimum exceeds its maximum is empty, as bounds are before anything has been
    // added to them.
    if (cuts.empty() || mn.x > mx.x || mx.y < view.floorY) return false;
    float nearest = 1e30f;
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    bool behind = false;
    for (int i = 0; i < 8; ++i) {
        // The three bits of i choose the corner: i = 5 takes the maximum x, minimum y and maximum
        // z.
        const Vec3 c{(i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z};
        nearest = std::min(nearest, Dot(c - view.camPos, view.camFwd));
        float clip[4];
        view.viewProj.project(c, clip);
        // Such a corner has no usable place on screen, but it has already counted towards the
        // nearest depth.
        if (clip[3] <= 1e-4f) {
            behind = true;
            continue;
        }
        const float sx = (clip[0] / clip[3] * 0.5f + 0.5f) * static_cast<float>(view.width);
        const float sy = (clip[1] / clip[3] * 0.5f + 0.5f) * static_cast<float>(view.height);
        x0 = std::min(x0, sx), x1 = std::max(x1, sx);
        y0 = std::min(y0, sy), y1 = std::max(y1, sy);
    }
    for (const CutAway& c : cuts) {
        if (nearest >= c.depth) continue;  // wholly behind this cut's depth
        if (behind) return true;           // its outline on screen is unknown
        // The disc is tested as its bounding square, so a box near the square's corner may be
        // reported although it misses the disc; that costs a needless pixel test, never a missed
        // cut.
        if (x1 >= c.x - c.radius && x0 <= c.x + c.radius && y1 >= c.y - c.radius && y0 <= c.y + c.radius) return true;
    }
    return false;
}

}  // namespace bl
