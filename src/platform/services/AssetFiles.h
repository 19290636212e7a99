#pragma once
// Where resource files live under the assets folder, and reading them with errors that name
// the file. Resource names without a slash are looked up in the kind's folder
// (assets/<folder>/<name><ext>); a name with a slash is a path relative to the assets folder.
#include <string>
#include <utility>

#include "platform/FieldCodec.h"

namespace bl {

class AssetFiles {
public:
    // The file a resource name refers to, or "" when none of the candidate files exists.
    // Candidates: the name as a relative path when it has a slash, else <folder>/<name>;
    // each as given and with each of the extensions appended.
    static std::string Find(const std::string& assetsDir, const std::string& folder, const std::string& name,
                            std::initializer_list<const char*> extensions);
    static bool Exists(const std::string& path);
    // Whole file as bytes; throws FieldError naming the path when it cannot be read or is no
    // regular file of at most kMaxReadFileSize bytes. ReadJson also refuses text that is not UTF-8.
    static std::string ReadText(const std::string& path);
    // Parsed JSON; throws FieldError naming the path on a read or parse error.
    static Json ReadJson(const std::string& path);
    static bool EndsWith(const std::string& s, const std::string& suffix);
    // Reads <folder>/<name>.json and builds the resource with make(json); nullptr when there is
    // no such file, a FieldError naming the file when it is broken.
    template <class Make>
    static auto LoadJson(const std::string& assetsDir, const std::string& folder, const std::string& name, Make&& make)
        -> decltype(make(std::declval<const Json&>())) {
        std::string path = Find(assetsDir, folder, name, {".json"});
        if (path.empty()) return nullptr;
        Json j = ReadJson(path);
        try {
            return make(j);
        } catch (const FieldError& e) {
            throw FieldError(path + ": " + e.what());
        }
    }
};

}  // namespace bl
