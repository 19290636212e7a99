#pragma once
// Draws the user interface over the scene: every active canvas, lower sortingOrder first (equal
// ones in creation order), each object after its parent, its Image then its TextLabel. Layout is
// the platform's (UIRect anchors, pivots, sizes, scale about the pivot, the canvas scaled from
// its reference resolution), computed in one walk per canvas. Images show their colour times
// their sprite and, when they are a button's graphic, the button's tint; fills are cut per pixel
// by the same rule the platform's hit test uses. Labels are laid out in their rectangle with
// their alignment, wrapped at word boundaries, in a size scaled like the rectangle.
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
    // Whether the last drawCanvases() found a modal panel open.
    bool modalOpen() const { return modalOpen_; }
    // A rectangle with a texture (white when null), colour and fill.
    void quad(const Rect& r, Color c, const Texture* tex = nullptr, FillMethod fill = FillMethod::None,
              int fillOrigin = 0, bool clockwise = true, float amount = 1);
    // A rectangle with rounded corners of `radius` pixels: nine pieces of a circle's texture, so
    // corners stay round however the rectangle is stretched (fills apply to the whole rectangle).
    void rounded(const Rect& r, Color c, float radius, FillMethod fill = FillMethod::None, int fillOrigin = 0,
                 bool clockwise = true, float amount = 1);
    // Text laid out in a rectangle (wrapped at its width when wrap is on).
    void text(const std::string& s, const Rect& r, float pixelSize, Color c, TextAlignment align, Font& font,
              bool wrap = true);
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
    bool isModal(const GameObject* o, const Frame& f) const;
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
};

}  // namespace bl
