/*
 * Exposes the sprite, tint and flip settings by field name, added to those of the Renderer base
 * type.
 */
#include "platform/render/SpriteRenderer.h"

namespace bl {

void SpriteRenderer::Describe(TypeBuilder<SpriteRenderer>& t) {
    t.base<Renderer>()
        .field("sprite", &SpriteRenderer::sprite)
        .field("color", &SpriteRenderer::color)
        .field("flipX", &SpriteRenderer::flipX)
        .field("flipY", &SpriteRenderer::flipY);
}

BL_REGISTER(SpriteRenderer)

}  // namespace bl
