#pragma once
// A 4x4 matrix in column-major order (as OpenGL takes it) for placing meshes and cameras.
// Points are columns: p' = M * p. The world frame is left-handed (Y up, +Z forward); the
// projection maps the camera's +Z view direction into OpenGL's clip space.
#include "platform/Math.h"

namespace bl {

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 Identity() { return {}; }
    // Translation * rotation * scale, the placement of a scene object in its parent.
    static Mat4 TRS(Vec3 t, const Quat& r, Vec3 s);
    // The inverse of a rigid placement (rotation and translation only), for a camera's view.
    static Mat4 RigidInverse(Vec3 t, const Quat& r);
    // Perspective looking along +Z: vertical field of view in degrees.
    static Mat4 Perspective(float fovYDegrees, float aspect, float zNear, float zFar);
    // Orthographic box looking along +Z.
    static Mat4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    // A camera at `eye` looking along `dir` (unit), as a view matrix.
    static Mat4 LookAlong(Vec3 eye, Vec3 dir, Vec3 up);

    Mat4 operator*(const Mat4& o) const;
    Vec3 point(Vec3 p) const {
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    }
    Vec3 vector(Vec3 v) const {
        return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
                m[2] * v.x + m[6] * v.y + m[10] * v.z};
    }
    // Homogeneous transform of a point: x, y, z, w.
    void project(Vec3 p, float out[4]) const;
    // The inverse of an affine matrix (identity when it is singular).
    Mat4 affineInverse() const;
    // The inverse-transpose of the upper 3x3 (normals), as a Mat4 without translation.
    Mat4 normalMatrix() const;
    bool operator==(const Mat4& o) const;
    bool operator!=(const Mat4& o) const { return !(*this == o); }
};

}  // namespace bl
