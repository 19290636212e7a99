/*
 * Turns resource names into file paths and reads those files, reporting failures as FieldError.
 * Find settles the path through Exists, and its empty result means no file was found, which
 * LoadJson turns into a null resource.
 */
#include "platform/services/AssetFiles.h"

#include <filesystem>

#include "platform/FileRead.h"

namespace bl {

// The error_code overload makes a failed lookup return false instead of throwing.
bool AssetFiles::Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

bool AssetFiles::EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string AssetFiles::Find(const std::string& assetsDir, const std::string& folder, const std::string& name,
                             std::initializer_list<const char*> extensions) {
    // Two dots anywhere refuse the name, even inside a word such as "a..b".
    if (name.empty() || name.find("..") != std::string::npos) return "";
    std::string base;
    // A leading slash skips assetsDir altogether.
    if (name[0] == '/') base = name;
    else if (name.find('/') != std::string::npos) base = assetsDir + "/" + name;
    else base = assetsDir + "/" + folder + "/" + name;
    // The bare name wins over the extensions, which are then tried in the order given.
    if (Exists(base)) return base;
    for (const char* ext : extensions)
        if (Exists(base + ext)) return base + ext;
    return "";
}

std::string AssetFiles::ReadText(const std::string& path) {
    try {
        return ReadFileOrThrow(path);
    } catch (const std::runtime_error& e) {
        throw FieldError(e.what());
    }
}

Json AssetFiles::ReadJson(const std::string& path) {
    std::string text;
    try {
        text = ReadUtf8FileOrThrow(path);
    } catch (const std::runtime_error& e) {
        throw FieldError(e.what());
    }
    // Parsing has its own try because the parser's message lacks the path.
    try {
        return Json::parse(text);
    } catch (const std::exception& e) {
        throw FieldError(path + ": not valid JSON: " + e.what());
    }
}

}  // namespace bl
