/*
 * Collects canvases and overlay shapes as textured quads in painting order, then draws them in
 * runs that share a texture. begin() must come first, as it empties the lists and sets the window
 * size and image source; the drawing calls append to them, and end() uploads and draws the result.
 * drawCanvases() walks the object trees in two passes, the second for modal panels and what
 * follows them, handing scale and offset down in a Frame. Images drawn on the way are noted in
 * drawn_, which drawLabel() reads to find out what a text stands on.
 */
#include "render/draw/UiRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIRect.h"
#include "render/draw/Font.h"
#include "render/draw/SpriteImages.h"
#include "platform/render/Sprite.h"
#include "render/gl/GlApi.h"

namespace bl {

namespace {

// Positions arrive in window pixels: on a window 800 wide, x = 600 becomes 600 / 800 * 2 - 1 =
// 0.5. aLocal is the place within the whole rectangle, apart from aUv, so that a box built of nine
// pieces is still filled as one.
const char* kUiVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec4 aFill;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
out vec4 vFill;
void main() {
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
    vUv = aUv;
    vColor = aColor;
    vLocal = aLocal;
    vFill = aFill;
}
)";

// The fill rule of the interface's images (kept the same as the platform's hit test).
const char* kUiFs = R"(
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec4 vFill;
uniform sampler2D uTex;
out vec4 fragColor;
const float TAU = 6.28318530718;
bool covers(vec2 uv, vec4 f) {
    int method = int(f.x + 0.5);
    if (method == 0) return true;
    float amount = f.w;
    if (!(amount > 0.0)) return false;
    if (amount >= 1.0) return true;
    int origin = int(f.y + 0.5);
    if (method == 1) return (origin == 1 ? 1.0 - uv.x : uv.x) <= amount;
    if (method == 2) return (origin == 1 ? 1.0 - uv.y : uv.y) <= amount;
    vec2 d = uv - 0.5;
    if (d.x == 0.0 && d.y == 0.0) return true;
    int o = origin - 4 * int(floor(float(origin) / 4.0));
    vec2 s = o == 0 ? vec2(0.0, -1.0) : (o == 1 ? vec2(1.0, 0.0) : (o == 2 ? vec2(0.0, 1.0) : vec2(-1.0, 0.0)));
    float ccw = atan(s.x * d.y - s.y * d.x, s.x * d.x + s.y * d.y);
    if (ccw < 0.0) ccw += TAU;
    float swept = f.z > 0.5 ? (ccw == 0.0 ? 0.0 : TAU - ccw) : ccw;
    return swept / TAU <= amount;
}
void main() {
    if (!covers(vLocal, vFill)) discard;
    vec4 c = texture(uTex, vUv) * vColor;
    if (c.a < 0.004) discard;
    fragColor = c;
}
)";

// Clamping comes first so that a colour above 1 cannot wrap in the cast. The value is rounded, not
// cut: 0.5 gives 127.5 and so 128.
uint8_t unorm(float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); }

Color mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Turns an sRGB channel into linear light, as the WCAG formula needs: 0.5 becomes about 0.21.
float channel(float v) {
    v = Clamp01(v);
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

// The weights add up to 1, so white gives 1 and black 0. Alpha plays no part; see-through colours
// have to go through over() first.
float luminance(Color c) { return 0.2126f * channel(c.r) + 0.7152f * channel(c.g) + 0.0722f * channel(c.b); }

// A see-through colour over an opaque one.
Color over(Color top, Color below) {
    const float a = Clamp01(top.a);
    return {top.r * a + below.r * (1 - a), top.g * a + below.g * (1 - a), top.b * a + below.b * (1 - a), 1};
}

// Used both when visit() darkens a button's fill and when drawLabel() picks a text colour, so the
// two judge by the same dark text.
constexpr Color kDarkText{0.06f, 0.07f, 0.1f, 1};
constexpr float kOpaque = 0.8f;  // images at least this opaque hide the scene behind them

// The worst a see-through background can be: over black and over white.
float worstContrast(Color text, Color bg) {
    // The text's own alpha is dropped, so a label that is fading is judged as if it were solid.
    const Color t{text.r, text.g, text.b, 1};
    if (bg.a >= 0.999f) return UiRenderer::Contrast(t, bg);
    return std::min(UiRenderer::Contrast(t, over(bg, {0, 0, 0, 1})), UiRenderer::Contrast(t, over(bg, {1, 1, 1, 1})));
}

// The text must stand out from every colour in the list. An empty list would pass; drawLabel()
// asks only once an opaque image or the plate is in it.
bool passes(Color text, const std::vector<Color>& behind, float need) {
    for (const Color& b : behind)
        if (worstContrast(text, b) < need) return false;
    return true;
}

}  // namespace

