#pragma once
// A delivered passenger running from the bus into its ring: straight toward the ring's run-to
// point at its own height, 12 units per second, removed on arrival.
#include "platform/Component.h"

namespace bl {

class GameObject;

class RunToDestination : public Component {
public:
    Ref<GameObject> RunHere;  // set by the bus right after creating the runner
    Vec3 GoToThisPoint;       // private: the current target point

    static constexpr float kRunSpeed = 12.0f;
    static constexpr float kArrivedDistance = 0.01f;

    void OnFrame() override;

    BL_COMPONENT(RunToDestination)
};

}  // namespace bl
