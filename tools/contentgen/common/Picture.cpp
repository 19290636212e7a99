/*
 * Draws shapes and block letters into a float RGBA buffer and encodes it as a PNG held in a
 * string. A shape passes its bounding box and an inside test to cover, which measures how much of
 * a pixel is covered and hands that to blend, the step that writes the pixel. Text is made of one
 * rect per inked glyph cell. Drawing order matters, because a later shape is composited over what
 * is already there. Values stay floats until png() rounds them to bytes.
 */
#include "common/Picture.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <stb_image_write.h>

namespace contentgen {

namespace {

// 5 x 7 glyphs, one string of 7 rows per character ('#' = ink).
const std::map<char, const char*>& Glyphs() {
    static const std::map<char, const char*> g = {
        {'0', " ### #   ##  ### # ###  ##   # ### "},
        {'1', "  #   ##    #    #    #    #   ### "},
        {'2', " ### #   #    #   #   #   #   #####"},
        {'3', "#####   #   #     #     ##   # ### "},
        {'4', "   #   ##  # # #  # #####   #    # "},
        {'5', "######    ####     #    ##   # ### "},
        {'6', "  ##  #   #    #### #   ##   # ### "},
        {'7', "#####    #   #   #   #    #    #   "},
        {'8', " ### #   ##   # ### #   ##   # ### "},
        {'9', " ### #   ##   # ####    #   #  ##  "},
        {'A', " ### #   ##   #######   ##   ##   #"},
        {'B', "#### #   ##   ##### #   ##   ##### "},
        {'C', " ### #   ##    #    #    #   # ### "},
        {'D', "#### #   ##   ##   ##   ##   ##### "},
        {'E', "######    #    #### #    #    #####"},
        {'F', "######    #    #### #    #    #    "},
        {'G', " ### #   ##    # ####   ##   # ####"},
        {'H', "#   ##   ##   #######   ##   ##   #"},
        {'I', " ###   #    #    #    #    #   ### "},
        {'K', "#   ##  # # #  ##   # #  #  # #   #"},
        {'L', "#    #    #    #    #    #    #####"},
        {'M', "#   ### ### # ##   ##   ##   ##   #"},
        {'N', "#   ###  ## # ##  ###   ##   ##   #"},
        {'O', " ### #   ##   ##   ##   ##   # ### "},
        {'P', "#### #   ##   ##### #    #    #    "},
        {'R', "#### #   ##   ##### # #  #  # #   #"},
        {'S', " #####    #     ###     #    ##### "},
        {'T', "#####  #    #    #    #    #    #  "},
        {'U', "#   ##   ##   ##   ##   ##   # ### "},
        {'W', "#   ##   ##   ## # ## # ### ###   #"},
        {'Y', "#   ##   # # #   #    #    #    #  "},
        {'!', "  #    #    #    #    #         #  "},
        {' ', "                                   "},
    };
    return g;
}

void appendBytes(void* ctx, void* data, int size) {
    static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

}  // namespace

Picture::Picture(int width, int height, bl::Color fill) : w_(width), h_(height), px_(static_cast<size_t>(width) * height * 4) {
    for (size_t i = 0; i < px_.size(); i += 4) {
        px_[i] = fill.r;
        px_[i + 1] = fill.g;
        px_[i + 2] = fill.b;
        px_[i + 3] = fill.a;
    }
}

void Picture::blend(int x, int y, bl::Color c, float coverage) {
    // Pixels outside the canvas are dropped here, so shapes may hang over the edges.
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || coverage <= 0) return;
    float* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
    float a = c.a * coverage;
    // Source-over with straight alpha: drawing at alpha 0.5 over a pixel of alpha 0.5 gives 0.5 +
    // 0.5 * 0.5 = 0.75. The colours are weighted by their alphas and divided by that result, which
    // is why a zero result returns first.
    float outA = a + p[3] * (1 - a);
    if (outA <= 0) return;
    for (int k = 0; k < 3; ++k) {
        float src = k == 0 ? c.r : (k == 1 ? c.g : c.b);
        p[k] = (src * a + p[k] * p[3] * (1 - a)) / outA;
    }
    p[3] = outA;
}

template <class Inside>
void Picture::cover(float x0, float y0, float x1, float y1, bl::Color c, Inside inside) {
    // The box is rounded outwards and clipped to the canvas. A border pixel that turns out to lie
    // outside the shape gets no hits, and blend then leaves it alone.
    int ix0 = std::max(0, static_cast<int>(std::floor(x0))), iy0 = std::max(0, static_cast<int>(std::floor(y0)));
    int ix1 = std::min(w_ - 1, static_cast<int>(std::ceil(x1))), iy1 = std::min(h_ - 1, static_cast<int>(std::ceil(y1)));
    for (int y = iy0; y <= iy1; ++y)
        for (int x = ix0; x <= ix1; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    if (inside(static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4.0f,
                               static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4.0f))
                        ++hits;
            // Sixteen samples per pixel, at offsets 0.125, 0.375, 0.625 and 0.875 both ways; 8
            // hits give half coverage.
            blend(x, y, c, static_cast<float>(hits) / 16.0f);
        }
}

void Picture::verticalGradient(bl::Color top, bl::Color bottom) {
    for (int y = 0; y < h_; ++y) {
        bl::Color c = bl::Lerp(top, bottom, h_ > 1 ? static_cast<float>(y) / static_cast<float>(h_ - 1) : 0.0f);
        // Blended rather than stored, so a translucent gradient tints what was drawn before it.
        for (int x = 0; x < w_; ++x) blend(x, y, c, 1);
    }
}

void Picture::rect(float x0, float y0, float x1, float y1, bl::Color c) {
    // Half-open on the right and bottom, so two rectangles sharing an edge do not both claim a
    // sample on it.
    cover(x0, y0, x1, y1, c, [&](float x, float y) { return x >= x0 && x < x1 && y >= y0 && y < y1; });
}

void Picture::roundedRect(float x0, float y0, float x1, float y1, float r, bl::Color c) {
    cover(x0, y0, x1, y1, c, [&](float x, float y) {
        if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
        // The nearest point of the inner rectangle, r in from each side: a sample passes when it
        // is within r of it, which only cuts the corners. r must not exceed half the width or
        // height, since std::clamp needs its lower bound at or below its upper one.
        float cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
    });
}

void Picture::circle(float cx, float cy, float r, bl::Color c) {
    cover(cx - r, cy - r, cx + r, cy + r, c,
          [&](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; });
}

void Picture::ring(float cx, float cy, float r, float t, bl::Color c) {
    cover(cx - r, cy - r, cx + r, cy + r, c, [&](float x, float y) {
        float d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        // The thickness is taken inwards, so r is the outer radius.
        return d2 <= r * r && d2 >= (r - t) * (r - t);
    });
}

void Picture::polygon(const std::vector<float>& xy, bl::Color c) {
    if (xy.size() < 6) return;
    float x0 = xy[0], x1 = xy[0], y0 = xy[1], y1 = xy[1];
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        x0 = std::min(x0, xy[i]);
        x1 = std::max(x1, xy[i]);
        y0 = std::min(y0, xy[i + 1]);
        y1 = std::max(y1, xy[i + 1]);
    }
    const size_t n = xy.size() / 2;
    cover(x0, y0, x1, y1, c, [&](float x, float y) {
        bool in = false;
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
            // Counts the edges crossed by a ray going right from the sample; an odd number means
            // inside. The first test is true only when the edge's ends lie on different sides of
            // y, so the division never meets yj equal to yi.
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
        }
        return in;
    });
}