// rounded() cuts its corners from this one circle, so a corner has a quarter of it, 64 by 64
// pixels, to draw from.
UiRenderer::UiRenderer() : circle_(std::make_unique<Sprite>()) {
    circle_->shape = "circle";
    circle_->width = circle_->height = 128;
}

// Defined here because the header only declares Sprite, and unique_ptr needs the whole type to
// delete it.
UiRenderer::~UiRenderer() = default;

bool UiRenderer::init(std::string* error) { return shader_.build("ui", kUiVs, kUiFs, error); }

// The images are kept by pointer and must outlive the batch. The values from setRules() and
// recordLabels carry over from batch to batch, but the area goes back to the whole window, so
// setArea() has to follow begin().
void UiRenderer::begin(int width, int height, SpriteImages& images) {
    width_ = width;
    height_ = height;
    screenW_ = static_cast<float>(width);
    screenH_ = static_cast<float>(height);
    ox_ = oy_ = 0;
    images_ = &images;
    verts_.clear();
    idx_.clear();
    runs_.clear();
    drawCalls_ = 0;
    quads_ = 0;
    labels_.clear();
}

float UiRenderer::Contrast(Color a, Color b) {
    const float la = luminance(a), lb = luminance(b);
    // The 0.05 keeps the divisor above zero: white on black gives 1.05 / 0.05 = 21, and equal
    // colours give 1. The order of the arguments does not matter.
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// With point at 0 drawLabel() takes its plain path, so minText has no effect then; minTouch works
// on its own.
void UiRenderer::setRules(float minTouch, float minText, float point) {
    minTouch_ = std::max(minTouch, 0.0f);
    minText_ = std::max(minText, 0.0f);
    point_ = std::max(point, 0.0f);
}

// Quads already batched stay where they are. The viewport and the shader keep using the full
// window, and nothing is clipped to the area.
void UiRenderer::setArea(const Rect& area) {
    ox_ = area.x;
    oy_ = area.y;
    screenW_ = area.width;
    screenH_ = area.height;
}

// Call it right after pushing a quad's six indices, which it finds by counting back from the end.
// Only the latest run may grow, as painting order must hold: textures A, A, B, A make three runs.
void UiRenderer::addRun(const Texture* t) {
    size_t first = idx_.size() - 6;
    if (!runs_.empty() && runs_.back().texture == t && runs_.back().first + runs_.back().count == first)
        runs_.back().count += 6;
    else
        runs_.push_back({t, first, 6});
}

void UiRenderer::quad(const Rect& r, Color c, const Texture* tex, FillMethod fill, int origin, bool cw, float amount) {
    if (r.width <= 0 || r.height <= 0 || c.a <= 0) return;
    // Written as a negation so that a NaN amount is dropped too, as in the shader.
    if (fill != FillMethod::None && !(amount > 0)) return;
    if (!tex) tex = &images_->white();
    uint8_t cr = unorm(c.r), cg = unorm(c.g), cb = unorm(c.b), ca = unorm(c.a);
    float f[4] = {static_cast<float>(static_cast<int>(fill)), static_cast<float>(origin), cw ? 1.0f : 0.0f, amount};
    uint32_t base = static_cast<uint32_t>(verts_.size());
    const float x0 = r.x + ox_, y0 = r.y + oy_, x1 = x0 + r.width, y1 = y0 + r.height;
    const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    // Texture rows run from the top, so v is 1 at the bottom edge, while the local coordinate used
    // for fills runs upwards.
    const float us[4] = {0, 1, 1, 0}, vs[4] = {1, 1, 0, 0}, lu[4] = {0, 1, 1, 0}, lv[4] = {0, 0, 1, 1};
    for (int k = 0; k < 4; ++k)
        verts_.push_back({xs[k], ys[k], us[k], vs[k], cr, cg, cb, ca, lu[k], lv[k], {f[0], f[1], f[2], f[3]}});
    // Two triangles share the diagonal: with base 8 the indices are 8, 9, 10 and 8, 10, 11.
    for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) idx_.push_back(base + k);
    addRun(tex);
    ++quads_;
}

