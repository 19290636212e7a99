// The tests' temp folders: every call makes a new empty folder, so two processes with the same
// id (the WebAssembly suite under node) never clear or share each other's files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/TempPath.h"

namespace bl::test {
namespace {

namespace fs = std::filesystem;

TEST(TempPath, EveryCallMakesANewEmptyFolderAndNeverReusesAnExistingOne) {
    const fs::path a = MakeTempDir("busload_temp_path_");
    std::ofstream(a / "kept.txt") << "mine";
    const fs::path b = MakeTempDir("busload_temp_path_");
    EXPECT_NE(a, b);
    EXPECT_TRUE(fs::is_directory(b));
    EXPECT_TRUE(fs::is_empty(b));
    EXPECT_TRUE(fs::exists(a / "kept.txt"));  // the first folder is left alone
    fs::remove_all(a);
    fs::remove_all(b);
}

TEST(TempPath, AFolderThatCannotBeMadeIsAnErrorNamingIt) {
    const fs::path dir = MakeTempDir("busload_temp_path_");
    std::ofstream(dir / "file") << "a file, not a folder";
    const std::string under = (dir / "file" / "busload_").lexically_relative(fs::temp_directory_path()).string();
    try {
        MakeTempDir(under);
        ADD_FAILURE() << "made a folder under a file";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(under), std::string::npos) << e.what();
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace bl::test
