/*
 * Gathers the parts of one scene object and writes them out as JSON with its whole subtree. Plain
 * keys go straight into a JSON object as they are set, so setting one twice keeps the last value,
 * while components and children are appended in call order. Name, id, components and children join
 * the plain keys in json(), which calls itself for the children. SceneFile and TemplateFile wrap
 * the result in the file's outer form.
 */
#include "common/SceneObject.h"

namespace contentgen {

SceneObject::SceneObject(std::string name) : name_(std::move(name)) {}

SceneObject SceneObject::Instance(const std::string& templatePath, const std::string& name) {
    SceneObject o(name);
    // Without a name no "name" key is written, so the copy keeps the template's own.
    o.nameSet_ = !name.empty();
    o.keys_["template"] = templatePath;
    return o;
}

SceneObject& SceneObject::id(const std::string& v) {
    id_ = v;
    return *this;
}
SceneObject& SceneObject::tag(const std::string& v) {
    keys_["tag"] = v;
    return *this;
}
SceneObject& SceneObject::layer(int v) {
    keys_["layer"] = v;
    return *this;
}
SceneObject& SceneObject::active(bool v) {
    keys_["active"] = v;
    return *this;
}
SceneObject& SceneObject::at(bl::Vec3 p) {
    keys_["position"] = Vec(p);
    return *this;
}
SceneObject& SceneObject::atExact(double x, double y, double z) {
    keys_["position"] = Json::array({Exact(x), Exact(y), Exact(z)});
    return *this;
}
SceneObject& SceneObject::euler(bl::Vec3 e) {
    // Euler angles and quaternion exclude each other: whichever is set last removes the other, so
    // a file never holds both.
    keys_.erase("rotation");
    keys_["euler"] = Vec(e);
    return *this;
}
SceneObject& SceneObject::rotation(bl::Quat q) {
    keys_.erase("euler");
    keys_["rotation"] = Json::array({Num(q.x), Num(q.y), Num(q.z), Num(q.w)});
    return *this;
}
SceneObject& SceneObject::scale(bl::Vec3 s) {
    keys_["scale"] = Vec(s);
    return *this;
}
SceneObject& SceneObject::comment(const std::string& text) {
    keys_["$comment"] = text;
    return *this;
}

SceneObject& SceneObject::component(const std::string& type, Json fields, bool enabled) {
    Json c = {{"type", type}};
    if (!enabled) c["enabled"] = false;
    // Empty fields and enabled = true are left out of the entry.
    if (!fields.empty()) c["fields"] = std::move(fields);
    components_.push_back(std::move(c));
    return *this;
}

SceneObject& SceneObject::child(SceneObject c) {
    // Children are held by value, so changes made to the caller's object after this call do not
    // reach the tree.
    children_.push_back(std::move(c));
    return *this;
}

SceneObject& SceneObject::children(std::vector<SceneObject> cs) {
    for (auto& c : cs) children_.push_back(std::move(c));
    return *this;
}

SceneObject& SceneObject::mesh(const std::string& meshName, const std::string& material) {
    component("MeshFilter", {{"mesh", meshName}});
    return component("MeshRenderer", {{"material", material}});
}

Json SceneObject::json() const {
    Json j = keys_;
    if (!id_.empty()) j["id"] = id_;
    if (nameSet_) j["name"] = name_;
    if (!components_.empty()) j["components"] = components_;
    if (!children_.empty()) {
        Json cs = Json::array();
        for (const auto& c : children_) cs.push_back(c.json());
        j["children"] = std::move(cs);
    }
    return j;
}

Json SceneObject::SceneFile(const std::string& sceneName, const std::vector<SceneObject>& roots) {
    Json objs = Json::array();
    for (const auto& r : roots) objs.push_back(r.json());
    return Json{{"format", "busload-scene"}, {"name", sceneName}, {"objects", std::move(objs)}};
}

Json SceneObject::TemplateFile(const SceneObject& root) { return SceneFile(root.name(), {root}); }

}  // namespace contentgen
