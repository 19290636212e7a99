/*
 * Turns a sprite into a texture, either by drawing its named shape or by loading its picture, and
 * keeps the result for later calls. get picks the path: plain squares share one white texture,
 * shapes go through RasterShape, which asks ShapeInside about many points per pixel, and pictures
 * come from stb_image. Shape tests work in u and v from 0 to 1 across the sprite, with v pointing
 * up, while pixel rows run from the top down.
 */
#include "render/draw/SpriteImages.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/Math.h"
#include "platform/render/Sprite.h"

namespace bl {

namespace {

// Even-odd test: counts the edges crossed by a ray going right from the point. In the triangle
// (0,0), (1,0), (0.5,1) the point (0.5,0.5) has crossings at 0.75 and 0.25; only the first lies to
// its right, so the count is odd and the point is inside.
bool inPolygon(const float* xs, const float* ys, int n, float x, float y) {
    bool in = false;
    // j trails i by one and starts at the last corner, which closes the outline. Level edges fail
    // the first test, so the division never meets a zero height.
    for (int i = 0, j = n - 1; i < n; j = i++)
        if ((ys[i] > y) != (ys[j] > y) && x < (xs[j] - xs[i]) * (y - ys[i]) / (ys[j] - ys[i]) + xs[i]) in = !in;
    return in;
}

}  // namespace

// Icons for the interface: a passenger's figure, a seat seen from the side, a heart.
bool SpriteImages::IconInside(const std::string& shape, float u, float v) {
    // Names other than person and seat fall through to the heart at the end.
    const float dx = u - 0.5f;
    if (shape == "person") {
        const float hy = v - 0.8f;
        if (dx * dx + hy * hy <= 0.16f * 0.16f) return true;  // the head
        if (std::fabs(dx) <= 0.24f && v <= 0.48f) return true;  // the body
        // Half an ellipse on top of the body, reaching 0.48 + 0.14 = 0.62. The head starts at 0.8
        // - 0.16 = 0.64, so a thin gap keeps the two apart.
        const float by = (v - 0.48f) / 0.14f, bx = dx / 0.24f;
        return v > 0.48f && bx * bx + by * by <= 1;  // round shoulders
    }
    if (shape == "seat") {
        const bool back = u >= 0.16f && u <= 0.36f && v >= 0.3f && v <= 0.98f;
        const bool cushion = u >= 0.16f && u <= 0.86f && v >= 0.3f && v <= 0.5f;
        const bool legs = v <= 0.3f && ((u >= 0.18f && u <= 0.3f) || (u >= 0.72f && u <= 0.84f));
        return back || cushion || legs;
    }
    // The heart curve (x^2 + y^2 - 1)^3 - x^2 y^3 <= 0.
    const float x = dx * 2.5f, y = (v - 0.44f) * 2.5f;
    // At 2.5 units across the sprite the curve fits with a margin: on the middle line it runs from
    // y = -1 to 1, which is v from 0.04 to 0.84.
    const float k = x * x + y * y - 1;
    return k * k * k - x * x * y * y * y <= 0;
}

// Only the rounded shape uses aspect; the others stretch with the sprite, so a circle on a wide
// one becomes an ellipse.
bool SpriteImages::ShapeInside(const std::string& shape, float u, float v, float aspect) {
    const float dx = u - 0.5f, dy = v - 0.5f;
    if (shape == "circle") return dx * dx + dy * dy <= 0.25f;
    if (shape == "ring") {
        float r2 = dx * dx + dy * dy;
        return r2 <= 0.25f && r2 >= 0.34f * 0.34f;  // a band a sixth of the diameter wide
    }
    if (shape == "triangle") {
        const float xs[3] = {0, 1, 0.5f}, ys[3] = {0, 0, 1};
        return inPolygon(xs, ys, 3, u, v);
    }
    if (shape == "arrow") {
        const float xs[7] = {0.32f, 0.68f, 0.68f, 0.95f, 0.5f, 0.05f, 0.32f};
        const float ys[7] = {0.0f, 0.0f, 0.5f, 0.5f, 1.0f, 0.5f, 0.5f};
        return inPolygon(xs, ys, 7, u, v);
    }
    if (shape == "star") {
        float xs[10], ys[10];
        for (int i = 0; i < 10; ++i) {
            // Even corners are tips and odd ones notches, 36 degrees apart, starting from the tip
            // at the top (0.5, 1).
            float r = (i % 2 == 0) ? 0.5f : 0.2f;
            float a = kPi / 2 + static_cast<float>(i) * kPi / 5;
            xs[i] = 0.5f + r * std::cos(a);
            ys[i] = 0.5f + r * std::sin(a);
        }
        return inPolygon(xs, ys, 10, u, v);
    }
    if (shape == "person" || shape == "seat" || shape == "heart") return IconInside(shape, u, v);
    if (shape == "rounded") {
        // Corner radius a quarter of the shorter side, in the sprite's own proportions.
        float w = aspect >= 1 ? aspect : 1, h = aspect >= 1 ? 1 : 1 / aspect;
        float x = u * w, y = v * h, r = 0.25f * std::min(w, h);
        // The nearest point of the inner box that the corner circles are centred on. At aspect 2
        // the radius is 0.25; the point (0.04, 0.04) clamps to (0.25, 0.25), a squared distance of
        // 0.088 against 0.0625, so it falls outside.
        float cx = Clamp(x, r, w - r), cy = Clamp(y, r, h - r);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
    }
    return true;  // square and anything else
}

// Both sizes must be above zero. Colour is white everywhere and only alpha carries the shape, so
// filtering at the edges brings in no dark fringe.
std::vector<uint8_t> SpriteImages::RasterShape(const std::string& shape, int w, int h) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 255);
    const int ss = 4;
    const float aspect = static_cast<float>(w) / static_cast<float>(h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int hits = 0;
            for (int sy = 0; sy < ss; ++sy)
                for (int sx = 0; sx < ss; ++sx) {
                    // Sixteen samples per pixel, at 1/8, 3/8, 5/8 and 7/8 of its width and height.
                    float u = (static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / ss) / static_cast<float>(w);
                    // Flipped because row 0 is the top of the image while v grows upwards.
                    float v = 1.0f - (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / ss) / static_cast<float>(h);
                    hits += ShapeInside(shape, u, v, aspect) ? 1 : 0;
                }
            // Coverage becomes alpha: 8 hits of 16 give 127, all 16 give 255.
            px[(static_cast<size_t>(y) * w + x) * 4 + 3] = static_cast<uint8_t>(hits * 255 / (ss * ss));
        }
    return px;
}

