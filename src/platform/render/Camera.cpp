/*
 * Picks the main camera and converts between world points and screen pixels. Both conversions
 * share the focal factor f, taken from half the vertical field of view, and the width-to-height
 * aspect, so a change to one must be matched in the other.
 */
#include "platform/render/Camera.h"

#include <cmath>

#include "platform/Engine.h"

namespace bl {

Camera* Camera::Main(Engine& engine) {
    for (GameObject* o : engine.FindGameObjectsWithTag("MainCamera"))
        if (auto* c = o->GetComponent<Camera>())
            if (c->isActiveAndEnabled()) return c;
    return engine.FindObjectOfType<Camera>();
}

Vec3 Camera::WorldToScreenPoint(Vec3 world, float w, float h) const {
    GameObject* o = gameObject();
    Vec3 local = Inverse(o->rotation()) * (world - o->position());
    float f = 1.0f / std::tan(fieldOfView * 0.5f * kDeg2Rad);
    float aspect = h > 0 ? w / h : 1.0f;
    // A point level with the camera would divide by zero, so it reads as the screen centre.
    if (std::fabs(local.z) < 1e-6f) return {w * 0.5f, h * 0.5f, local.z};
    // At 90 degrees f is 1, so local (1, 0, 2) on a square screen gives nx 0.5, three quarters
    // across. Behind the camera the negative z mirrors x and y.
    float nx = local.x * f / aspect / local.z, ny = local.y * f / local.z;
    return {(nx + 1) * 0.5f * w, (ny + 1) * 0.5f * h, local.z};
}

Vec3 Camera::ScreenPointToDirection(float x, float y, float w, float h) const {
    float f = 1.0f / std::tan(fieldOfView * 0.5f * kDeg2Rad);
    float aspect = h > 0 ? w / h : 1.0f;
    float nx = w > 0 ? x / w * 2 - 1 : 0, ny = h > 0 ? y / h * 2 - 1 : 0;
    Vec3 local{nx * aspect / f, ny / f, 1};
    return (gameObject()->rotation() * local).normalized();
}

void Camera::Describe(TypeBuilder<Camera>& t) {
    t.field("fieldOfView", &Camera::fieldOfView)
        .field("backgroundColor", &Camera::backgroundColor)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("depth", &Camera::depth);
}

BL_REGISTER(Camera)

}  // namespace bl
