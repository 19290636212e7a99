#pragma once
// Text with a TrueType font rasterised by stb_truetype. Glyphs are baked into one atlas per
// pixel size (white, coverage in alpha), made the first time a size is used: sizes up to 24
// pixels exactly, larger ones in steps of 4 pixels (drawn very slightly scaled), and sizes above
// kMaxBaked from the largest atlas, scaled.
//
// Layout works in pixels with y up: a line's baseline sits `ascent` below the top of its line.
// Lines break at '\n' and, when a width is given, between words that would overflow it.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "render/gl/Texture.h"

struct stbtt_fontinfo;

namespace bl {

class Font {
public:
    static constexpr int kMaxBaked = 160;

    struct Quad {
        float x0, y0, x1, y1;  // pixels, y up (x0, y0 bottom-left)
        float u0, v0, u1, v1;  // atlas coordinates of the bottom-left and top-right corners
    };
    struct Line {
        size_t first = 0, count = 0;  // its quads
        float width = 0;
    };
    struct Block {
        std::vector<Quad> quads;
        std::vector<Line> lines;
        float width = 0, height = 0;  // the laid-out text's extent
        const Texture* texture = nullptr;
    };

    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // False when the file cannot be read or is not a font.
    bool load(const std::string& path);
    bool loaded() const { return !data_.empty(); }

    // Lays out text of a pixel size (the height of a line, as font sizes are given) with its
    // top-left corner at (0, 0): quads extend downward into negative y. maxWidth <= 0: no wrapping.
    Block layout(const std::string& utf8, float pixelSize, float maxWidth);
    // The distance between baselines, and the width of the widest line of a text.
    float lineHeight(float pixelSize) const;
    float measure(const std::string& utf8, float pixelSize);

    static std::vector<uint32_t> DecodeUtf8(const std::string& s);
    // The atlas size a pixel size is drawn from.
    static int BakedSize(float pixelSize);
    size_t atlasCount() const { return atlases_.size(); }

private:
    struct Glyph {
        float x0, y0, x1, y1;  // offsets from the pen at the baseline (y down, as the font bakes)
        float u0, v0, u1, v1;
        float advance;
    };
    struct Atlas {
        int size = 0;
        float ascent = 0, lineGap = 0;
        std::map<uint32_t, Glyph> glyphs;
        Texture texture;
    };
    Atlas& atlas(int pixelSize);
    const Glyph* glyph(Atlas& a, uint32_t cp);
    float kern(uint32_t a, uint32_t b, float scale) const;

    std::string data_;
    std::unique_ptr<stbtt_fontinfo> info_;
    float ascentUnits_ = 0, descentUnits_ = 0, lineGapUnits_ = 0;
    std::map<int, std::unique_ptr<Atlas>> atlases_;
};

}  // namespace bl