void UiRenderer::piece(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                       const Rect& whole, const uint8_t c[4], const float f[4], const Texture* tex) {
    // Strips without size are normal here: when the radius is half the width, the middle column
    // vanishes.
    if (x1 <= x0 || y1 <= y0) return;
    uint32_t base = static_cast<uint32_t>(verts_.size());
    const float xs[4] = {x0 + ox_, x1 + ox_, x1 + ox_, x0 + ox_}, ys[4] = {y0 + oy_, y0 + oy_, y1 + oy_, y1 + oy_};
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    // The area's offset is taken off again to get the place in the whole: x = 150 in a box from
    // 100 to 300 gives 0.25. The division relies on rounded() having refused empty boxes.
    for (int k = 0; k < 4; ++k)
        verts_.push_back({xs[k], ys[k], us[k], vs[k], c[0], c[1], c[2], c[3], (xs[k] - ox_ - whole.x) / whole.width,
                          (ys[k] - oy_ - whole.y) / whole.height, {f[0], f[1], f[2], f[3]}});
    for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) idx_.push_back(base + k);
    addRun(tex);
    ++quads_;
}

void UiRenderer::rounded(const Rect& r, Color c, float radius, FillMethod fill, int origin, bool cw, float amount) {
    if (r.width <= 0 || r.height <= 0 || c.a <= 0) return;
    if (fill != FillMethod::None && !(amount > 0)) return;
    const Texture* tex = &images_->get(circle_.get());
    // Opposite corners may meet but not overlap: a radius of 30 on a box of 100 by 40 becomes 20.
    radius = std::min({radius, r.width * 0.5f, r.height * 0.5f});
    const uint8_t rgba[4] = {unorm(c.r), unorm(c.g), unorm(c.b), unorm(c.a)};
    const float f[4] = {static_cast<float>(static_cast<int>(fill)), static_cast<float>(origin), cw ? 1.0f : 0.0f, amount};
    // Columns and rows: corner, stretch, corner. The texture's rows run from the top.
    const float xs[4] = {r.x, r.x + radius, r.xMax() - radius, r.xMax()};
    const float ys[4] = {r.y, r.y + radius, r.yMax() - radius, r.yMax()};
    // The middle pieces have the same texture coordinate at both ends, so they stretch the
    // circle's solid centre while the corners take a quarter each.
    const float us[4] = {0, 0.5f, 0.5f, 1}, vs[4] = {1, 0.5f, 0.5f, 0};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            piece(xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j], us[i + 1], vs[j + 1], r, rgba, f, tex);
}

Rect UiRenderer::TextBox(const std::string& s, const Rect& r, float px, TextAlignment align, Font& font, bool wrap) {
    // The box of zero width tells drawLabel() that there is nothing to draw.
    if (s.empty() || px < 1 || !font.loaded()) return {r.center().x, r.center().y, 0, 0};
    const Font::Block blk = font.layout(s, px, wrap ? r.width : 0);
    // The alignment's number holds both axes, three columns to a row from the top: 5 means column
    // 2, row 1, so right and middle.
    const int al = static_cast<int>(align), col = al % 3, row = al / 3;
    // A middle block of 40 in a rectangle from 0 to 100 has its top at (100 + 40) / 2 = 70 and so
    // spans 30 to 70.
    const float top = row == 0 ? r.yMax() : (row == 1 ? r.y + (r.height + blk.height) * 0.5f : r.y + blk.height);
    const float x = col == 0 ? r.x : (col == 1 ? r.x + (r.width - blk.width) * 0.5f : r.xMax() - blk.width);
    return {x, top - blk.height, blk.width, blk.height};
}

