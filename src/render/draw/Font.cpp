/*
 * Turns UTF-8 text into textured quads. load keeps the font's bytes and metrics, and must succeed
 * before anything can be laid out. layout then picks a baked size, has atlas build or reuse the
 * glyph texture for it, decodes the text, breaks it into lines and places one quad per visible
 * glyph. Atlases stay cached until the next load, and a returned block points at the texture of
 * one of them, so it must not outlive that atlas.
 */
#include "render/draw/Font.h"

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/FileRead.h"

namespace bl {

namespace {

// The characters every atlas holds: printable ASCII, Latin-1, and the symbols a game's
// interface uses (stars, arrows, check marks, the settings gear).
std::vector<int> bakedCodepoints(int pixelSize) {
    std::vector<int> cps;
    for (int c = 32; c < 127; ++c) cps.push_back(c);
    // Latin-1 is left out above 96 pixels, which keeps the large atlases smaller; its letters then
    // fall back to '?' in glyph.
    if (pixelSize <= 96)
        for (int c = 160; c < 256; ++c) cps.push_back(c);
    // The multiplication sign 0x00D7 is also in Latin-1, so the search keeps it from being packed
    // twice at small sizes.
    for (int c : {0x2022, 0x2026, 0x20AC, 0x2190, 0x2191, 0x2192, 0x2193, 0x2605, 0x2606, 0x2699, 0x2713, 0x2715,
                  0x25B6, 0x25CF, 0x266A, 0x00D7})
        if (std::find(cps.begin(), cps.end(), c) == cps.end()) cps.push_back(c);
    return cps;
}

}  // namespace

Font::Font() = default;
Font::~Font() = default;

bool Font::load(const std::string& path) {
    std::string bytes, why;
    if (ReadRegularFile(path, kMaxReadFileSize, bytes, why) != FileReadStatus::Ok) return false;
    auto info = std::make_unique<stbtt_fontinfo>();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    // Nothing in the object has changed up to here, so a failed load leaves an earlier font
    // usable.
    if (bytes.size() < 12 || !stbtt_InitFont(info.get(), p, stbtt_GetFontOffsetForIndex(p, 0))) return false;
    data_ = std::move(bytes);
    // The font info points into the bytes: initialise again on the kept copy.
    stbtt_InitFont(info.get(), reinterpret_cast<const unsigned char*>(data_.data()),
                   stbtt_GetFontOffsetForIndex(reinterpret_cast<const unsigned char*>(data_.data()), 0));
    info_ = std::move(info);
    int a = 0, d = 0, g = 0;
    stbtt_GetFontVMetrics(info_.get(), &a, &d, &g);
    ascentUnits_ = static_cast<float>(a);
    descentUnits_ = static_cast<float>(d);
    lineGapUnits_ = static_cast<float>(g);
    // Atlases baked from an earlier font hold its glyphs. Dropping them also ends the textures
    // that older blocks point at.
    atlases_.clear();
    return true;
}

int Font::BakedSize(float px) {
    // Small sizes exactly; larger ones in steps of 4 pixels, so text that grows and shrinks in an
    // animation shares a few atlases (drawn scaled by at most 2 pixels in 26).
    int n = static_cast<int>(std::lround(px));
    // Rounds to the nearest multiple of 4, halves upward: 25 becomes 24, 26 becomes 28. The clamp
    // then turns 200 into 160, and layout scales up the rest.
    if (n > 24) n = (n + 2) / 4 * 4;
    return std::clamp(n, 4, kMaxBaked);
}

float Font::lineHeight(float px) const {
    if (!info_) return px;
    float scale = stbtt_ScaleForMappingEmToPixels(info_.get(), px);
    // The descent is negative in font units, so subtracting it adds the part below the baseline.
    return (ascentUnits_ - descentUnits_ + lineGapUnits_) * scale;
}

// Needs a loaded font. The reference stays good while other sizes are added, because each atlas
// has its own allocation.
Font::Atlas& Font::atlas(int size) {
    auto it = atlases_.find(size);
    if (it != atlases_.end()) return *it->second;
    auto a = std::make_unique<Atlas>();
    a->size = size;
    float scale = stbtt_ScaleForMappingEmToPixels(info_.get(), static_cast<float>(size));
    a->ascent = ascentUnits_ * scale;
    std::vector<int> cps = bakedCodepoints(size);
    std::vector<stbtt_packedchar> packed(cps.size());
    const auto* data = reinterpret_cast<const unsigned char*>(data_.data());
    // Tries square textures from 256 up, doubling the side until all glyphs fit. At 4096 there is
    // no further try and whatever was packed is used.
    for (int dim = 256; dim <= 4096; dim *= 2) {
        std::vector<unsigned char> alpha(static_cast<size_t>(dim) * dim, 0);
        stbtt_pack_context pc;
        if (!stbtt_PackBegin(&pc, alpha.data(), dim, dim, 0, 1, nullptr)) break;
        stbtt_pack_range range{};
        // STBTT_POINT_SIZE makes the packer scale by the em square, as the metrics above do. A
        // plain pixel height would scale by ascent to descent, and the glyphs would not match the
        // baselines.
        range.font_size = STBTT_POINT_SIZE(static_cast<float>(size));
        range.array_of_unicode_codepoints = cps.data();
        range.num_chars = static_cast<int>(cps.size());
        range.chardata_for_range = packed.data();
        int ok = stbtt_PackFontRanges(&pc, data, 0, &range, 1);
        stbtt_PackEnd(&pc);
        if (!ok && dim < 4096) continue;
        std::vector<uint8_t> rgba(static_cast<size_t>(dim) * dim * 4, 255);
        // White everywhere with coverage in alpha, so a tint colours the glyph without darkening
        // its soft edges.
        for (size_t i = 0; i < alpha.size(); ++i) rgba[i * 4 + 3] = alpha[i];
        a->texture.upload(dim, dim, rgba.data(), false);
        const float inv = 1.0f / static_cast<float>(dim);
        for (size_t i = 0; i < cps.size(); ++i) {
            const stbtt_packedchar& c = packed[i];
            // Leaving the entry out lets glyph substitute '?' instead of showing the font's
            // missing-glyph box.
            if (!stbtt_FindGlyphIndex(info_.get(), cps[i])) continue;  // not in the font
            Glyph g{c.xoff, c.yoff, c.xoff2, c.yoff2, c.x0 * inv, c.y0 * inv, c.x1 * inv, c.y1 * inv, c.xadvance};
            a->glyphs.emplace(static_cast<uint32_t>(cps[i]), g);
        }
        break;
    }
    return *atlases_.emplace(size, std::move(a)).first->second;
}

const Font::Glyph* Font::glyph(Atlas& a, uint32_t cp) {
    auto it = a.glyphs.find(cp);
    if (it != a.glyphs.end()) return &it->second;
    it = a.glyphs.find('?');
    return it == a.glyphs.end() ? nullptr : &it->second;
}

float Font::kern(uint32_t a, uint32_t b, float scale) const {
    return static_cast<float>(stbtt_GetCodepointKernAdvance(info_.get(), static_cast<int>(a), static_cast<int>(b))) *
           scale;
}

// Never fails: malformed input becomes U+FFFD. The lead byte gives the length and top bits, and
// each continuation byte adds six more: E2 82 AC goes 0x02, 0x82, 0x20AC.
std::vector<uint32_t> Font::DecodeUtf8(const std::string& s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp = 0xFFFD;
        size_t n = 1;
        if (c < 0x80) cp = c;
        else if ((c >> 5) == 6) cp = c & 0x1F, n = 2;
        else if ((c >> 4) == 14) cp = c & 0x0F, n = 3;
        else if ((c >> 3) == 30) cp = c & 0x07, n = 4;
        if (n > 1) {
            // A sequence cut off by the end of the string yields a single replacement character
            // for all its remaining bytes.
            if (i + n > s.size()) {
                out.push_back(0xFFFD);
                break;
            }
            for (size_t k = 1; k < n; ++k) {
                unsigned char cc = static_cast<unsigned char>(s[i + k]);
                if ((cc >> 6) != 2) {
                    cp = 0xFFFD;
                    // Consume just the bytes before the offending one, which is then decoded
                    // afresh: E2 41 gives U+FFFD and then 'A'.
                    n = k;
                    break;
                }
                cp = (cp << 6) | (cc & 0x3F);
            }
        }
        out.push_back(cp);
        i += n;
    }
    return out;
}

