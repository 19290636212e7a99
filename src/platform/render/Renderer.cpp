#include "platform/render/Renderer.h"

namespace bl {

std::shared_ptr<Material> Renderer::materialRef() {
    if (!ownsMaterial_) {
        sharedMaterial = sharedMaterial ? sharedMaterial->Copy() : std::make_shared<Material>("standard");
        if (sharedMaterial->resourceName.empty()) sharedMaterial->resourceName = "(own material)";
        ownsMaterial_ = true;
    }
    return sharedMaterial;
}

Material* Renderer::material() { return materialRef().get(); }

void Renderer::setMaterial(std::shared_ptr<Material> m) {
    sharedMaterial = std::move(m);
    ownsMaterial_ = false;
}

void Renderer::Describe(TypeBuilder<Renderer>& t) {
    t.field("material", &Renderer::sharedMaterial).hidden("ownMaterial", &Renderer::ownsMaterial_);
}

BL_REGISTER_ABSTRACT(Renderer)

}  // namespace bl
