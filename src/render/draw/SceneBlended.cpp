/*
 * Turns sprites, text labels, lines and shot tracers into triangles in one shared vertex and index
 * buffer. Each emitter appends its geometry and then reports the index range through addRun(),
 * which joins neighbours using the same texture. The order of emission is kept in the runs, so
 * whoever calls these decides what blends over what. Placement comes from worldOf(), while tracers
 * and camera-facing labels also rely on camRot_ being set for the current camera.
 */
#include "render/draw/SceneRenderer.h"

// Sprites, world labels and lines: quads and ribbons in world space in the textured stream,
// in runs that share a texture; and the window's tracers of the officers' shots.

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/TextLabel.h"
#include "render/draw/Font.h"
#include "render/draw/SceneHelpers.h"
#include "render/draw/SpriteImages.h"

namespace bl {

using namespace scenedraw;

namespace {
constexpr Color kRoofLabel{1.0f, 0.8f, 0.22f, 1};  // the load label's amber
}  // namespace

// Extends the last run only when the texture matches and the indices follow on directly: a run of
// 6 from 0 joined by 12 from 6 becomes 18 from 0. Textures arriving as A, B, A stay three runs,
// because merging them would change the blending order.
void SceneRenderer::addRun(const Texture* t, size_t first, size_t count) {
    if (count == 0) return;
    if (!runs_.empty() && runs_.back().texture == t && runs_.back().first + runs_.back().count == first)
        runs_.back().count += count;
    else
        runs_.push_back({t, first, count});
}

// Makes a quad centred on the object, lying in its own x-y plane, so it turns and scales with the
// object.
void SceneRenderer::emitSprite(const Component* c, const Mat4&, SpriteImages& images) {
    const auto* sr = static_cast<const SpriteRenderer*>(c);
    const Sprite* sp = sr->sprite.get();
    if (!sp) return;
    const Mat4& w = worldOf(c->gameObject());
    float hw = sp->worldWidth() * 0.5f, hh = sp->worldHeight() * 0.5f;
    // Flipping swaps the texture coordinates and leaves the corners alone; unflipped, v is 0 at
    // the top edge.
    float u0 = sr->flipX ? 1.0f : 0.0f, u1 = 1.0f - u0;
    float vTop = sr->flipY ? 1.0f : 0.0f, vBottom = 1.0f - vTop;
    Color col = sr->color;
    uint8_t r = unorm(col.r), g = unorm(col.g), b = unorm(col.b), a = unorm(col.a);
    const Vec3 corners[4] = {{-hw, -hh, 0}, {hw, -hh, 0}, {hw, hh, 0}, {-hw, hh, 0}};
    const float uv[4][2] = {{u0, vBottom}, {u1, vBottom}, {u1, vTop}, {u0, vTop}};
    uint32_t base = static_cast<uint32_t>(tbuf_.size());
    for (int i = 0; i < 4; ++i) {
        Vec3 p = w.point(corners[i]);
        tbuf_.push_back({p.x, p.y, p.z, uv[i][0], uv[i][1], r, g, b, a});
    }
    size_t first = tibuf_.size();
    for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) tibuf_.push_back(base + k);
    addRun(&images.get(sp), first, 6);
}