Font::Block Font::layout(const std::string& utf8, float pixelSize, float maxWidth) {
    Block b;
    if (!info_ || pixelSize <= 0) return b;
    int baked = BakedSize(pixelSize);
    Atlas& a = atlas(baked);
    b.texture = &a.texture;
    // At 26 pixels the 28-pixel atlas is drawn at about 0.93; at 200 the 160-pixel one is drawn at
    // 1.25.
    const float k = pixelSize / static_cast<float>(baked);  // scale beyond the largest atlas
    const float unitScale = stbtt_ScaleForMappingEmToPixels(info_.get(), pixelSize);
    const float lh = lineHeight(pixelSize);
    std::vector<uint32_t> cps = DecodeUtf8(utf8);

    // Break into lines: explicit newlines, then words that would overflow maxWidth.
    auto advanceOf = [&](uint32_t cp) {
        const Glyph* g = glyph(a, cp);
        return g ? g->advance * k : 0.0f;
    };
    // Starting with one line means empty text still takes up one line's height.
    std::vector<std::vector<uint32_t>> lines(1);
    float lineW = 0;
    for (size_t i = 0; i < cps.size(); ++i) {
        uint32_t cp = cps[i];
        if (cp == '\r') continue;
        if (cp == '\n') {
            lines.emplace_back();
            lineW = 0;
            continue;
        }
        // The first word of a line is never moved, so a word wider than maxWidth overflows instead
        // of being split or leaving an empty line.
        if (maxWidth > 0 && cp != ' ' && !lines.back().empty()) {
            // At the start of a word, see whether it still fits on this line.
            bool wordStart = lines.back().back() == ' ';
            if (wordStart) {
                float w = 0;
                for (size_t j = i; j < cps.size() && cps[j] != ' ' && cps[j] != '\n'; ++j) w += advanceOf(cps[j]);
                if (lineW + w > maxWidth) {
                    while (!lines.back().empty() && lines.back().back() == ' ') lines.back().pop_back();
                    lines.emplace_back();
                    lineW = 0;
                }
            }
        }
        lines.back().push_back(cp);
        lineW += advanceOf(cp);
    }

    float baseline = -a.ascent * k;
    for (const auto& line : lines) {
        float pen = 0;
        Line info;
        info.first = b.quads.size();
        for (size_t i = 0; i < line.size(); ++i) {
            const Glyph* g = glyph(a, line[i]);
            if (!g) continue;
            // Glyphs without an area, such as the space, move the pen but produce no quad.
            if (g->x1 > g->x0) {
                Quad q;
                q.x0 = pen + g->x0 * k;
                q.x1 = pen + g->x1 * k;
                // Baked offsets grow downward, so subtracting flips them: the glyph's y0 is its
                // upper edge and becomes the quad's y1. The v coordinates swap to match, or
                // letters would appear upside down.
                q.y1 = baseline - g->y0 * k;
                q.y0 = baseline - g->y1 * k;
                q.u0 = g->u0, q.v0 = g->v1, q.u1 = g->u1, q.v1 = g->v0;
                b.quads.push_back(q);
            }
            pen += g->advance * k;
            // Kerning comes in font units, so it takes unitScale rather than k, which converts
            // baked pixels.
            if (i + 1 < line.size()) pen += kern(line[i], line[i + 1], unitScale);
        }
        info.count = b.quads.size() - info.first;
        info.width = pen;
        b.lines.push_back(info);
        b.width = std::max(b.width, pen);
        baseline -= lh;
    }
    b.height = lh * static_cast<float>(lines.size());
    return b;
}

// Width 0 turns wrapping off, though newlines still break. Measuring can bake an atlas, as drawing
// would.
float Font::measure(const std::string& utf8, float pixelSize) { return layout(utf8, pixelSize, 0).width; }

}  // namespace bl
