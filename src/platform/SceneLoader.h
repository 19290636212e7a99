#pragma once
// Reads scene and template files (JSON, see docs/scene-format.md) into detached object
// hierarchies. Nothing reaches the engine unless the whole file reads without an error.
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/FieldCodec.h"
#include "platform/GameObject.h"

namespace bl {

class Engine;

class SceneLoader {
public:
    explicit SceneLoader(Engine& e) : engine_(e) {}

    struct Staged {
        std::string name;
        std::vector<std::unique_ptr<GameObject>> roots;
    };
    // Paths are relative to the assets folder (or absolute). Throws SceneError naming the file,
    // the object and the field.
    Staged loadScene(const std::string& path);
    std::unique_ptr<GameObject> loadTemplate(const std::string& path);
    // Parses scene JSON already in memory (file is only used in messages).
    Staged loadSceneJson(const Json& doc, const std::string& file);

    static void attachChild(GameObject* parent, std::unique_ptr<GameObject> child);

    // Objects may be nested at most this deep in one file (a root is depth 1); deeper files
    // are refused with an error rather than overflowing the stack of the recursive walks
    // over a hierarchy. Real scenes nest about ten deep.
    static constexpr int kMaxDepth = 1000;

private:
    struct Pending {
        GameObject* obj;
        const Json* entry;
        std::string label;
    };
    std::unique_ptr<GameObject> build(const Json& entry, std::vector<Pending>& pending, int depth);
    void applyFields(const Pending& p);
    void applyComponent(GameObject* o, const Json& cspec, const std::string& label, bool fieldsPass);
    GameObject* lookup(const std::string& id);
    [[noreturn]] void fail(const std::string& where, const std::string& msg) const;

    Engine& engine_;
    std::string file_;
    std::unordered_map<std::string, GameObject*> ids_;
    std::unordered_map<std::string, std::vector<GameObject*>> names_;
    // Per object and type: how many component entries the create and the fields pass have seen.
    std::unordered_map<GameObject*, std::map<std::string, std::pair<int, int>>> counters_;
};

Json ReadJsonFile(const std::string& path);  // throws SceneError with the path on a parse error

}  // namespace bl
