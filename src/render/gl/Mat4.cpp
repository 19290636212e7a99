/*
 * Builds and combines matrices stored by column, so element (row, column) is m[column * 4 + row]
 * and the translation sits in m[12] to m[14]. Factories that leave elements unset rely on a new
 * Mat4 being the identity.
 */
#include "render/gl/Mat4.h"

#include <cmath>
#include <cstring>

namespace bl {

// Each column is a scaled axis after rotation, so scale applies first, then rotation, then
// translation.
Mat4 Mat4::TRS(Vec3 t, const Quat& r, Vec3 s) {
    Vec3 x = r * Vec3{s.x, 0, 0}, y = r * Vec3{0, s.y, 0}, z = r * Vec3{0, 0, s.z};
    Mat4 o;
    o.m[0] = x.x, o.m[1] = x.y, o.m[2] = x.z, o.m[3] = 0;
    o.m[4] = y.x, o.m[5] = y.y, o.m[6] = y.z, o.m[7] = 0;
    o.m[8] = z.x, o.m[9] = z.y, o.m[10] = z.z, o.m[11] = 0;
    o.m[12] = t.x, o.m[13] = t.y, o.m[14] = t.z, o.m[15] = 1;
    return o;
}

// Solving p' = R * p + t for p gives inv(R) * p' - inv(R) * t, hence the rotated, negated
// translation.
Mat4 Mat4::RigidInverse(Vec3 t, const Quat& r) {
    Quat inv = Inverse(r);
    Vec3 x = inv * Vec3{1, 0, 0}, y = inv * Vec3{0, 1, 0}, z = inv * Vec3{0, 0, 1};
    Vec3 tt = inv * (-t);
    Mat4 o;
    o.m[0] = x.x, o.m[1] = x.y, o.m[2] = x.z;
    o.m[4] = y.x, o.m[5] = y.y, o.m[6] = y.z;
    o.m[8] = z.x, o.m[9] = z.y, o.m[10] = z.z;
    o.m[12] = tt.x, o.m[13] = tt.y, o.m[14] = tt.z;
    return o;
}

Mat4 Mat4::Perspective(float fovY, float aspect, float n, float f) {
    float c = 1.0f / std::tan(fovY * 0.5f * kDeg2Rad);
    Mat4 o;
    // Clears the identity's diagonal; a leftover 1 in m[15] would make w equal z + 1.
    std::memset(o.m, 0, sizeof o.m);
    o.m[0] = c / aspect;
    o.m[5] = c;
    o.m[10] = (f + n) / (f - n);
    // Puts view depth into w for the perspective divide. A point at z = n gets clip z = -n and
    // lands at -1, one at z = f lands at +1.
    o.m[11] = 1;
    o.m[14] = -2 * f * n / (f - n);
    return o;
}

Mat4 Mat4::Ortho(float l, float r, float b, float t, float n, float f) {
    Mat4 o;
    o.m[0] = 2 / (r - l);
    o.m[5] = 2 / (t - b);
    o.m[10] = 2 / (f - n);
    o.m[12] = -(r + l) / (r - l);
    o.m[13] = -(t + b) / (t - b);
    o.m[14] = -(f + n) / (f - n);
    return o;
}

Mat4 Mat4::LookAlong(Vec3 eye, Vec3 dir, Vec3 up) {
    Vec3 z = dir.normalized();
    Vec3 x = Cross(up, z).normalized();  // left-handed: right = up x forward
    // Looking along `up` leaves no sideways direction, so the X axis stands in for it.
    if (x.sqrMagnitude() < 1e-8f) x = Cross(Vec3{1, 0, 0}, z).normalized();
    Vec3 y = Cross(z, x);
    Mat4 o;
    o.m[0] = x.x, o.m[4] = x.y, o.m[8] = x.z;
    o.m[1] = y.x, o.m[5] = y.y, o.m[9] = y.z;
    o.m[2] = z.x, o.m[6] = z.y, o.m[10] = z.z;
    // Moves the eye to the origin, measured along the camera's own axes.
    o.m[12] = -Dot(x, eye), o.m[13] = -Dot(y, eye), o.m[14] = -Dot(z, eye);
    return o;
}

// The right-hand matrix acts first: (A * B) applied to p is A applied to B * p.
Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += m[k * 4 + row] * o.m[c * 4 + k];
            r.m[c * 4 + row] = s;
        }
    return r;
}

void Mat4::project(Vec3 p, float out[4]) const {
    for (int row = 0; row < 4; ++row) out[row] = m[row] * p.x + m[4 + row] * p.y + m[8 + row] * p.z + m[12 + row];
}

// Normals need this under uneven scale: a scale of (2, 1, 1) gives (0.5, 1, 1), which keeps them
// perpendicular to the stretched surface.
Mat4 Mat4::normalMatrix() const {
    const float a = m[0], b = m[4], c = m[8], d = m[1], e = m[5], f = m[9], g = m[2], h = m[6], i = m[10];
    float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    float D = -(b * i - c * h), E = a * i - c * g, F = -(a * h - b * g);
    float G = b * f - c * e, H = -(a * f - c * d), I = a * e - b * d;
    float det = a * A + b * B + c * C;
    Mat4 o;
    if (std::fabs(det) < 1e-20f) return o;
    float k = 1.0f / det;
    // inverse = adj / det; transpose of inverse has the cofactors in place.
    o.m[0] = A * k, o.m[4] = B * k, o.m[8] = C * k;
    o.m[1] = D * k, o.m[5] = E * k, o.m[9] = F * k;
    o.m[2] = G * k, o.m[6] = H * k, o.m[10] = I * k;
    return o;
}

Mat4 Mat4::affineInverse() const {
    // The upper 3x3's inverse is the transpose of the normal matrix; the translation follows.
    Mat4 n = normalMatrix();
    Mat4 o;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) o.m[c * 4 + r] = n.m[r * 4 + c];
    // Undoes the translation in the inverted frame: scale 2 with translation 6 inverts to scale
    // 0.5 with translation -3.
    Vec3 t = o.vector(Vec3{m[12], m[13], m[14]});
    o.m[12] = -t.x, o.m[13] = -t.y, o.m[14] = -t.z;
    return o;
}

// Compares bits, so 0 and -0 count as different.
bool Mat4::operator==(const Mat4& o) const { return std::memcmp(m, o.m, sizeof m) == 0; }

}  // namespace bl
