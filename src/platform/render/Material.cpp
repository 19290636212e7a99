/*
 * Holds a material's colours, copies them, reads them from JSON and turns material names into
 * materials. The main colour lives in the field `color` and not in props_, so lookups by name test
 * for "_Color" before they search the map. The keys of props_ are settled when a material is
 * built, read or copied; SetColor changes values but adds no key.
 */
#include "platform/render/Material.h"

#include "platform/services/AssetFiles.h"

namespace bl {

namespace {
const char* const kMainColor = "_Color";
}

Material::Material(std::string shaderName, Color c) : color(c), shader_(std::move(shaderName)) {
    // The member's default value already holds "_EmissionColor", so it is cleared first; otherwise
    // an unlit material would report having it.
    props_.clear();
    if (shader_ == "standard") props_["_EmissionColor"] = Color::black();
}

bool Material::HasProperty(const std::string& name) const { return name == kMainColor || props_.count(name) != 0; }

Color Material::GetColor(const std::string& name) const {
    if (name == kMainColor) return color;
    auto it = props_.find(name);
    return it == props_.end() ? Color::clear() : it->second;
}

bool Material::SetColor(const std::string& name, Color c) {
    if (name == kMainColor) {
        color = c;
        return true;
    }
    auto it = props_.find(name);
    if (it == props_.end()) return false;
    it->second = c;
    return true;
}

std::shared_ptr<Material> Material::Copy() const {
    auto m = std::make_shared<Material>();
    m->resourceName = resourceName + " (copy)";
    m->color = color;
    m->shader_ = shader_;
    m->props_ = props_;
    return m;
}

void Material::BecomeCopyOf(const Material& src) {
    static constexpr std::string_view kSuffix = " (copy)";
    // This view points into resourceName's own storage, so it must not be read after the assign
    // below.
    const std::string_view name(resourceName);
    // Most often the name is already right: compared first, so it is not rebuilt.
    if (!(name.size() == src.resourceName.size() + kSuffix.size() && name.starts_with(src.resourceName) &&
          name.ends_with(kSuffix))) {
        resourceName.assign(src.resourceName);
        resourceName.append(kSuffix);
    }
    color = src.color;
    if (shader_ != src.shader_) shader_ = src.shader_;
    // Maps iterate in key order, so walking both in step compares their key sets. The size test
    // comes first and keeps `a` from running past its end.
    bool sameKeys = props_.size() == src.props_.size();
    for (auto [a, b] = std::pair{props_.cbegin(), src.props_.cbegin()}; sameKeys && b != src.props_.cend(); ++a, ++b)
        sameKeys = a->first == b->first;
    if (!sameKeys) {
        props_ = src.props_;
        return;
    }
    // With equal keys only the values are written, and the map's nodes are kept without new
    // allocations.
    auto a = props_.begin();
    for (auto b = src.props_.begin(); b != src.props_.end(); ++a, ++b) a->second = b->second;
}

std::shared_ptr<Material> Material::FromJson(const Json& j) {
    if (!j.is_object()) throw FieldError("a material is a JSON object");
    // Unknown keys are refused, so a misspelt one is reported instead of being silently ignored.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "shader" && it.key() != "color" && it.key() != "properties" && it.key() != "$comment")
            throw FieldError("unknown key \"" + it.key() + "\"");
    std::string shader = "standard";
    if (j.contains("shader")) {
        if (!j["shader"].is_string()) throw FieldError("\"shader\": expected \"standard\" or \"unlit\"");
        shader = j["shader"].get<std::string>();
        if (shader != "standard" && shader != "unlit")
            throw FieldError("\"shader\": expected \"standard\" or \"unlit\", got \"" + shader + "\"");
    }
    auto m = std::make_shared<Material>(shader);
    try {
        if (j.contains("color")) m->color = ReadColor(j["color"]);
    } catch (const FieldError& e) {
        throw FieldError(std::string("\"color\": ") + e.what());
    }
    // Read after "color", so a "_Color" entry in here overrides it. Other entries add a property
    // or replace a default, such as the black emission of a standard material.
    if (j.contains("properties")) {
        const Json& p = j["properties"];
        if (!p.is_object()) throw FieldError("\"properties\": expected an object of colours by name");
        for (auto it = p.begin(); it != p.end(); ++it) {
            try {
                Color c = ReadColor(it.value());
                if (it.key() == kMainColor) m->color = c;
                else m->props_[it.key()] = c;
            } catch (const FieldError& e) {
                throw FieldError("\"properties\".\"" + it.key() + "\": " + e.what());
            }
        }
    }
    return m;
}

std::shared_ptr<Resource> Material::Load(const std::string& name, Resources& all) {
    if (name == "default") return std::make_shared<Material>("standard");
    if (name == "unlit") return std::make_shared<Material>("unlit");
    const std::string prefix = "color:";
    // "color:#ff0000" leaves "#ff0000", which is wrapped as a JSON string so that ReadColor can
    // parse it. An unreadable colour gives null here, where a bad colour in JSON throws.
    if (name.compare(0, prefix.size(), prefix) == 0) {
        try {
            return std::make_shared<Material>("standard", ReadColor(Json(name.substr(prefix.size()))));
        } catch (const FieldError&) {
            return nullptr;
        }
    }
    return AssetFiles::LoadJson(all.assetsDir, "materials", name, [](const Json& j) -> std::shared_ptr<Resource> { return FromJson(j); });
}

}  // namespace bl
