#pragma once
// A small RGBA canvas for pictures drawn by the generator (world pictures, icons), written as
// PNG files that the sprite loader reads (assets/sprites/<name>.png). Shapes are drawn with
// 4 x 4 supersampling at their edges so they look clean when scaled on a phone screen.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace contentgen {

class Picture {
public:
    Picture(int width, int height, bl::Color fill = bl::Color::clear());

    int width() const { return w_; }
    int height() const { return h_; }

    // Coordinates are pixels, origin top-left, y down.
    void verticalGradient(bl::Color top, bl::Color bottom);
    void rect(float x0, float y0, float x1, float y1, bl::Color c);
    void roundedRect(float x0, float y0, float x1, float y1, float radius, bl::Color c);
    void circle(float cx, float cy, float r, bl::Color c);
    void ring(float cx, float cy, float r, float thickness, bl::Color c);
    // A convex or concave polygon (even-odd rule).
    void polygon(const std::vector<float>& xy, bl::Color c);
    // Upper-case letters, digits and a few signs in a 5 x 7 block font; `size` is the pixel
    // height of one font row (a glyph is 7 rows tall, 5 wide, 1 apart). Returns the width drawn.
    float text(const std::string& s, float x, float y, float size, bl::Color c);
    static float TextWidth(const std::string& s, float size);

    bl::Color at(int x, int y) const;
    std::string png() const;

private:
    template <class Inside>
    void cover(float x0, float y0, float x1, float y1, bl::Color c, Inside inside);
    void blend(int x, int y, bl::Color c, float coverage);

    int w_, h_;
    std::vector<float> px_;  // RGBA, straight alpha
};

}  // namespace contentgen
