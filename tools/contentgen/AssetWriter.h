#pragma once
// Where content modules put the files they generate. In write mode files go under the assets
// folder; in check mode nothing is written and every difference from the committed file is
// listed (the drift test runs that).
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace contentgen {

using Json = nlohmann::json;

class AssetWriter {
public:
    AssetWriter(std::string assetsDir, bool checkOnly) : dir_(std::move(assetsDir)), check_(checkOnly) {}
    // A JSON file, formatted the one stable way (one-space indent, keys in insertion order as given).
    void json(const std::string& relPath, const Json& doc);
    // Any other file (text or binary bytes).
    void bytes(const std::string& relPath, const std::string& data);
    const std::vector<std::string>& differences() const { return diffs_; }
    const std::vector<std::string>& written() const { return written_; }

private:
    std::string dir_;
    bool check_;
    std::vector<std::string> diffs_;
    std::vector<std::string> written_;
};

// A content module registers itself with a name; modules run in name order.
using ModuleFn = std::function<void(AssetWriter&)>;
struct Module {
    std::string name;
    ModuleFn run;
};
std::vector<Module>& Modules();
struct ModuleRegistrar {
    ModuleRegistrar(const std::string& name, ModuleFn fn);
};

}  // namespace contentgen
