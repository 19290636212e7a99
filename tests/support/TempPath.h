#pragma once
// A new, empty folder under the system's temp folder, made atomically (mkdtemp) with a random
// suffix. Folders named after the process id collide where every process has the same id (the
// WebAssembly suite under node gives each the same one) and a fixture that clears its folder
// first would then clear another test's; a made folder is never shared.
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace bl::test {

inline std::filesystem::path MakeTempDir(const std::string& prefix) {
    std::string name = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    if (!::mkdtemp(name.data()))
        throw std::runtime_error("cannot make a temp folder " + name + ": " + std::strerror(errno));
    return name;
}

}  // namespace bl::test
