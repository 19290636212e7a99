/*
 * Tints the ring's sprite once at start with the colour of the material its flags select. The
 * flags and RunToDestination are only registered here, not acted on.
 */
#include "people/DropOffRing.h"

#include "platform/Engine.h"
#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"

namespace bl {

void DropOffRing::Describe(TypeBuilder<DropOffRing>& t) {
    t.field("BlueManMat", &DropOffRing::BlueManMat)
        .field("OrangeManMat", &DropOffRing::OrangeManMat)
        .field("PupleManMat", &DropOffRing::PupleManMat)
        .field("isBlue", &DropOffRing::isBlue)
        .field("isOrange", &DropOffRing::isOrange)
        .field("isPurple", &DropOffRing::isPurple)
        .field("MyRend", &DropOffRing::MyRend)
        .field("RunToDestination", &DropOffRing::RunToDestination);
}

void DropOffRing::OnStart() {
    SpriteRenderer* rend = MyRend.get();
    // Without a renderer there is nothing to tint, so the materials are not checked either.
    if (!rend) {
        engine().log().error("DropOffRing on \"" + name() + "\": field \"MyRend\" is not set; the ring stays untinted.");
        return;
    }
    // With several flags set, the last in the order blue, orange, purple decides the tint.
    auto tint = [&](bool on, const std::shared_ptr<Material>& mat, const char* field) {
        if (!on) return;
        if (!mat) {
            engine().log().error("DropOffRing on \"" + name() + "\": field \"" + field + "\" is not set.");
            return;
        }
        rend->color = mat->color;
    };
    // isBlue is true by default, so an orange ring with both flags set still ends up orange. If
    // OrangeManMat were unset, the error would be logged and the blue tint would remain.
    tint(isBlue, BlueManMat, "BlueManMat");
    tint(isOrange, OrangeManMat, "OrangeManMat");
    tint(isPurple, PupleManMat, "PupleManMat");
}

BL_REGISTER(DropOffRing)

}  // namespace bl
