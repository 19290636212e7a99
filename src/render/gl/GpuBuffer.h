#pragma once
// A vertex array with its vertex and index buffers, for one of the renderer's vertex formats.
// upload() replaces the contents (the driver gets fresh storage, so a buffer rewritten every
// frame never waits for the previous frame's draws).
#include <cstddef>
#include <cstdint>

namespace bl {

// The lit scene format: world position, normal, colour and emission (emission alpha 255 marks
// an unlit vertex).
struct WorldVertex {
    float px, py, pz;
    float nx, ny, nz;
    uint8_t r, g, b, a;
    uint8_t er, eg, eb, unlit;
};

// Textured, unlit, blended: sprites, world text and lines.
struct TexturedVertex {
    float px, py, pz;
    float u, v;
    uint8_t r, g, b, a;
};

// The user interface: screen pixels, texture, colour, place inside the image's rectangle and
// the image's fill (method, origin, clockwise, amount).
struct UiVertex {
    float x, y;
    float u, v;
    uint8_t r, g, b, a;
    float lu, lv;
    float fill[4];
};

class GpuBuffer {
public:
    enum class Format { World, Textured, Ui };

    explicit GpuBuffer(Format f) : format_(f) {}
    ~GpuBuffer();
    GpuBuffer(const GpuBuffer&) = delete;
    GpuBuffer& operator=(const GpuBuffer&) = delete;

    void upload(const void* vertices, size_t vertexBytes, const uint32_t* indices, size_t indexCount);
    // Draws indexCount indices from `first` as triangles.
    void draw(size_t first, size_t count) const;
    void draw() const { draw(0, indexCount_); }
    size_t indexCount() const { return indexCount_; }
    size_t bytes() const { return vertexBytes_ + indexCount_ * 4; }

private:
    void create();
    Format format_;
    unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
    size_t indexCount_ = 0, vertexBytes_ = 0;
};

}  // namespace bl
