#pragma once
// Shared resources referenced by name from scene files: materials, meshes, clips, sprites, texts.
// Each kind derives from Resource and names itself with kKind.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/Object.h"

namespace bl {

class ErrorLog;

class Resource : public EngineObject {
public:
    std::string resourceName;
    ~Resource() override = default;
};

// Finds resources of one kind by name; each kind registers how to make a missing one
// (read a file under assets/, build a primitive...).
class Resources {
public:
    using Loader = std::function<std::shared_ptr<Resource>(const std::string& name, Resources& all)>;
    static void registerKind(const std::string& kind, Loader loader);  // program-wide
    void add(const std::string& kind, const std::string& name, std::shared_ptr<Resource> r);
    // Cached, else made by the kind's loader; nullptr when the kind or the resource is unknown.
    std::shared_ptr<Resource> get(const std::string& kind, const std::string& name);
    template <class T>
    std::shared_ptr<T> get(const std::string& name) {
        return std::dynamic_pointer_cast<T>(get(T::kKind, name));
    }
    std::string assetsDir;
    // Where loaders report a file they could read only in part (the engine's error log).
    ErrorLog* log = nullptr;

private:
    std::map<std::string, std::map<std::string, std::shared_ptr<Resource>>> cache_;
};

}  // namespace bl
