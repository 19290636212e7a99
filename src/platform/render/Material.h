#pragma once
// A material: its main colour and its named colour properties. Which properties exist is fixed
// by the shader: "standard" (lit) has "_Color" and "_EmissionColor"; "unlit" has only "_Color";
// a material file may declare further colour properties. "_Color" is the main colour `color`.
// Setting a property the material does not have changes nothing, so HasProperty tells whether
// a write will show (a missing "_EmissionColor" is detectable).
#include <map>
#include <memory>
#include <string>

#include "platform/FieldCodec.h"
#include "platform/Math.h"
#include "platform/Resource.h"

namespace bl {

class Material : public Resource {
public:
    static constexpr const char* kKind = "material";

    Material() = default;
    explicit Material(std::string shaderName, Color c = Color::white());

    Color color = Color::white();
    const std::string& shader() const { return shader_; }

    bool HasProperty(const std::string& name) const;
    // The property's colour; black (0, 0, 0, 0) when the material has no such property.
    Color GetColor(const std::string& name) const;
    // False (and nothing changes) when the material has no such property.
    bool SetColor(const std::string& name, Color c);
    const std::map<std::string, Color>& properties() const { return props_; }

    // A new material with the same shader, colour and properties, owned by the caller and not
    // registered with any Resources; its name is this one's + " (copy)".
    std::shared_ptr<Material> Copy() const;
    // Makes this material what src.Copy() would give, reusing this one's storage: a copy made
    // ahead of need, brought up to date when it is taken into use.
    void BecomeCopyOf(const Material& src);

    // {"shader": "standard" | "unlit", "color": [...], "properties": {"_EmissionColor": [...]}}.
    // Throws FieldError naming the field.
    static std::shared_ptr<Material> FromJson(const Json& j);
    // The resource loader: "default" (white, standard), "unlit" (white, unlit), "color:#rrggbb"
    // (standard of that colour), else assets/materials/<name>.json.
    static std::shared_ptr<Resource> Load(const std::string& name, Resources& all);

private:
    std::string shader_ = "standard";
    std::map<std::string, Color> props_ = {{"_EmissionColor", Color::black()}};
};

}  // namespace bl