void UiRenderer::text(const std::string& s, const Rect& r, float px, Color c, TextAlignment align, Font& font,
                      bool wrap, const std::vector<Color>& behind) {
    if (s.empty() || px < 1 || c.a <= 0 || !font.loaded()) return;
    Font::Block blk = font.layout(s, px, wrap ? r.width : 0);
    if (blk.quads.empty() || !blk.texture) return;
    int al = static_cast<int>(align);
    int col = al % 3, row = al / 3;
    // Must stay the same sum as in TextBox(), since drawLabel() places the plate by that box and
    // the glyphs land here.
    float top = row == 0 ? r.yMax() : (row == 1 ? r.y + (r.height + blk.height) * 0.5f : r.y + blk.height);
    if (recordLabels) {
        const float bx = col == 0 ? r.x : (col == 1 ? r.x + (r.width - blk.width) * 0.5f : r.xMax() - blk.width);
        labels_.push_back({s, {bx + ox_, top - blk.height + oy_, blk.width, blk.height}, px, c, behind});
    }
    // Only the block's top and each line's start are rounded, so the glyphs of a line move
    // together and keep their spacing.
    top = std::round(top + oy_);
    uint8_t cr = unorm(c.r), cg = unorm(c.g), cb = unorm(c.b), ca = unorm(c.a);
    for (const Font::Line& line : blk.lines) {
        // Each line is aligned by its own width, not the block's: a centred line of 120 in a
        // rectangle of 200 starts 40 from its left.
        float x = col == 0 ? r.x : (col == 1 ? r.x + (r.width - line.width) * 0.5f : r.xMax() - line.width);
        x = std::round(x + ox_);
        for (size_t i = line.first; i < line.first + line.count; ++i) {
            const Font::Quad& q = blk.quads[i];
            uint32_t base = static_cast<uint32_t>(verts_.size());
            const float xs[4] = {x + q.x0, x + q.x1, x + q.x1, x + q.x0};
            const float ys[4] = {top + q.y0, top + q.y0, top + q.y1, top + q.y1};
            const float us[4] = {q.u0, q.u1, q.u1, q.u0}, vs[4] = {q.v0, q.v0, q.v1, q.v1};
            // Fill method 0 makes the shader keep the whole glyph, so the local coordinates can
            // stay 0.
            for (int k = 0; k < 4; ++k) verts_.push_back({xs[k], ys[k], us[k], vs[k], cr, cg, cb, ca, 0, 0, {0, 0, 0, 1}});
            for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) idx_.push_back(base + k);
            addRun(blk.texture);
            ++quads_;
        }
    }
}

