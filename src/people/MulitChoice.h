#pragma once
// A passenger's colour: one of the shared passenger materials, put on the body renderer of the
// figure's child 1 (where every bus reads it). A figure thrown out of a crashed bus is flung up
// and away, and two seconds later settles as a waiting passenger with a fresh colour.
#include <memory>
#include <vector>

#include "platform/Component.h"

namespace bl {

class Material;
class RigidBody;
class SkinnedMeshRenderer;

class MulitChoice : public Component {
public:
    std::vector<std::shared_ptr<Material>> ManMaterials;
    Ref<SkinnedMeshRenderer> ManMesh;  // must be the renderer on child 1
    bool isPopOutMan = false;
    Ref<RigidBody> MyBody;

    static constexpr float kUpwardImpulse = 8.0f;
    static constexpr float kScatterImpulse = 2.5f;
    static constexpr float kSettleDelay = 2.0f;
    static constexpr float kWaitingHeight = 2.039f;

    void OnStart() override;
    // A new random colour from ManMaterials.
    void AssignColorFast();
    // A pop-out figure becomes a waiting passenger.
    Routine ReTag();

    BL_COMPONENT(MulitChoice)
};

}  // namespace bl
