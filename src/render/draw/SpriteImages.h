#pragma once
// The textures of sprites: a sprite's PNG file read with stb_image, or its shape ("square",
// "circle", "ring", "triangle", "arrow", "star", "rounded", and the interface's icons "person",
// "seat", "heart") drawn with smooth edges at the sprite's size. Shapes are white with coverage in alpha, so the drawing colour tints them.
// Textures are made on first use and kept for the run; a PNG that cannot be read falls back to
// a white square (and is reported once).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "render/gl/Texture.h"

namespace bl {

class Sprite;
class ErrorLog;

class SpriteImages {
public:
    // The sprite's texture; the plain white texture for null.
    const Texture& get(const Sprite* sprite, ErrorLog* log = nullptr);
    const Texture& white();

    // A shape's pixels (RGBA, rows from the top), for tests and for drawing code.
    static std::vector<uint8_t> RasterShape(const std::string& shape, int width, int height);
    // Whether (u, v) in [0, 1]^2 (v up) lies inside a shape of that aspect (width / height).
    static bool ShapeInside(const std::string& shape, float u, float v, float aspect);

private:
    static bool IconInside(const std::string& shape, float u, float v);
    std::map<std::string, std::unique_ptr<Texture>> textures_;
    std::unique_ptr<Texture> white_;
};

}  // namespace bl
