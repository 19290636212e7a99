#include "platform/services/TextAsset.h"

#include "platform/FileRead.h"
#include "platform/Log.h"
#include "platform/services/AssetFiles.h"

namespace bl {

std::shared_ptr<Resource> TextAsset::Load(const std::string& name, Resources& all) {
    std::string path = AssetFiles::Find(all.assetsDir, "text", name, {".txt"});
    if (path.empty()) return nullptr;
    auto t = std::make_shared<TextAsset>();
    t->text = AssetFiles::ReadText(path);
    // A text read during play is not worth stopping the game for: what is not UTF-8 is shown
    // as U+FFFD, and the file is named once, when it is loaded.
    const size_t first = FirstBadUtf8(t->text);
    if (first != std::string::npos) {
        const size_t n = ReplaceBadUtf8(t->text);
        if (all.log)
            all.log->error(path + ": not UTF-8 text (" + std::to_string(n) + " ill-formed sequence" + (n == 1 ? "" : "s") +
                           ", the first at byte " + std::to_string(first) + "); read with each replaced by U+FFFD");
    }
    return t;
}

}  // namespace bl