// The frame is taken by value, so what one child does to it cannot reach its siblings. A layout
// point p lands on the screen at s * p + t.
void UiRenderer::visit(const GameObject* o, Frame f, bool root, Font& regular, Font& bold) {
    if (!o->activeInHierarchy()) return;
    const Canvas* canvas = o->GetComponent<Canvas>();
    if (canvas && canvas->isActiveAndEnabled()) {
        // A canvas (the root, or one nested inside) lays out from its own scaled rectangle.
        float sf = canvas->scaleFactor(screenW_, screenH_);
        // Replaces everything inherited, so the scales of objects above a nested canvas do not
        // reach into it.
        f = {canvas->canvasRect(screenW_, screenH_), sf, sf, 0, 0};
    } else if (!root) {
        const UIRect* ur = o->GetComponent<UIRect>();
        Rect nr = ur ? ur->LayoutIn(f.r) : f.r;
        Vec2 pv = ur ? ur->pivot : Vec2{0.5f, 0.5f};
        float ppx = nr.x + pv.x * nr.width, ppy = nr.y + pv.y * nr.height;
        float kx = o->localScale.x, ky = o->localScale.y;
        // Keeps the pivot in place: at scale 1 with the pivot at 100 and kx = 0.5, tx grows by 50
        // and 0.5 * 100 + 50 is 100 again. This must run before f.sx changes, as it needs the
        // parent's scale.
        f.tx += f.sx * ppx * (1 - kx);
        f.ty += f.sy * ppy * (1 - ky);
        f.sx *= kx;
        f.sy *= ky;
        f.r = nr;
    }
    float ax = f.sx * f.r.x + f.tx, bx = f.sx * (f.r.x + f.r.width) + f.tx;
    float ay = f.sy * f.r.y + f.ty, by = f.sy * (f.r.y + f.r.height) + f.ty;
    // A negative scale swaps the two edges; the minimum and the absolute size still give a proper
    // rectangle, so the picture itself is not mirrored.
    Rect screen{std::min(ax, bx), std::min(ay, by), std::fabs(bx - ax), std::fabs(by - ay)};

    // Found out before anything is drawn, so a label listed ahead of its image still counts as
    // backed.
    bool hasImage = false;
    for (auto& comp : o->components())
        if (comp->enabled() && !comp->destroyedFlag() && dynamic_cast<const Image*>(comp.get())) hasImage = true;
    for (auto& comp : o->components()) {
        if (!comp->enabled() || comp->destroyedFlag()) continue;
        if (auto* img = dynamic_cast<const Image*>(comp.get())) {
            Color c = img->color;
            for (auto& [g, t] : tints_)
                if (g == img) c = mul(c, t);
            const Sprite* sp = img->sprite.get();
            // A modal panel's own dim covers the whole window, the sides beside the play area too.
            Rect r = o == modalRoot_ ? Rect{-ox_, -oy_, static_cast<float>(width_), static_cast<float>(height_)}
                                     : screen;
            const bool control = std::find(controls_.begin(), controls_.end(), img) != controls_.end();
            if (control && (r.width < minTouch_ || r.height < minTouch_)) {
                // A control smaller than a fingertip is drawn (and pressed) at the smallest size.
                const Vec2 mid = r.center();
                // Each side grows by itself: 30 by 80 with a minimum of 48 becomes 48 by 80 about
                // the same centre.
                const float cw = std::max(r.width, minTouch_), chh = std::max(r.height, minTouch_);
                r = {mid.x - cw * 0.5f, mid.y - chh * 0.5f, cw, chh};
            }
            if (control && point_ > 0 && c.a >= kOpaque) {
                // A button's fill that neither white nor dark text reads on is drawn darker.
                bool labelled = false;
                // Only labels on direct children count. They are visited later, so they are judged
                // against the darkened colour.
                for (auto& ch : o->children())
                    labelled = labelled || (ch->activeInHierarchy() && ch->GetComponent<TextLabel>());
                // An opaque grey of 0.47 reaches about 4.4 with white and 4.2 with dark text; one
                // step takes it to 0.385, where white reaches about 6. Six steps at most leave
                // about 30% of the colour.
                for (int k = 0; labelled && k < 6 && worstContrast(Color::white(), c) < 4.5f &&
                                worstContrast(kDarkText, c) < 4.5f;
                     ++k)
                    c = {c.r * 0.82f, c.g * 0.82f, c.b * 0.82f, c.a};
            }
            // Noted after tint, darkening and enlarging, so that labels are judged against what is
            // on the screen.
            drawn_.push_back({r, c, c.a >= kOpaque && img->fillMethod == FillMethod::None});
            if (sp && sp->imagePath.empty() && sp->shape == "rounded") {
                // Corners of 48 canvas units, smaller on small rectangles.
                float radius = std::min(48.0f * std::fabs(f.sy), std::min(r.width, r.height) * 0.25f);
                // With a vertical scale of 1, a box of 300 by 60 gets min(48, 15) = 15 pixels.
                rounded(r, c, radius, img->fillMethod, img->fillOrigin, img->fillClockwise, img->fillAmount);
            } else {
                const Texture* tex = sp ? &images_->get(sp) : nullptr;
                quad(r, c, tex, img->fillMethod, img->fillOrigin, img->fillClockwise, img->fillAmount);
            }
        } else if (auto* tl = dynamic_cast<const TextLabel*>(comp.get())) {
            // A loose text (no backing image of its own or above it) would show through a modal's
            // dim as if it were part of the panel: under a modal panel it is left out.
            if (belowModal_ && backed_ == 0 && !hasImage) continue;
            float px = static_cast<float>(tl->fontSize) * std::fabs(f.sy);
            drawLabel(*tl, screen, px, tl->bold ? bold : regular);
        }
    }
    // Raised only after this object's own components, so backed_ counts the images above an object
    // and hasImage its own. The decrement after the children must match it.
    if (hasImage) ++backed_;
    const bool top = root && canvas != nullptr;
    bool deferRest = false;
    for (auto& ch : o->children()) {
        // The top-level parts of a root canvas: a modal panel and what follows it wait for the end.
        if (top && collecting_ && (deferRest || isModal(ch.get(), f))) {
            // Later siblings wait as well, or they would end up under a panel they are meant to
            // cover. The stored frame is the one they would have been visited with.
            deferRest = true;
            if (ch->activeInHierarchy()) deferred_.push_back({ch.get(), f});
            continue;
        }
        visit(ch.get(), f, false, regular, bold);
    }
    if (hasImage) --backed_;
}

