#pragma once
// Where the town's car washes are, as the window needs them: the way through each wash (its
// trigger volume, which the bus drives into to shake off the police) and the height above which
// its roof lies. The window knows the washes only as scene data: an active object with an enabled
// "CopWash" behaviour and a trigger box.
#include <vector>

#include "platform/Math.h"

namespace bl {

class Engine;
class GameObject;

struct CarWashPlace {
    GameObject* wash = nullptr;
    Vec3 center;       // the middle of the way through, world space
    Vec3 halfSize;     // its half extents in the wash's own axes (scaled)
    Quat rotation;     // the wash's rotation
    float roofY = 0;   // world height of the side walls' top: what rises above it is the roof
};

std::vector<CarWashPlace> CarWashes(Engine& engine);
// Whether a point lies in the way through.
bool Inside(const CarWashPlace& wash, Vec3 point);
// The wash nearest to a point (on the ground plane), or nullptr.
const CarWashPlace* Nearest(const std::vector<CarWashPlace>& washes, Vec3 point);

}  // namespace bl
