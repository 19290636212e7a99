// The window layer's folders depend downward only: gl at the bottom, draw and audio on gl (never
// on each other), shell on those, web on shell. And nothing of the game or the engine layer
// includes the window layer: only the executables in src/app do.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace bl::test {
namespace {

namespace fs = std::filesystem;

// Every "render/<folder>/" include in the file, in order.
std::vector<std::string> RenderIncludes(const fs::path& file) {
    std::ifstream in(file);
    static const std::regex include(R"re(^\s*#\s*include\s+"render/([^/"]+)/)re");
    std::vector<std::string> out;
    std::smatch m;
    for (std::string line; std::getline(in, line);)
        if (std::regex_search(line, m, include)) out.push_back(m[1]);
    return out;
}

bool Source(const fs::path& p) { return p.extension() == ".h" || p.extension() == ".cpp"; }

// Which folders each folder may include from, besides itself.
const std::map<std::string, std::vector<std::string>>& Allowed() {
    static const std::map<std::string, std::vector<std::string>> allowed{
        {"gl", {}},
        {"draw", {"gl"}},
        {"audio", {"gl"}},
        {"shell", {"gl", "draw", "audio"}},
        {"web", {"gl", "draw", "audio", "shell"}},
    };
    return allowed;
}

TEST(WindowLayerFolders, IncludeOnlyFromTheFoldersBelowThem) {
    const fs::path root = fs::path(BUSLOAD_SOURCE_DIR) / "src" / "render";
    ASSERT_TRUE(fs::is_directory(root)) << root;
    int files = 0;
    for (const auto& e : fs::directory_iterator(root)) {
        if (e.is_regular_file()) {
            EXPECT_FALSE(Source(e.path())) << e.path() << " lies outside the layer's folders";
            continue;
        }
        const std::string folder = e.path().filename().string();
        const auto rule = Allowed().find(folder);
        if (rule == Allowed().end()) {
            ADD_FAILURE() << "src/render/" << folder << " has no place in the layer's order";
            continue;
        }
        for (const auto& f : fs::recursive_directory_iterator(e.path())) {
            if (!f.is_regular_file() || !Source(f.path())) continue;
            ++files;
            for (const std::string& to : RenderIncludes(f.path())) {
                const bool ok = to == folder || std::find(rule->second.begin(), rule->second.end(), to) != rule->second.end();
                EXPECT_TRUE(ok) << f.path() << " (" << folder << ") includes from render/" << to;
            }
        }
    }
    EXPECT_GT(files, 0);
}

TEST(WindowLayerFolders, NothingButTheExecutablesIncludesTheWindowLayer) {
    const fs::path src = fs::path(BUSLOAD_SOURCE_DIR) / "src";
    for (const auto& e : fs::directory_iterator(src)) {
        const std::string name = e.path().filename().string();
        if (!e.is_directory() || name == "render" || name == "app") continue;
        for (const auto& f : fs::recursive_directory_iterator(e.path())) {
            if (f.is_regular_file() && Source(f.path())) {
                EXPECT_TRUE(RenderIncludes(f.path()).empty()) << f.path() << " includes the window layer";
            }
        }
    }
}

}  // namespace
}  // namespace bl::test