float Picture::TextWidth(const std::string& s, float size) {
    // Six rows' worth per character, less the gap after the last: 5 characters at size 2 are 2 *
    // (30 - 1) = 58 wide.
    return s.empty() ? 0.0f : size * (6.0f * static_cast<float>(s.size()) - 1.0f);
}

float Picture::text(const std::string& s, float x, float y, float size, bl::Color c) {
    const auto& g = Glyphs();
    float cx = x;
    for (char ch : s) {
        auto it = g.find(ch);
        // A character without a glyph, such as a lower-case letter, draws nothing but still takes
        // its width.
        if (it != g.end())
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (it->second[row * 5 + col] == '#')
                        // Cells on whole pixels, so neighbouring cells meet without a seam.
                        rect(std::round(cx + static_cast<float>(col) * size), std::round(y + static_cast<float>(row) * size),
                             std::round(cx + static_cast<float>(col + 1) * size), std::round(y + static_cast<float>(row + 1) * size), c);
        cx += 6.0f * size;
    }
    return TextWidth(s, size);
}

bl::Color Picture::at(int x, int y) const {
    // No bounds check here, unlike blend: x and y must lie on the canvas.
    const float* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

std::string Picture::png() const {
    std::vector<unsigned char> bytes(px_.size());
    for (size_t i = 0; i < px_.size(); ++i)
        bytes[i] = static_cast<unsigned char>(std::lround(std::clamp(px_[i], 0.0f, 1.0f) * 255.0f));
    std::string out;
    stbi_write_png_to_func(appendBytes, &out, w_, h_, 4, bytes.data(), w_ * 4);
    return out;
}

}  // namespace contentgen
