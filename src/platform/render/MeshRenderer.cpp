/*
 * Registers a renderer whose described fields all come from Renderer.
 */
#include "platform/render/MeshRenderer.h"

namespace bl {

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& t) { t.base<Renderer>(); }

BL_REGISTER(MeshRenderer)

}  // namespace bl
