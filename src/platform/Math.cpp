/*
 * Computes the vector, rotation, colour and angle maths that are too long to sit inline in the
 * header. The functions are pure and keep no state. Rotations are built mostly from axis and angle
 * or from a forward direction, then blended, measured and turned back into Euler angles.
 * Degenerate input such as a zero axis gets a fixed answer, and cosines are held in range before
 * acos, so that rounding does not produce NaN.
 */
#include "platform/Math.h"

#include <algorithm>
#include <cfloat>

namespace bl {

// The sign of maxDelta is tested because squaring would hide it: a negative step moves away from
// b. Equal points return early, which avoids dividing by zero. From (0,0,0) to (10,0,0) with a
// step of 3, sq is 100 against 9, so the result is (3,0,0).
Vec3 MoveTowards(Vec3 a, Vec3 b, float maxDelta) {
    Vec3 d = b - a;
    float sq = d.sqrMagnitude();
    if (sq == 0.0f || (maxDelta >= 0.0f && sq <= maxDelta * maxDelta)) return b;
    float m = std::sqrt(sq);
    return a + d / m * maxDelta;
}

float Angle(Vec3 a, Vec3 b) {
    float denom = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
    if (denom < 1e-15f) return 0.0f;
    float c = Clamp(Dot(a, b) / denom, -1.0f, 1.0f);
    return std::acos(c) * kRad2Deg;
}

Vec3 Quat::operator*(Vec3 v) const {
    // v' = v + 2w(q x v) + 2 q x (q x v)
    Vec3 q{x, y, z};
    // t is shared by both terms of the formula, which holds only for a unit quaternion; nothing is
    // normalised here.
    Vec3 t = Cross(q, v) * 2.0f;
    return v + t * w + Cross(q, t);
}

Quat Quat::normalized() const {
    float m = std::sqrt(x * x + y * y + z * z + w * w);
    if (m < FLT_EPSILON) return identity();
    return {x / m, y / m, z / m, w / m};
}

float Dot(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

// Dividing by the squared length makes this a true inverse for non-unit rotations too.
Quat Inverse(const Quat& q) {
    float n = Dot(q, q);
    if (n <= 0.0f) return Quat::identity();
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

Quat AngleAxis(float degrees, Vec3 axis) {
    Vec3 n = axis.normalized();
    if (n.sqrMagnitude() == 0.0f) return Quat::identity();
    float h = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quat Euler(float x, float y, float z) {
    return AngleAxis(y, Vec3::up()) * AngleAxis(x, Vec3::right()) * AngleAxis(z, Vec3::forward());
}

// fmod keeps the sign of its input, so -90 becomes 270. A tiny negative plus 360 can round to
// exactly 360, which the last test brings back to 0.
static float wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

Vec3 Quat::eulerAngles() const {
    // Inverse of Euler(): R = Ry * Rx * Rz. Row 1, column 2 of R is -sin(x).
    Quat q = normalized();
    float sx = 2.0f * (q.w * q.x - q.y * q.z);
    sx = Clamp(sx, -1.0f, 1.0f);
    float ex, ey, ez;
    // Near 90 degrees of pitch, yaw and roll turn about the same axis and the usual atan2
    // arguments all shrink towards zero, leaving only noise.
    if (std::fabs(sx) > 0.99999f) {
        // Gimbal lock: put the whole yaw into y, z = 0.
        ex = std::asin(sx);
        ey = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
        ez = 0.0f;
    } else {
        ex = std::asin(sx);
        ey = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
        ez = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
    }
    return {wrap360(ex * kRad2Deg), wrap360(ey * kRad2Deg), wrap360(ez * kRad2Deg)};
}

Quat LookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.normalized();
    if (f.sqrMagnitude() == 0.0f) return Quat::identity();
    Vec3 r = Cross(up, f);
    if (r.sqrMagnitude() < 1e-12f) {
        // Forward parallel to up: pick any perpendicular right.
        r = Cross(std::fabs(f.x) < 0.9f ? Vec3::right() : Vec3::forward(), f);
        // The second cross product gives the part of the chosen axis that is perpendicular to f.
        r = Cross(f, r);
    }
    r = r.normalized();
    Vec3 u = Cross(f, r);
    // Columns of the rotation matrix are r, u, f.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float tr = m00 + m11 + m22;
    Quat q;
    // Each branch divides by four times a component known to be large, so s stays well away from
    // zero. Looking along (0,0,-1) gives a trace of -1 and m11 of 1, so the third branch runs with
    // s = 4 and yields (0,1,0,0).
    if (tr > 0.0f) {
        float s = std::sqrt(tr + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

Quat Slerp(const Quat& a, const Quat& bIn, float t) {
    t = Clamp01(t);
    Quat b = bIn;
    float c = Dot(a, b);
    // q and -q are the same rotation; flipping one takes the shorter way round.
    if (c < 0.0f) {
        c = -c;
        b = {-b.x, -b.y, -b.z, -b.w};
    }
    // Nearly equal rotations would divide by a sine close to zero below, so they are blended
    // linearly.
    if (c > 0.9995f) {
        Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
        return r.normalized();
    }
    float th = std::acos(c);
    float s = std::sin(th);
    float wa = std::sin((1.0f - t) * th) / s;
    float wb = std::sin(t * th) / s;
    Quat r{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
    return r.normalized();
}

Quat Lerp(const Quat& a, const Quat& bIn, float t) {
    t = Clamp01(t);
    Quat b = bIn;
    if (Dot(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
    Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    return r.normalized();
}

// Angles under roughly 0.16 degrees read as 0, which makes RotateTowards land exactly on its
// target.
float Angle(const Quat& a, const Quat& b) {
    float d = std::fabs(Dot(a.normalized(), b.normalized()));
    if (d > 1.0f - 1e-6f) return 0.0f;
    return 2.0f * std::acos(std::min(d, 1.0f)) * kRad2Deg;
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    float ang = Angle(from, to);
    if (ang == 0.0f) return to;
    return Slerp(from, to, std::min(1.0f, maxDegrees / ang));
}

bool IsUnit(const Quat& q) {
    // n is the squared length, so its tolerance is twice the one on the length.
    float n = Dot(q, q);
    return std::isfinite(n) && std::fabs(n - 1.0f) < 2e-3f;
}

bool ColorEquals(const Color& a, const Color& b) {
    float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
    volatile float sum = dr * dr + dg * dg + db * db + da * da;  // kept in single precision
    return sum < 9.99999944e-11f;
}

Color Lerp(const Color& a, const Color& b, float t) {
    t = Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

// From 350 to 10, fmod leaves -340, which becomes 20; from 10 to 350, 340 becomes -20.
float DeltaAngle(float current, float target) {
    float d = std::fmod(target - current, 360.0f);
    if (d < 0) d += 360.0f;
    if (d > 180.0f) d -= 360.0f;
    return d;
}

float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float RoundHalfEven(float v) { return std::nearbyint(v); }  // default FE_TONEAREST is half-to-even
int RoundToInt(float v) { return TruncToInt(RoundHalfEven(v)); }

int TruncToInt(float v) {
    // NaN fails both range tests and would otherwise reach the cast, which is undefined for it.
    if (std::isnan(v)) return 0;
    if (v >= 2147483520.0f) return 2147483647;  // the largest float below 2^31
    if (v <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<int>(v);
}

bool Approximately(float a, float b) {
    // The fixed floor takes over for values below about 0.95, where a relative tolerance would
    // shrink to nothing near zero.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), FLT_EPSILON * 8.0f);
}

}  // namespace bl
