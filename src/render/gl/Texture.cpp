/*
 * Owns one GL texture name, made by the first upload() and used again by later ones. upload() sets
 * size, pixels and filtering; update() needs an earlier upload(). Both leave the texture bound to
 * whichever unit is active.
 */
#include "render/gl/Texture.h"

#include "render/gl/GlApi.h"

namespace bl {

Texture::~Texture() {
    if (id_ && gl::DeleteTextures) gl::DeleteTextures(1, &id_);
}

void Texture::upload(int w, int h, const uint8_t* rgba, bool mipmaps, bool smooth) {
    if (!id_) gl::GenTextures(1, &id_);
    width_ = w;
    height_ = h;
    mipmaps_ = mipmaps;
    gl::BindTexture(GL_TEXTURE_2D, id_);
    // Rows are read as tightly packed, whatever alignment an earlier upload left set.
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    const GLint mag = smooth ? GL_LINEAR : GL_NEAREST;
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    // Only the minifying filter can use mipmaps, so `smooth` alone settles the other one.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : mag);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (mipmaps) gl::GenerateMipmap(GL_TEXTURE_2D);
}

void Texture::update(int x, int y, int w, int h, const uint8_t* rgba) {
    gl::BindTexture(GL_TEXTURE_2D, id_);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // The smaller levels are rebuilt from level 0, or they would still show the old pixels at a
    // distance.
    if (mipmaps_) gl::GenerateMipmap(GL_TEXTURE_2D);
}

void Texture::bind(int unit) const {
    gl::ActiveTexture(GL_TEXTURE0 + static_cast<unsigned>(unit));
    gl::BindTexture(GL_TEXTURE_2D, id_);
}

}  // namespace bl
