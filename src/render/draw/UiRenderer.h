#pragma once
// Draws the user interface over the scene: every active canvas, lower sortingOrder first (equal
// ones in creation order), each object after its parent, its Image then its TextLabel. Layout is
// the platform's (UIRect anchors, pivots, sizes, scale about the pivot, the canvas scaled from
// its reference resolution), computed in one walk per canvas. Images show their colour times
// their sprite and, when they are a button's graphic, the button's tint; fills are cut per pixel
// by the same rule the platform's hit test uses. Labels are laid out in their rectangle with
// their alignment, wrapped at word boundaries, in a size scaled like the rectangle.
//
// Legibility and touch rules applied at draw time (see setRules), leaving the game's labels and
// layout as they are: a button smaller than the smallest control is drawn at that size about its
// centre (the window takes presses there too); a label is drawn at least at the smallest text
// size; a label over something it does not stand out from by 4.5:1 (3:1 from 18 points) gets
// dark text when that does, or else a dark plate behind it, as does every label with the scene
// behind it; a button whose fill suits neither white nor dark text is drawn darker.
//
// The same quads serve the window's own overlays (joystick, settings, pause) through the
// drawing calls below; everything is in screen pixels with the origin at the bottom-left.
#include <memory>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/ui/Image.h"
#include "platform/ui/Rect.h"
#include "platform/ui/TextLabel.h"
#include "render/gl/GpuBuffer.h"
#include "render/gl/ShaderProgram.h"

namespace bl {

class Engine;
class Font;
class GameObject;
class Sprite;
class SpriteImages;
class Texture;

class UiRenderer {
public:
    UiRenderer();
    ~UiRenderer();
    bool init(std::string* error);

    // Starts a batch for a screen of that many pixels.
    void begin(int width, int height, SpriteImages& images);
    // Every active canvas of the engine, laid out in the play area (see setArea). A modal panel
    // (a top-level part of a canvas, not a button, whose own image takes presses over most of the
    // canvas: the upgrade, mission and result panels) is drawn after every other canvas, with what follows it
    // in its canvas, so nothing from below (the health bar) draws over it; its dim covers the
    // whole window, and loose texts below it (hints without a backing of their own) are left out.
    void drawCanvases(Engine& engine, Font& regular, Font& bold);
    // The rectangle (screen pixels) the canvases and the overlays are laid out in and drawn at
    // until the next call; begin() sets it to the whole screen.
    void setArea(const Rect& area);
    // The draw-time rules for what follows: controls drawn at least minTouch pixels on each side,
    // labels at least minText pixels tall, `point` pixels to a point (0 for all: no rules).
    void setRules(float minTouch, float minText, float point);
    float minText() const { return minText_; }
    // Every label drawn since begin(), when recordLabels is on: what the screen shows of it and
    // what is behind it (each colour as drawn, over the scene where see-through; none: the scene).
    struct DrawnLabel {
        std::string text;
        Rect box;  // the laid-out text, window pixels
        float pixelSize = 0;
        Color color;
        std::vector<Color> behind;
    };
    bool recordLabels = false;
    const std::vector<DrawnLabel>& labels() const { return labels_; }
    // Whether the last drawCanvases() found a modal panel open.
    bool modalOpen() const { return modalOpen_; }
    // Whether the game shows a screen-filling part now: a modal panel by the same rule, or a
    // control over most of a canvas (the tap-anywhere start), judged on each canvas at its
    // reference size (so the answer does not depend on the screen it will be laid out in).
    static bool ScreenFillingPartShown(Engine& engine);
    // A rectangle with a texture (white when null), colour and fill.
    void quad(const Rect& r, Color c, const Texture* tex = nullptr, FillMethod fill = FillMethod::None,
              int fillOrigin = 0, bool clockwise = true, float amount = 1);
    // A rectangle with rounded corners of `radius` pixels: nine pieces of a circle's texture, so
    // corners stay round however the rectangle is stretched (fills apply to the whole rectangle).
    void rounded(const Rect& r, Color c, float radius, FillMethod fill = FillMethod::None, int fillOrigin = 0,
                 bool clockwise = true, float amount = 1);
    // Text laid out in a rectangle (wrapped at its width when wrap is on); `behind` names what it
    // is drawn over, for the record of labels.
    void text(const std::string& s, const Rect& r, float pixelSize, Color c, TextAlignment align, Font& font,
              bool wrap = true, const std::vector<Color>& behind = {});
    // Where text() puts a text: its laid-out box (area pixels).
    static Rect TextBox(const std::string& s, const Rect& r, float pixelSize, TextAlignment align, Font& font,
                        bool wrap = true);
    // The plate drawn behind a label that needs one.
    static Color PlateColor() { return {0.05f, 0.07f, 0.12f, 0.8f}; }
    // WCAG 2 contrast of two opaque colours (1 to 21).
    static float Contrast(Color a, Color b);
    // A sprite's texture (for overlays drawing shapes).
    const Texture* texture(const Sprite* sprite);
    // Draws what was batched.
    void end();

    int drawCalls() const { return drawCalls_; }
    int quads() const { return quads_; }

private:
    struct Frame {
        Rect r;
        float sx, sy, tx, ty;
    };
    void visit(const GameObject* o, Frame f, bool root, Font& regular, Font& bold);
    void drawLabel(const TextLabel& tl, const Rect& screen, float px, Font& font);
    static bool isModal(const GameObject* o, const Frame& f, bool controlsToo = false);
    void addRun(const Texture* t);
    // One piece of a rectangle: screen corners, texture corners, and its place within the whole.
    void piece(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, const Rect& whole,
               const uint8_t rgba[4], const float fill[4], const Texture* tex);

    struct Run {
        const Texture* texture;
        size_t first, count;
    };
    ShaderProgram shader_;
    GpuBuffer buffer_{GpuBuffer::Format::Ui};
    std::vector<UiVertex> verts_;
    std::vector<uint32_t> idx_;
    std::vector<Run> runs_;
    std::vector<std::pair<const void*, Color>> tints_;  // button graphics and their tint this frame
    SpriteImages* images_ = nullptr;
    std::unique_ptr<Sprite> circle_;
    int width_ = 0, height_ = 0;
    float screenW_ = 0, screenH_ = 0;  // the area canvases are laid out in
    float ox_ = 0, oy_ = 0;            // where that area starts on the screen
    bool modalOpen_ = false;
    // While drawing: under a modal panel (loose texts are skipped), the modal's own root.
    bool belowModal_ = false;
    const GameObject* modalRoot_ = nullptr;
    int backed_ = 0;  // images on the path from the canvas to the object being drawn
    bool collecting_ = false;  // the first pass, which puts modal panels aside
    std::vector<std::pair<const GameObject*, Frame>> deferred_;
    int drawCalls_ = 0, quads_ = 0;
    float minTouch_ = 0, minText_ = 0, point_ = 0;
    std::vector<const void*> controls_;  // graphics of the buttons that take presses
    struct Drawn {
        Rect r;
        Color c;
        bool covers;  // opaque and whole (not a partial fill)
    };
    std::vector<Drawn> drawn_;  // the canvases' images so far this frame, in drawing order
    std::vector<DrawnLabel> labels_;
};

}  // namespace bl
