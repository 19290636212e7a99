#pragma once
// Draws the mesh of the object's MeshFilter with the renderer's material.
#include "platform/render/Renderer.h"

namespace bl {

class MeshRenderer : public Renderer {
public:
    BL_COMPONENT(MeshRenderer)
};

}  // namespace bl
