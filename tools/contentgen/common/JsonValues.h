#pragma once
// Small values of scene and resource JSON: numbers rounded for readable files, vectors,
// colours, object and template references. Shared by every content module.
#include <string>

#include "AssetWriter.h"
#include "platform/Math.h"

namespace contentgen {

// A number rounded to 1e-4, so files hold 12.5 rather than 12.500000476837158. Exact values
// the game compares (heights such as 2.339205) go through Exact().
Json Num(double v);
// A number written as given (up to double precision), for fixed values of the game.
inline Json Exact(double v) { return v; }
Json Vec(float x, float y, float z);
Json Vec(bl::Vec3 v);
// A colour as [r, g, b, a], components rounded to 1e-4.
Json Col(bl::Color c);
// "#rrggbb" -> colour; components are n / 255.
bl::Color Hex(const char* rgb, float alpha = 1.0f);
// {"ref": "id"}: an object of the same file (or "id/Child" inside a template copy).
Json Ref(const std::string& id);
// {"template": "templates/X.json"}: a template itself, as an object reference.
Json TemplateRef(const std::string& path);
// Whether a component type is compiled into this build. Content for behaviours that are not
// written yet waits behind this, so every generated scene loads in the build that wrote it.
bool ComponentTypeExists(const std::string& type);

}  // namespace contentgen
