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
    try {
        MakeTempDir("no/such/parent/busload_");
        FAIL() << "made a folder under a missing parent";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("no/such/parent/busload_"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace bl::test
