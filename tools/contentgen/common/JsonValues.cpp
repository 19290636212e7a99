/*
 * Turns numbers, vectors, colours and references into the small JSON values content files are made
 * of; vectors and colours pass through Num component by component, so they share its rounding.
 */
#include "common/JsonValues.h"

#include <cmath>
#include <cstdlib>

#include "platform/TypeInfo.h"

namespace contentgen {

Json Num(double v) {
    double r = std::round(v * 10000.0) / 10000.0;
    if (r == 0.0) r = 0.0;  // no "-0"
    // Whole values become integers, so 12.0 is written as 12; the 1e9 bound keeps the cast within
    // range.
    if (r == std::floor(r) && std::fabs(r) < 1e9) return static_cast<long long>(r);
    return r;
}

Json Vec(float x, float y, float z) { return Json::array({Num(x), Num(y), Num(z)}); }
Json Vec(bl::Vec3 v) { return Vec(v.x, v.y, v.z); }

Json Col(bl::Color c) { return Json::array({Num(c.r), Num(c.g), Num(c.b), Num(c.a)}); }

bl::Color Hex(const char* rgb, float alpha) {
    if (*rgb == '#') ++rgb;
    unsigned long v = std::strtoul(rgb, nullptr, 16);
    return {static_cast<float>((v >> 16) & 255) / 255.0f, static_cast<float>((v >> 8) & 255) / 255.0f,
            static_cast<float>(v & 255) / 255.0f, alpha};
}

Json Ref(const std::string& id) { return Json{{"ref", id}}; }
Json TemplateRef(const std::string& path) { return Json{{"template", path}}; }

bool ComponentTypeExists(const std::string& type) { return bl::Registry::get().find(type) != nullptr; }

}  // namespace contentgen