// Lays the text out in pixels at a size fitting its distance, then scales the quads back to object
// units. The label's size in the world thus comes from its font size and scale, while the distance
// changes only its sharpness.
void SceneRenderer::emitLabel(const Component* c, const Mat4&, Vec3 camPos, int height, Font& regular, Font& bold) {
    const auto* tl = static_cast<const TextLabel*>(c);
    if (tl->text.empty() || tl->fontSize <= 0) return;
    Font& font = tl->bold ? bold : regular;
    if (!font.loaded()) return;
    const GameObject* o = c->gameObject();
    const Mat4& w = worldOf(o);
    Vec3 pos{w.m[12], w.m[13], w.m[14]};
    // Rasterise at about the size the label shows on screen.
    float em = static_cast<float>(tl->fontSize) / 100.0f;
    // The lower limit avoids a division by zero when the camera is at the label.
    float dist = std::max(Distance(pos, camPos), 0.5f);
    Vec3 ys{w.m[4], w.m[5], w.m[6]};
    // A font size of 100 at scale 1, seen from 10 units on a height of 1000, gives about 87 pixels
    // before the limits apply.
    float onScreen = em * ys.magnitude() * static_cast<float>(height) / (2.0f * dist * 0.577f);
    float px = Clamp(std::round(onScreen), 8.0f, static_cast<float>(Font::kMaxBaked));
    Font::Block blk = font.layout(tl->text, px, 0);
    if (blk.quads.empty() || !blk.texture) return;
    float s = em / px;  // object units per pixel
    int al = static_cast<int>(tl->alignment);
    // Alignment is read as a 3 by 3 grid: 5 gives column 2 and row 1, which is right and centred
    // in height.
    int col = al % 3, row = al / 3;  // 0 left/top, 1 centre, 2 right/bottom
    float ay = row == 0 ? 0.0f : (row == 1 ? -blk.height * 0.5f : -blk.height);
    // Read from whichever side the camera is on.
    Vec3 zs{w.m[8], w.m[9], w.m[10]};
    // Seen from its +z side the text would read backwards, so place() negates x there.
    bool mirrored = Dot(camPos - pos, zs) > 0;
    // A label that faces the camera lies in the camera's right and up axes, at the object's scale.
    Vec3 xAxis{w.m[0], w.m[1], w.m[2]};
    const Vec3 billX = camRot_ * Vec3::right() * xAxis.magnitude(), billY = camRot_ * Vec3::up() * ys.magnitude();
    auto place = [&](float lx, float ly) {
        if (tl->faceCamera) return pos + billX * lx + billY * ly;
        return w.point({mirrored ? -lx : lx, ly, 0});
    };
    size_t first = tibuf_.size();
    // Appends the whole text once in one tint, shifted by a pixel offset; the outline and the face
    // both go through it.
    auto glyphs = [&](Color tint, float ox, float oy) {
        uint8_t r = unorm(tint.r), g = unorm(tint.g), b = unorm(tint.b), a = unorm(tint.a);
        for (const Font::Line& line : blk.lines) {
            // Lines are aligned one by one by their own width, so a short line is centred under a
            // long one.
            float ax = col == 0 ? 0.0f : (col == 1 ? -line.width * 0.5f : -line.width);
            for (size_t qi = line.first; qi < line.first + line.count; ++qi) {
                const Font::Quad& q = blk.quads[qi];
                const float xs[4] = {q.x0, q.x1, q.x1, q.x0}, yv[4] = {q.y0, q.y0, q.y1, q.y1};
                const float us[4] = {q.u0, q.u1, q.u1, q.u0}, vs[4] = {q.v0, q.v0, q.v1, q.v1};
                uint32_t base = static_cast<uint32_t>(tbuf_.size());
                for (int k = 0; k < 4; ++k) {
                    float lx = (xs[k] + ax + ox) * s, ly = (yv[k] - ay + oy) * s;
                    Vec3 p = place(lx, ly);
                    tbuf_.push_back({p.x, p.y, p.z, us[k], vs[k], r, g, b, a});
                }
                for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) tibuf_.push_back(base + k);
            }
        }
    };
    // Light text gets a dark outline first, so it reads on a white roof or a bright sky alike,
    // and a white load label on a roof is drawn amber, so it never looks like the interface's
    // white delivered counter ("0/16" in both).
    Color color = tl->color;
    // Weighted brightness: yellow (1, 1, 0) gives 0.89 and gets the outline, while pure blue gives
    // 0.11 and does not.
    const bool light = 0.3f * color.r + 0.59f * color.g + 0.11f * color.b > 0.5f;
    if (light && !tl->faceCamera && color.r > 0.9f && color.g > 0.9f && color.b > 0.9f)
        color = {kRoofLabel.r, kRoofLabel.g, kRoofLabel.b, color.a};
    if (light) {
        // Eight dark copies are set around the text at steps of 45 degrees; at 40 pixels they lie
        // 2.8 pixels out, and small text keeps at least 1.5.
        const float reach = std::max(1.5f, px * 0.07f);
        const Color dark{0.05f, 0.07f, 0.12f, tl->color.a * 0.9f};
        for (int k = 0; k < 8; ++k) {
            const float ang = static_cast<float>(k) * kPi / 4;
            glyphs(dark, reach * std::cos(ang), reach * std::sin(ang));
        }
    }
    // The face comes last so that it covers the outline copies; all of them share one texture and
    // form a single run.
    glyphs(color, 0, 0);
    addRun(blk.texture, first, tibuf_.size() - first);
}

