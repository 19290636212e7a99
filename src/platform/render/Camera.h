#pragma once
// A perspective camera looking along its object's +Z. `backgroundColor` is the sky colour the
// frame is cleared with. The main camera is the first active one tagged "MainCamera", else the
// first active camera.
#include "platform/Component.h"
#include "platform/Math.h"

namespace bl {

class Camera : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees
    Color backgroundColor{0.53f, 0.78f, 0.95f, 1};
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    int depth = 0;  // cameras draw in increasing depth

    static Camera* Main(Engine& engine);
    // Screen pixels (origin bottom-left) of a world point, and its distance in front of the
    // camera in z (negative: behind it).
    Vec3 WorldToScreenPoint(Vec3 world, float screenWidth, float screenHeight) const;
    // The world direction (unit) through a screen pixel.
    Vec3 ScreenPointToDirection(float x, float y, float screenWidth, float screenHeight) const;

    BL_COMPONENT(Camera)
};

}  // namespace bl
