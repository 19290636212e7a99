/*
 * Gives a test its own scratch folder, named after the running test, and writes files into it,
 * creating subfolders as needed and returning full paths.
 */
#pragma once
// A fresh directory under the system's temporary folder, removed with the object.

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "support/TempPath.h"

namespace bl {

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        // Null outside a running test, so a TempDir can only be created while one runs.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path = test::MakeTempDir("busload_ps_" + std::string(info->test_suite_name()) + "_" + info->name() + "_");
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload does not throw on a failed removal; an exception leaving a
        // destructor would end the program.
        std::filesystem::remove_all(path, ec);
    }
    std::string str() const { return path.string(); }
    std::string write(const std::string& rel, const std::string& content) const {
        std::filesystem::path p = path / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }
};

}  // namespace bl
