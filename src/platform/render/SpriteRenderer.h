#pragma once
// Draws a sprite in the world on the object's XY plane (seen from its -Z side), centred,
// tinted by `color`. Showing or hiding it is the enabled flag.
#include <memory>

#include "platform/Math.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"

namespace bl {

class SpriteRenderer : public Renderer {
public:
    std::shared_ptr<Sprite> sprite;
    Color color = Color::white();
    bool flipX = false, flipY = false;

    BL_COMPONENT(SpriteRenderer)
};

}  // namespace bl
