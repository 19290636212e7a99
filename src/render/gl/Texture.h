#pragma once
// An RGBA8 texture on the GPU.
#include <cstdint>
#include <vector>

namespace bl {

class Texture {
public:
    Texture() = default;
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Uploads width x height RGBA pixels, rows from the top (image order). Replaces any earlier contents.
    void upload(int width, int height, const uint8_t* rgba, bool mipmaps, bool smooth = true);
    // Rewrites a region of an uploaded texture.
    void update(int x, int y, int width, int height, const uint8_t* rgba);
    void bind(int unit) const;
    unsigned id() const { return id_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    unsigned id_ = 0;
    int width_ = 0, height_ = 0;
    bool mipmaps_ = false;
};

}  // namespace bl
