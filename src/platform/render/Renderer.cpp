/*
 * Gives a renderer a private material on demand, so edits stay off the shared one. The private
 * copy replaces the pointer in sharedMaterial, and ownsMaterial_ records which kind it holds.
 */
#include "platform/render/Renderer.h"

namespace bl {

namespace {
std::shared_ptr<Material> OwnCopy(const std::shared_ptr<Material>& shared) {
    auto m = shared ? shared->Copy() : std::make_shared<Material>("standard");
    if (m->resourceName.empty()) m->resourceName = "(own material)";
    return m;
}
}  // namespace

std::shared_ptr<Material> Renderer::materialRef() {
    if (!ownsMaterial_) {
        // Without a shared material there is nothing to refresh the spare from, so a fresh one is
        // made instead.
        if (spare_ && sharedMaterial) {
            // The copy made ahead, brought up to date: the same as a copy made now.
            spare_->BecomeCopyOf(*sharedMaterial);
            if (spare_->resourceName.empty()) spare_->resourceName = "(own material)";
            sharedMaterial = std::move(spare_);
        } else {
            sharedMaterial = OwnCopy(sharedMaterial);
        }
        spare_.reset();
        ownsMaterial_ = true;
    }
    return sharedMaterial;
}

void Renderer::prepareOwnMaterial() {
    if (ownsMaterial_ || spare_) return;
    spare_ = OwnCopy(sharedMaterial);
}

Material* Renderer::material() { return materialRef().get(); }

// A spare survives this call; materialRef overwrites it from the new material before use, so old
// values do not return.
void Renderer::setMaterial(std::shared_ptr<Material> m) {
    sharedMaterial = std::move(m);
    ownsMaterial_ = false;
}

void Renderer::Describe(TypeBuilder<Renderer>& t) {
    t.field("material", &Renderer::sharedMaterial).hidden("ownMaterial", &Renderer::ownsMaterial_);
}

BL_REGISTER_ABSTRACT(Renderer)

}  // namespace bl
