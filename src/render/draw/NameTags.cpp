/*
 * Projects each camera-facing world label to window pixels and draws it there as flat text on a
 * plate. A tag is first clamped into the allowed area, then pushed down past the avoided parts and
 * the tags already placed in this call. Tags found earlier therefore keep their place and later
 * ones give way. The returned boxes are exactly those drawn.
 */
#include "render/draw/NameTags.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/render/Camera.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UIRect.h"
#include "render/draw/SceneRenderer.h"
#include "render/draw/UiRenderer.h"

namespace bl {

namespace {

constexpr float kTagPoints = 16;

// Strict comparisons: boxes that merely share an edge do not overlap.
bool overlaps(const Rect& a, const Rect& b) {
    return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

}  // namespace

std::vector<PlacedTag> DrawNameTags(UiRenderer& ui, Engine& engine, Font& bold, const NameTagView& v) {
    std::vector<PlacedTag> placed;
    const Camera* cam = Camera::Main(engine);
    if (!cam || v.width <= 0 || v.height <= 0) return placed;
    const Mat4 vp = SceneRenderer::ViewProjection(*cam, static_cast<float>(v.width) / static_cast<float>(v.height));
    const float px = kTagPoints * v.point, pad = std::max(2.0f, px * 0.2f);
    for (TextLabel* t : engine.FindObjectsOfType<TextLabel>()) {
        if (!t->faceCamera || !t->isActiveAndEnabled() || t->text.empty() || UIRect::CanvasOf(t->gameObject())) continue;
        float clip[4];
        vp.project(t->gameObject()->position(), clip);
        // The test also keeps the divisions below away from zero.
        if (clip[3] <= 0.01f) continue;  // behind the camera
        const float sx = (clip[0] / clip[3] * 0.5f + 0.5f) * static_cast<float>(v.width);
        const float sy = (clip[1] / clip[3] * 0.5f + 0.5f) * static_cast<float>(v.height);
        // Far outside the view: not shown (a tag at the edge stays inside it).
        if (sx < -v.area.width * 0.25f || sx > static_cast<float>(v.width) + v.area.width * 0.25f || sy < 0 ||
            sy > static_cast<float>(v.height) * 1.1f)
            continue;
        const Rect text = UiRenderer::TextBox(t->text, {0, 0, 0, 0}, px, TextAlignment::Center, bold, false);
        const float w = text.width + 2 * pad, h = text.height + pad;
        Rect box{sx - w * 0.5f, sy - h * 0.5f, w, h};
        auto clamp = [&] {
            // The inner max covers a tag wider than the area: std::clamp needs its upper bound not
            // below its lower one, and such a tag is pinned to the left edge.
            box.x = std::clamp(box.x, v.area.x, std::max(v.area.x, v.area.xMax() - w));
            box.y = std::clamp(box.y, v.area.y, std::max(v.area.y, v.area.yMax() - h));
        };
        clamp();
        // Off the interface and the tags before it: below whatever it would cover (the counters
        // sit at the top).
        bool clear = false;
        auto moveOff = [&](const Rect& a) {
            if (!overlaps(box, a)) return;
            // With y growing upwards, this puts the tag's top half a pad under the obstacle.
            box.y = a.y - h - pad * 0.5f;
            clamp();
            clear = false;
        };
        // A move can land the tag on something already checked, so the lists are gone through
        // again until a round moves nothing. Twelve rounds bound the search when the clamp keeps
        // pushing the tag back onto an obstacle.
        for (int k = 0; k < 12 && !clear; ++k) {
            clear = true;
            for (const Rect& a : v.avoid) moveOff(a);
            for (const PlacedTag& p : placed) moveOff(p.box);
        }
        if (!clear) continue;
        const Color plate = UiRenderer::PlateColor();
        ui.rounded(box, plate, pad * 1.5f);
        const Color c{t->color.r, t->color.g, t->color.b, 1};
        ui.text(t->text, box, px, c, TextAlignment::Center, bold, false, {plate});
        placed.push_back({t, box});
    }
    return placed;
}

}  // namespace bl
