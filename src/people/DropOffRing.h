#pragma once
// A drop-off ring: which passenger colour it accepts, where delivered passengers run to, and
// its ground marking tinted in that colour at start. The bus reads the flags and the run-to
// point when it drives in.
#include <memory>

#include "platform/Component.h"

namespace bl {

class GameObject;
class Material;
class SpriteRenderer;

class DropOffRing : public Component {
public:
    std::shared_ptr<Material> BlueManMat;
    std::shared_ptr<Material> OrangeManMat;
    std::shared_ptr<Material> PupleManMat;
    bool isBlue = true;
    bool isOrange = false;
    bool isPurple = false;
    Ref<SpriteRenderer> MyRend;
    Ref<GameObject> RunToDestination;

    void OnStart() override;

    BL_COMPONENT(DropOffRing)
};

}  // namespace bl