// Made on first use and then shared. Any texture coordinate reads white, so a quad drawn with it
// shows its plain vertex colour.
const Texture& SpriteImages::white() {
    if (!white_) {
        white_ = std::make_unique<Texture>();
        const uint8_t px[4 * 4 * 4] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                       255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                       255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                       255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
        white_->upload(4, 4, px, false, false);
    }
    return *white_;
}

const Texture& SpriteImages::get(const Sprite* s, ErrorLog* log) {
    // A picture takes precedence: with an image path set, the shape name is ignored.
    if (!s || (s->imagePath.empty() && (s->shape.empty() || s->shape == "square"))) return white();
    // Shapes are drawn at the sprite's size, within sensible texture bounds.
    int w = std::clamp(s->width, 16, 512), h = std::clamp(s->height, 16, 512);
    // The clamped size is part of a shape's key, so one shape at two sizes has two textures, while
    // 600x8 and 512x16 share one. Pictures are keyed by path alone.
    std::string key = s->imagePath.empty() ? "shape:" + s->shape + ":" + std::to_string(w) + "x" + std::to_string(h)
                                           : s->imagePath;
    auto it = textures_.find(key);
    if (it != textures_.end()) return *it->second;
    auto tex = std::make_unique<Texture>();
    if (s->imagePath.empty()) {
        std::vector<uint8_t> px = RasterShape(s->shape, w, h);
        tex->upload(w, h, px.data(), true);
    } else {
        int iw = 0, ih = 0, n = 0;
        // The final 4 asks for RGBA whatever the file holds; n receives the file's own channel
        // count and is not used.
        unsigned char* data = stbi_load(s->imagePath.c_str(), &iw, &ih, &n, 4);
        if (data) {
            tex->upload(iw, ih, data, true);
            stbi_image_free(data);
        } else {
            if (log) log->error(s->imagePath + ": the picture could not be read; drawn as a plain square");
            const uint8_t px[4] = {255, 255, 255, 255};
            tex->upload(1, 1, px, false);
        }
    }
    // The map takes ownership and holds a pointer, so the returned reference stays good as more
    // textures are added.
    return *textures_.emplace(key, std::move(tex)).first->second;
}

}  // namespace bl
