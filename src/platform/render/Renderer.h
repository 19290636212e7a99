#pragma once
// The base of everything drawn with a material: mesh, skinned-mesh, sprite and line renderers.
// Enabled is the component's enabled flag (a disabled renderer is not drawn).
//
// Materials: `sharedMaterial` (scene field "material") may be shared with other objects.
// material() gives this renderer its own copy the first time it is called and returns that copy
// from then on, so changing it changes only this object. setMaterial() assigns a material to use
// as it is (shared again); the next material() call copies it.
// prepareOwnMaterial() makes that copy ahead of need (at a level's start) without taking it into
// use: the first material() call then brings it up to date instead of allocating one, and
// nothing else about the renderer changes until then.
#include <memory>

#include "platform/Component.h"
#include "platform/render/Material.h"

namespace bl {

class Renderer : public Component {
public:
    std::shared_ptr<Material> sharedMaterial;

    // This renderer's own material (copied from the shared one on first use; a fresh white
    // standard material when there is none). Never null.
    Material* material();
    std::shared_ptr<Material> materialRef();
    void setMaterial(std::shared_ptr<Material> m);
    bool hasOwnMaterial() const { return ownsMaterial_; }
    void prepareOwnMaterial();
    // An own material held by nothing else is kept for a later renderer's own copy.
    ~Renderer() override;

    BL_COMPONENT(Renderer)

private:
    bool ownsMaterial_ = false;
    std::shared_ptr<Material> spare_;  // the copy made ahead, not yet in use
};

}  // namespace bl
