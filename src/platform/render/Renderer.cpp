#include "platform/render/Renderer.h"

#include <vector>

namespace bl {

namespace {
// Own materials of renderers that are gone, held by nothing else, kept for the next own copies:
// a burst's hundred cubes each take a copy of its material, and a copy taken from here is
// made what a new one would be in the storage it has (its name, colour, shader and property
// list reused), with no heap block. One list per thread, as the engine runs on one.
// Renderers that outlive the thread's list (an engine destroyed at exit) let theirs go.
constexpr size_t kSpareMaterials = 2048;
thread_local bool spareGone = false;
struct Spare {
    std::vector<std::shared_ptr<Material>> list;
    ~Spare() { spareGone = true; }
};
std::vector<std::shared_ptr<Material>>& SpareMaterials() {
    thread_local Spare spare;
    return spare.list;
}

void KeepForLater(std::shared_ptr<Material>& m) {
    if (!m || m.use_count() != 1 || spareGone) return;
    auto& spare = SpareMaterials();
    if (spare.size() >= kSpareMaterials) return;
    if (spare.capacity() == 0) spare.reserve(kSpareMaterials);
    spare.push_back(std::move(m));
}

std::shared_ptr<Material> OwnCopy(const std::shared_ptr<Material>& shared) {
    std::shared_ptr<Material> m;
    if (shared && !spareGone && !SpareMaterials().empty()) {
        auto& spare = SpareMaterials();
        m = std::move(spare.back());
        spare.pop_back();
        m->BecomeCopyOf(*shared);
    } else {
        m = shared ? shared->Copy() : std::make_shared<Material>("standard");
    }
    if (m->resourceName.empty()) m->resourceName = "(own material)";
    return m;
}
}  // namespace

Renderer::~Renderer() {
    if (ownsMaterial_) KeepForLater(sharedMaterial);
    KeepForLater(spare_);
}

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
