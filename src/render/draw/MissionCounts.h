#pragma once
// The mission panel's rows show their count beside the bar ("4/20"): drawn by the window over
// each shown row's bar, from the store's count and requirement of that row's mission, on a dark
// plate at the smallest label size or more. The game's rows, texts and bars stay as they are.
namespace bl {

class Engine;
class Font;
class UiRenderer;

// Draws the counts of the rows shown now, in the interface's area (the canvases' layout). `w`,
// `h`: that area's size in pixels; `minText`: the smallest label, pixels. Returns how many rows
// it drew.
int DrawMissionCounts(UiRenderer& ui, Engine& engine, Font& bold, float w, float h, float minText);

}  // namespace bl
