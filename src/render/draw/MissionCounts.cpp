/*
 * Writes "count/required" at the right end of each mission bar that is active and has a place on
 * screen. One pass over a fixed table ties a bar object to the two store keys read for it, and the
 * rows are independent, so one that can't be shown is skipped without touching the others. Nothing
 * is kept between calls.
 */
#include "render/draw/MissionCounts.h"

#include <algorithm>
#include <string>

#include "platform/Engine.h"
#include "platform/ui/UIRect.h"
#include "render/draw/UiRenderer.h"

namespace bl {

namespace {

// Each row's bar and the store keys of its mission's count and requirement.
struct Row {
    const char* bar;
    const char* count;
    const char* required;
};
constexpr Row kRows[] = {{"ProgBarBack1", "MissionCountTrees", "RequiredTrees"},
                         {"ProgBarBack2", "MissionCountCops", "RequiredCops"},
                         {"ProgBarBack3", "MissionCountWash", "RequiredWash"},
                         {"ProgBarBack4", "MissionCountBanana", "RequiredBanana"}};

}  // namespace

int DrawMissionCounts(UiRenderer& ui, Engine& e, Font& bold, float w, float h, float minText) {
    int drawn = 0;
    for (const Row& row : kRows) {
        const GameObject* bar = e.Find(row.bar);
        Rect r;
        if (!bar || !bar->activeInHierarchy() || !UIRect::ScreenRectOf(bar, w, h, r)) continue;
        const int required = e.prefs().GetInt(row.required);
        // A requirement of zero or less hides the count, and the test also keeps the clamp below
        // valid, whose upper bound must not fall under 0.
        if (required <= 0) continue;
        // With 20 required, a stored 23 shows as "20/20" and a stored -1 as "0/20".
        const int count = std::clamp(e.prefs().GetInt(row.count), 0, required);
        const std::string text = std::to_string(count) + "/" + std::to_string(required);
        // At the bar's right end, inside it, on a plate that reads over the bar's fill.
        const float px = std::max(r.height * 0.62f, minText);
        const float pad = std::max(2.0f, px * 0.18f);
        // Two pads are taken off the right, so the plate, one pad wider than the text, still ends
        // inside the bar.
        const Rect at{r.x, r.y, r.width - pad * 2, r.height};
        const Rect box = UiRenderer::TextBox(text, at, px, TextAlignment::Right, bold, false);
        const Color plate = UiRenderer::PlateColor();
        ui.rounded({box.x - pad, box.y - pad * 0.5f, box.width + 2 * pad, box.height + pad}, plate, pad * 1.5f);
        ui.text(text, at, px, Color::white(), TextAlignment::Right, bold, false, {plate});
        ++drawn;
    }
    return drawn;
}

}  // namespace bl
