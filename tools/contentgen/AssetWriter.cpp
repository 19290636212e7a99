/*
 * Compares each generated file with the one on disk and acts only on a difference: check mode
 * notes the path, write mode replaces the file.
 */
#include "AssetWriter.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace contentgen {

namespace fs = std::filesystem;

void AssetWriter::json(const std::string& relPath, const Json& doc) { bytes(relPath, doc.dump(1) + "\n"); }

void AssetWriter::bytes(const std::string& relPath, const std::string& data) {
    fs::path p = fs::path(dir_) / relPath;
    // Recorded before the comparison, so unchanged files are listed too.
    written_.push_back(relPath);
    std::string old;
    {
        std::ifstream in(p, std::ios::binary);
        if (in) {
            std::stringstream ss;
            ss << in.rdbuf();
            old = ss.str();
        } else {
            // Keeps an absent file distinct from an existing empty one.
            old = "\x01missing";
        }
    }
    if (old == data) return;
    if (check_) {
        diffs_.push_back(relPath);
        return;
    }
    fs::create_directories(p.parent_path());
    // The stream's scope ends before the rename, so the data is flushed and closed by then.
    fs::path tmp = p;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary);
        out << data;
    }
    fs::rename(tmp, p);
}

std::vector<Module>& Modules() {
    // A function-local static is constructed on first use, whatever order the registrars are
    // initialised in.
    static std::vector<Module> m;
    return m;
}

ModuleRegistrar::ModuleRegistrar(const std::string& name, ModuleFn fn) { Modules().push_back({name, std::move(fn)}); }

}  // namespace contentgen
