/*
 * Turns camera matrices and meshes into values that can be compared cheaply. Local bounds go
 * through transformBounds into world space, where boxVisible tests them against the planes
 * extractPlanes took from a view-projection.
 */
#pragma once
// Small pieces the parts of the scene's drawing share: colour channels as bytes, a content hash
// that tells a changed renderer, view frustum planes and box tests, and mesh bounds.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "platform/Math.h"
#include "platform/render/Mesh.h"
#include "render/gl/Mat4.h"

namespace bl::scenedraw {

constexpr int64_t kNoCell = INT64_MIN;  // an item in no batch cell

// Clamping first keeps the cast within 0..255; 0.5 gives 127.5, which rounds to 128.
inline uint8_t unorm(float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); }

struct Hasher {
    uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    template <class T>
    void add(const T& v) {
        // Hashes the raw object bytes, so padding counts and a pointer is hashed as an address;
        // the order of calls matters too.
        bytes(&v, sizeof v);
    }
};

inline void extractPlanes(const Mat4& m, float planes[6][4]) {
    for (int i = 0; i < 3; ++i)
        for (int s = 0; s < 2; ++s) {
            float* p = planes[i * 2 + s];
            float sign = s == 0 ? 1.0f : -1.0f;
            // Clip space keeps -w <= x <= w, so w + x and w - x are the inward planes. They stay
            // unnormalized: only the sign is a usable result, not the distance.
            for (int k = 0; k < 4; ++k) p[k] = m.m[k * 4 + 3] + sign * m.m[k * 4 + i];
        }
}

inline bool boxVisible(const float planes[6][4], Vec3 mn, Vec3 mx) {
    for (int i = 0; i < 6; ++i) {
        const float* p = planes[i];
        // Takes the corner furthest along the plane's normal; if even that is behind, the whole
        // box is out. A box outside near a frustum corner may still pass.
        float x = p[0] > 0 ? mx.x : mn.x, y = p[1] > 0 ? mx.y : mn.y, z = p[2] > 0 ? mx.z : mn.z;
        if (p[0] * x + p[1] * y + p[2] * z + p[3] < 0) return false;
    }
    return true;
}

inline void boundsOf(const Mesh& m, Vec3& mn, Vec3& mx) {
    // A mesh without vertices keeps this inverted box, min above max.
    mn = {1e30f, 1e30f, 1e30f};
    mx = {-1e30f, -1e30f, -1e30f};
    for (const Vec3& v : m.vertices) {
        mn = {std::min(mn.x, v.x), std::min(mn.y, v.y), std::min(mn.z, v.z)};
        mx = {std::max(mx.x, v.x), std::max(mx.y, v.y), std::max(mx.z, v.z)};
    }
}

inline void transformBounds(const Mat4& w, Vec3 lmn, Vec3 lmx, Vec3& mn, Vec3& mx) {
    mn = {1e30f, 1e30f, 1e30f};
    mx = {-1e30f, -1e30f, -1e30f};
    for (int i = 0; i < 8; ++i) {
        Vec3 c{(i & 1) ? lmx.x : lmn.x, (i & 2) ? lmx.y : lmn.y, (i & 4) ? lmx.z : lmn.z};
        Vec3 p = w.point(c);
        mn = {std::min(mn.x, p.x), std::min(mn.y, p.y), std::min(mn.z, p.z)};
        mx = {std::max(mx.x, p.x), std::max(mx.y, p.y), std::max(mx.z, p.z)};
    }
}

}  // namespace bl::scenedraw
