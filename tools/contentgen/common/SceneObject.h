#pragma once
// Builds one object of a scene or template file (docs/scene-format.md) step by step:
//
//   SceneObject ring("DropCircleBlue");
//   ring.id("ringBlue").tag("DropOff").at({10, 2, 5})
//       .component("SpriteRenderer", {{"sprite", "shape:ring"}})
//       .child(SceneObject("RunToDestination").at({0, 0, 0}));
//   Json file = SceneObject::SceneFile("World1", {ring, ...});
//
// Keys left unset are not written, so the loader's defaults (and, on a template copy, the
// template's values) apply.
#include <string>
#include <vector>

#include "common/JsonValues.h"

namespace contentgen {

class SceneObject {
public:
    explicit SceneObject(std::string name);
    // A copy of a template; the keys set here override the copy's values.
    static SceneObject Instance(const std::string& templatePath, const std::string& name = "");

    SceneObject& id(const std::string& v);
    SceneObject& tag(const std::string& v);
    SceneObject& layer(int v);
    SceneObject& active(bool v);
    SceneObject& at(bl::Vec3 localPosition);
    // A position written exactly as given (heights the game compares, such as 2.339205).
    SceneObject& atExact(double x, double y, double z);
    SceneObject& euler(bl::Vec3 degrees);
    SceneObject& rotation(bl::Quat q);
    SceneObject& scale(bl::Vec3 s);
    SceneObject& scale(float uniform) { return scale({uniform, uniform, uniform}); }
    SceneObject& comment(const std::string& text);
    // A component entry; fields by their exact public names.
    SceneObject& component(const std::string& type, Json fields = Json::object(), bool enabled = true);
    SceneObject& child(SceneObject c);
    SceneObject& children(std::vector<SceneObject> cs);

    // A mesh drawn with a material: MeshFilter + MeshRenderer.
    SceneObject& mesh(const std::string& meshName, const std::string& material = "default");

    const std::string& name() const { return name_; }
    // The id when one was set, else the name (what a reference to this object uses).
    const std::string& refId() const { return id_.empty() ? name_ : id_; }
    Json ref() const { return Ref(refId()); }
    size_t childCount() const { return children_.size(); }
    Json json() const;

    // {"format": "busload-scene", "name": ..., "objects": [...]}.
    static Json SceneFile(const std::string& sceneName, const std::vector<SceneObject>& roots);
    // A template file: the same format with one root object.
    static Json TemplateFile(const SceneObject& root);

private:
    std::string name_;
    bool nameSet_ = true;
    std::string id_;
    Json keys_ = Json::object();
    Json components_ = Json::array();
    std::vector<SceneObject> children_;
};

}  // namespace contentgen
