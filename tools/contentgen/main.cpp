// contentgen [--check] [--assets DIR]: regenerates every generated file of assets/ from the
// recipes in tools/contentgen. --check writes nothing and exits 1 when a committed file differs.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "AssetWriter.h"

int main(int argc, char** argv) {
    bool check = false;
    std::string dir = BUSLOAD_ASSETS_DIR;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--check")) check = true;
        else if (!std::strcmp(argv[i], "--assets") && i + 1 < argc) dir = argv[++i];
        else {
            std::fprintf(stderr, "usage: contentgen [--check] [--assets DIR]\n");
            return 2;
        }
    }
    auto mods = contentgen::Modules();
    std::sort(mods.begin(), mods.end(), [](auto& a, auto& b) { return a.name < b.name; });
    contentgen::AssetWriter w(dir, check);
    for (auto& m : mods) {
        try {
            m.run(w);
        } catch (const std::exception& e) {
            // A broken recipe: say which, write nothing more.
            std::fprintf(stderr, "contentgen: module %s: %s\n", m.name.c_str(), e.what());
            return 1;
        }
    }
    if (check) {
        for (auto& d : w.differences()) std::printf("differs: %s\n", d.c_str());
        if (!w.differences().empty()) {
            std::printf("%zu generated files differ from the recipes; run: build/release/tools/contentgen/contentgen\n",
                        w.differences().size());
            return 1;
        }
        std::printf("%zu generated files match their recipes\n", w.written().size());
        return 0;
    }
    std::printf("wrote %zu files under %s\n", w.written().size(), dir.c_str());
    return 0;
}
