/*
 * Component-wise arithmetic that also works in constant expressions, and the codec that carries a
 * vector between a field and its two-number JSON array.
 */
#pragma once
// A 2D vector for user-interface layout (canvas units or screen pixels); read from [x, y].
#include "platform/FieldCodec.h"

namespace bl {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    // Exact comparison without a tolerance: two results that differ by one rounding step are
    // unequal.
    constexpr bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vec2& o) const { return !(*this == o); }
};

template <>
struct FieldCodec<Vec2> {
    static const char* kind() { return "vector2"; }
    static void read(Vec2& v, const Json& j, LoadCtx&) {
        // The size is tested before the elements, so the number tests index only an array of
        // exactly two.
        if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) detail::badType("[x, y]", j);
        v = {j[0].get<float>(), j[1].get<float>()};
    }
    static Json write(const Vec2& v, DumpCtx&) { return Json::array({v.x, v.y}); }
    static void copy(const Vec2& s, Vec2& d, const Remap&) { d = s; }
};

}  // namespace bl
