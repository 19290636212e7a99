/*
 * Creates the OpenGL objects on the first upload rather than in the constructor, so a GpuBuffer
 * can be constructed before a context exists. The vertex array remembers the attribute layout and
 * the index buffer, which lets draw bind that one object and nothing else. Each method that binds
 * it unbinds it again, so later buffer calls elsewhere cannot alter it by accident.
 */
#include "render/gl/GpuBuffer.h"

#include "render/gl/GlApi.h"

namespace bl {

namespace {
// OpenGL takes byte offsets into a bound buffer through a pointer parameter.
const void* offset(size_t n) { return reinterpret_cast<const void*>(n); }
}  // namespace

GpuBuffer::~GpuBuffer() {
    // Null when the entry points were never loaded, in which case no buffer was created either.
    if (!gl::DeleteBuffers) return;
    if (vbo_) gl::DeleteBuffers(1, &vbo_);
    if (ibo_) gl::DeleteBuffers(1, &ibo_);
    if (vao_) gl::DeleteVertexArrays(1, &vao_);
}

void GpuBuffer::create() {
    gl::GenVertexArrays(1, &vao_);
    gl::GenBuffers(1, &vbo_);
    gl::GenBuffers(1, &ibo_);
    gl::BindVertexArray(vao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo_);
    // This binding is stored in the vertex array, unlike the GL_ARRAY_BUFFER one, which each
    // attribute captures when its pointer is set.
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    auto attrib = [](unsigned loc, int n, GLenum type, bool norm, size_t stride, size_t off) {
        gl::EnableVertexAttribArray(loc);
        gl::VertexAttribPointer(loc, n, type, norm ? GL_TRUE : GL_FALSE, static_cast<GLsizei>(stride), offset(off));
    };
    // The location numbers have to agree with the shader inputs. Normalised bytes reach the shader
    // as 0 to 1, so an unlit value of 255 arrives as 1.0.
    switch (format_) {
        case Format::World:
            attrib(0, 3, GL_FLOAT, false, sizeof(WorldVertex), offsetof(WorldVertex, px));
            attrib(1, 3, GL_FLOAT, false, sizeof(WorldVertex), offsetof(WorldVertex, nx));
            attrib(2, 4, GL_UNSIGNED_BYTE, true, sizeof(WorldVertex), offsetof(WorldVertex, r));
            attrib(3, 4, GL_UNSIGNED_BYTE, true, sizeof(WorldVertex), offsetof(WorldVertex, er));
            break;
        case Format::Textured:
            attrib(0, 3, GL_FLOAT, false, sizeof(TexturedVertex), offsetof(TexturedVertex, px));
            attrib(1, 2, GL_FLOAT, false, sizeof(TexturedVertex), offsetof(TexturedVertex, u));
            attrib(2, 4, GL_UNSIGNED_BYTE, true, sizeof(TexturedVertex), offsetof(TexturedVertex, r));
            break;
        case Format::Ui:
            attrib(0, 2, GL_FLOAT, false, sizeof(UiVertex), offsetof(UiVertex, x));
            attrib(1, 2, GL_FLOAT, false, sizeof(UiVertex), offsetof(UiVertex, u));
            attrib(2, 4, GL_UNSIGNED_BYTE, true, sizeof(UiVertex), offsetof(UiVertex, r));
            attrib(3, 2, GL_FLOAT, false, sizeof(UiVertex), offsetof(UiVertex, lu));
            attrib(4, 4, GL_FLOAT, false, sizeof(UiVertex), offsetof(UiVertex, fill));
            break;
    }
    gl::BindVertexArray(0);
}

void GpuBuffer::upload(const void* vertices, size_t vertexBytes, const uint32_t* indices, size_t indexCount) {
    if (!vao_) create();
    gl::BindVertexArray(vao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo_);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBytes), vertices, GL_DYNAMIC_DRAW);
    // Goes to ibo_ through the vertex array bound above, so that bind has to come first.
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCount * sizeof(uint32_t)), indices,
                   GL_DYNAMIC_DRAW);
    gl::BindVertexArray(0);
    indexCount_ = indexCount;
    vertexBytes_ = vertexBytes;
}

void GpuBuffer::draw(size_t first, size_t count) const {
    if (!vao_ || count == 0) return;
    gl::BindVertexArray(vao_);
    // The offset is in bytes: first = 6 starts at byte 24.
    gl::DrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT, offset(first * sizeof(uint32_t)));
    gl::BindVertexArray(0);
}

}  // namespace bl
