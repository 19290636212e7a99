#pragma once
// The rivals' name tags (labels that face the camera) drawn on the screen rather than in the
// world: at a readable size (16 points) whatever the camera's distance, on a dark plate, placed
// where the tag's object projects, kept inside the screen and off the interface's counters and
// controls (a tag that would cover one moves below it, or is left out when it cannot). The tag
// objects keep their own rules (what they say, where they are, how they turn).
#include <vector>

#include "platform/ui/Rect.h"

namespace bl {

class Engine;
class Font;
class UiRenderer;

struct NameTagView {
    int width = 0, height = 0;  // the window, pixels
    Rect area;                  // where tags may go (the play area), window pixels
    float point = 1;            // pixels per point
    std::vector<Rect> avoid;    // the interface's parts to keep clear of, window pixels
};

// Where each tag goes this frame (window pixels, origin bottom-left), in the order drawn.
struct PlacedTag {
    const void* label;
    Rect box;
};

std::vector<PlacedTag> DrawNameTags(UiRenderer& ui, Engine& engine, Font& bold, const NameTagView& view);

}  // namespace bl
