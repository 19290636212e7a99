// Linked into every executable that runs the game without a player: tests, benchmarks, the
// measuring tools (soak, winrate) and the fuzz targets. Unless BUSLOAD_DATA_DIR is set already,
// the process gets a data folder of its own under the system's temp folder, removed at exit, so
// none of them (run by ctest, a script or by hand) writes the player's save or analytics log in
// the home folder, and parallel runs never share one.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

struct OwnDataDir {
    std::filesystem::path made;
    OwnDataDir() {
        const char* set = std::getenv("BUSLOAD_DATA_DIR");
        if (set && *set) return;
        std::error_code ec;
        made = std::filesystem::temp_directory_path(ec) / ("busload-data-" + std::to_string(::getpid()));
        std::filesystem::create_directories(made, ec);
        ::setenv("BUSLOAD_DATA_DIR", made.c_str(), 1);
    }
    ~OwnDataDir() {
        std::error_code ec;
        if (!made.empty()) std::filesystem::remove_all(made, ec);
    }
};

const OwnDataDir ownDataDir;

}  // namespace
