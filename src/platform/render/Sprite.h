#pragma once
// A picture for images and sprite renderers: a PNG under assets/sprites/ or a shape drawn by
// code ("square", "circle", "ring", "triangle", "arrow", "star", "rounded"). Headless code only
// needs its name and size; the window layer loads the pixels or draws the shape.
#include <memory>
#include <string>

#include "platform/FieldCodec.h"
#include "platform/Resource.h"

namespace bl {

class Sprite : public Resource {
public:
    static constexpr const char* kKind = "sprite";

    std::string imagePath;  // absolute path of the PNG; empty for a shape
    std::string shape;      // the shape drawn when there is no image
    int width = 64, height = 64;  // pixels
    float pixelsPerUnit = 100;    // world size of a sprite renderer: width / pixelsPerUnit

    float worldWidth() const { return static_cast<float>(width) / pixelsPerUnit; }
    float worldHeight() const { return static_cast<float>(height) / pixelsPerUnit; }

    static bool IsShape(const std::string& s);
    // Width and height from a PNG file's header; false when it is not a PNG.
    static bool ReadPngSize(const std::string& path, int& w, int& h);
    // The resource loader: "shape:<shape>", assets/sprites/<name>.png, or assets/sprites/<name>.json
    // ({"image": "file.png" | "shape": "circle", "width", "height", "pixelsPerUnit"}).
    static std::shared_ptr<Resource> Load(const std::string& name, Resources& all);
};

}  // namespace bl