void UiRenderer::drawLabel(const TextLabel& tl, const Rect& screen, float px, Font& font) {
    if (point_ <= 0) {
        text(tl.text, screen, px, tl.color, tl.alignment, font, true);
        return;
    }
    // The larger size is set before measuring, so that wrapping, box and plate all fit the text as
    // drawn.
    px = std::max(px, minText_);
    const Rect box = TextBox(tl.text, screen, px, tl.alignment, font, true);
    if (tl.text.empty() || box.width <= 0 || tl.color.a <= 0) return;
    // What is behind the text: the images drawn over it, newest first, down to one that hides
    // all of it; the scene shows when none does.
    std::vector<Color> behind;
    bool covered = false;
    for (auto it = drawn_.rbegin(); it != drawn_.rend() && !covered; ++it) {
        const Rect& d = it->r;
        // Images that merely touch the box along an edge do not count as behind it.
        if (d.xMax() <= box.x || d.x >= box.xMax() || d.yMax() <= box.y || d.y >= box.yMax()) continue;
        if (it->c.a > 0.02f) behind.push_back(it->c);
        // The search may stop only at an image that encloses the whole text box; one that covers
        // half of it leaves older images or the scene in view.
        covered = it->covers && d.x <= box.x && d.y <= box.y && d.xMax() >= box.xMax() && d.yMax() >= box.yMax();
    }
    // With 2 pixels to a point, large text starts at 36 pixels.
    const float need = px >= 18 * point_ ? 3.0f : 4.5f;
    Color c = tl.color;
    if (covered && !passes(c, behind, need)) {
        if (passes({kDarkText.r, kDarkText.g, kDarkText.b, c.a}, behind, need))
            c = {kDarkText.r, kDarkText.g, kDarkText.b, c.a};
        else
            covered = false;  // nothing drawn there suits one colour: a plate
    }
    if (!covered) {
        // Over the scene or a mix: a dark plate just around the text.
        const float pad = std::max(2.0f, px * 0.18f);
        // At 20 pixels the pad is 3.6, so the plate is 7.2 wider and 3.6 taller than the text. It
        // is batched before the text and therefore lies under it.
        const Rect plate{box.x - pad, box.y - pad * 0.5f, box.width + 2 * pad, box.height + pad};
        rounded(plate, PlateColor(), pad * 1.5f);
        behind = {PlateColor()};
        // The label keeps its own colour if that reads on the plate; otherwise it turns white at
        // the same alpha, so a fading label goes on fading.
        if (!passes(c, behind, need)) c = {1, 1, 1, c.a};
    }
    text(tl.text, screen, px, c, tl.alignment, font, true, behind);
}

bool UiRenderer::ScreenFillingPartShown(Engine& engine) {
    for (Canvas* c : engine.FindObjectsOfType<Canvas>()) {
        // Nested canvases are passed over, so only the direct children of root canvases are
        // judged.
        if (!c->isActiveAndEnabled() || (c->gameObject()->parent() && UIRect::CanvasOf(c->gameObject()->parent())))
            continue;
        const Frame f{{0, 0, c->referenceWidth, c->referenceHeight}, 1, 1, 0, 0};
        for (auto& ch : c->gameObject()->children())
            if (isModal(ch.get(), f, true)) return true;
    }
    return false;
}

