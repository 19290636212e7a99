/*
 * Loads a text resource: null when no file matches the name, a FieldError when a found file cannot
 * be opened.
 */
#include "platform/services/TextAsset.h"

#include "platform/services/AssetFiles.h"

namespace bl {

std::shared_ptr<Resource> TextAsset::Load(const std::string& name, Resources& all) {
    std::string path = AssetFiles::Find(all.assetsDir, "text", name, {".txt"});
    if (path.empty()) return nullptr;
    auto t = std::make_shared<TextAsset>();
    t->text = AssetFiles::ReadText(path);
    return t;
}

}  // namespace bl