// Makes a flat ribbon with two vertices per point, pushed apart at right angles to both the line
// and the view, so it shows its width from wherever the camera is.
void SceneRenderer::emitLine(const Component* c, Vec3 camPos) {
    const auto* lr = static_cast<const LineRenderer*>(c);
    std::vector<Vec3> pts = lr->worldPoints();
    if (pts.size() < 2 || lr->width <= 0) return;
    Color col = lr->color;
    uint8_t r = unorm(col.r), g = unorm(col.g), b = unorm(col.b), a = unorm(col.a);
    uint32_t base = static_cast<uint32_t>(tbuf_.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        // The direction at a point runs from its previous to its next neighbour, which smooths the
        // corners; an end point uses itself in place of the missing one.
        Vec3 t = (pts[std::min(i + 1, pts.size() - 1)] - pts[i > 0 ? i - 1 : 0]).normalized();
        Vec3 side = Cross(t, (camPos - pts[i]).normalized()).normalized() * (lr->width * 0.5f);
        Vec3 p0 = pts[i] - side, p1 = pts[i] + side;
        tbuf_.push_back({p0.x, p0.y, p0.z, 0.5f, 0.5f, r, g, b, a});
        tbuf_.push_back({p1.x, p1.y, p1.z, 0.5f, 0.5f, r, g, b, a});
    }
    size_t first = tibuf_.size();
    for (uint32_t i = 0; i + 1 < pts.size(); ++i) {
        uint32_t k = base + i * 2;
        // Each segment joins its own pair of vertices to the next point's pair, as the triangles
        // 0, 1, 3 and 0, 3, 2.
        for (uint32_t d : {0u, 1u, 3u, 0u, 3u, 2u}) tibuf_.push_back(k + d);
    }
    addRun(whiteTexture_, first, tibuf_.size() - first);
}

// A single segment drawn like emitLine(), but with one sideways direction, taken at its middle,
// for both ends.
void SceneRenderer::ribbon(Vec3 a, Vec3 b, float width, Color col, Vec3 camPos) {
    const Vec3 t = (b - a).normalized();
    const Vec3 side = Cross(t, (camPos - (a + b) * 0.5f).normalized()).normalized() * (width * 0.5f);
    const uint8_t r = unorm(col.r), g = unorm(col.g), bl = unorm(col.b), al = unorm(col.a);
    const uint32_t base = static_cast<uint32_t>(tbuf_.size());
    for (Vec3 p : {a - side, a + side, b - side, b + side}) tbuf_.push_back({p.x, p.y, p.z, 0.5f, 0.5f, r, g, bl, al});
    const size_t first = tibuf_.size();
    for (uint32_t d : {0u, 1u, 3u, 0u, 3u, 2u}) tibuf_.push_back(base + d);
    addRun(whiteTexture_, first, 6);
}

// Draws each tracer as two ribbons and a flash at its start, all faded by the tracer's own value.
void SceneRenderer::emitTracers(Vec3 camPos, SpriteImages& images) {
    const Vec3 right = camRot_ * Vec3{1, 0, 0}, up = camRot_ * Vec3{0, 1, 0};
    for (const Tracer& tr : tracers) {
        const float f = std::clamp(tr.fade, 0.0f, 1.0f);
        // A shot of almost no length has no direction to build a ribbon from.
        if (f <= 0 || Distance(tr.from, tr.to) < 1e-3f) continue;
        // A wide warm glow under a bright core, so the shot reads at phone size.
        ribbon(tr.from, tr.to, 0.5f, Color{1, 0.55f, 0.1f, 0.4f * f}, camPos);
        ribbon(tr.from, tr.to, 0.16f, Color{1, 0.97f, 0.72f, f}, camPos);
        // The muzzle flash: a star facing the camera, biggest when the shot is new.
        const float s = 0.35f + 0.6f * f;
        // The star's half-width shrinks from 0.95 at full fade value towards 0.35, while its
        // opacity goes to zero.
        const Color c{1, 0.85f, 0.3f, f};
        const uint8_t r = unorm(c.r), g = unorm(c.g), b = unorm(c.b), a = unorm(c.a);
        const uint32_t base = static_cast<uint32_t>(tbuf_.size());
        // The corners use the camera's right and up axes, so the quad faces the screen whichever
        // way the shot goes.
        const Vec3 corners[4] = {tr.from - right * s - up * s, tr.from + right * s - up * s, tr.from + right * s + up * s,
                                 tr.from - right * s + up * s};
        const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        for (int i = 0; i < 4; ++i)
            tbuf_.push_back({corners[i].x, corners[i].y, corners[i].z, uv[i][0], uv[i][1], r, g, b, a});
        const size_t first = tibuf_.size();
        for (uint32_t d : {0u, 1u, 2u, 0u, 2u, 3u}) tibuf_.push_back(base + d);
        addRun(&images.get(flashStar_.get()), first, 6);
    }
}

}  // namespace bl