bool UiRenderer::isModal(const GameObject* o, const Frame& f, bool controlsToo) {
    // A button over the whole canvas (the tap-anywhere start control) is a control, not a panel.
    if (!o->activeInHierarchy() || o->GetComponent<Canvas>()) return false;
    // With controlsToo, a button that takes presses goes on to the size test, while a disabled one
    // still does not count.
    if (const Button* b = o->GetComponent<Button>(); b && (!controlsToo || !b->isActiveAndEnabled() || !b->interactable))
        return false;
    const Image* img = o->GetComponent<Image>();
    if (!img || !img->enabled() || !img->raycastTarget) return false;
    const UIRect* ur = o->GetComponent<UIRect>();
    const Rect r = ur ? ur->LayoutIn(f.r) : f.r;
    // Both areas are in canvas units: on a canvas of 1000 by 600, a panel of 800 by 400 covers
    // 320000 of 600000 and counts. The object's own scale is not looked at.
    return r.width * r.height >= 0.5f * f.r.width * f.r.height;
}

void UiRenderer::drawCanvases(Engine& engine, Font& regular, Font& bold) {
    tints_.clear();
    controls_.clear();
    drawn_.clear();
    // Every button with a graphic gives a tint, but only those that take presses are enlarged or
    // darkened as controls.
    for (Button* b : engine.FindObjectsOfType<Button>())
        if (Image* g = b->graphic()) {
            tints_.push_back({g, b->tint()});
            if (b->isActiveAndEnabled() && b->interactable) controls_.push_back(g);
        }
    std::vector<Canvas*> roots;
    // Nested canvases are left out because visit() reaches them through their parents; listing
    // them here would draw them twice.
    for (Canvas* c : engine.FindObjectsOfType<Canvas>())
        if (!c->gameObject()->parent() || !UIRect::CanvasOf(c->gameObject()->parent())) roots.push_back(c);
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    // Is a modal panel open anywhere? Then what lies below it is drawn without its loose texts.
    modalOpen_ = false;
    // Settled before any drawing, because a panel in a later canvas also decides which texts an
    // earlier canvas leaves out.
    for (Canvas* c : roots) {
        if (!c->isActiveAndEnabled()) continue;
        const float sf = c->scaleFactor(screenW_, screenH_);
        const Frame f{c->canvasRect(screenW_, screenH_), sf, sf, 0, 0};
        for (auto& ch : c->gameObject()->children()) modalOpen_ = modalOpen_ || isModal(ch.get(), f);
    }
    deferred_.clear();
    collecting_ = true;
    belowModal_ = modalOpen_;
    backed_ = 0;
    for (Canvas* c : roots) visit(c->gameObject(), Frame{}, true, regular, bold);
    collecting_ = false;
    belowModal_ = false;
    for (const auto& [o, f] : deferred_) {
        // Siblings that were merely held back behind a panel are not modal themselves, so their
        // images keep their own rectangles.
        modalRoot_ = isModal(o, f) ? o : nullptr;
        backed_ = 0;
        visit(o, f, false, regular, bold);
    }
    modalRoot_ = nullptr;
    deferred_.clear();
}

// Needs an earlier begin(), which sets the image source.
const Texture* UiRenderer::texture(const Sprite* s) { return &images_->get(s); }

void UiRenderer::end() {
    if (runs_.empty()) return;
    // All vertices go up once; each run then draws its own slice of the indices.
    buffer_.upload(verts_.data(), verts_.size() * sizeof(UiVertex), idx_.data(), idx_.size());
    gl::Viewport(0, 0, width_, height_);
    // Painting order alone decides what lies on top, so depth must not reject later quads.
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_CULL_FACE);
    gl::Enable(GL_BLEND);
    // Alpha has factors of its own so that an opaque target stays opaque: drawing at 0.5 gives 0.5
    // + 1 * 0.5 = 1, where the colour factors would give 0.75.
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    shader_.use();
    gl::Uniform2f(shader_.uniform("uScreen"), static_cast<float>(width_), static_cast<float>(height_));
    gl::Uniform1i(shader_.uniform("uTex"), 0);
    for (const Run& r : runs_) {
        r.texture->bind(0);
        buffer_.draw(r.first, r.count);
        ++drawCalls_;
    }
    gl::Disable(GL_BLEND);
    // A second end() then draws nothing, while the counters and recorded labels stay readable
    // until the next begin().
    runs_.clear();
    verts_.clear();
    idx_.clear();
}

}  // namespace bl
