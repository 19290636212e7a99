#pragma once
// Shared by the fuzz targets: a data folder of the process's own (the engine's analytics log and
// any store go there, never into the home folder) and quiet parsing of the input as JSON.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/FieldCodec.h"

namespace bl::fuzz {

// The data folder: BUSLOAD_DATA_DIR when set (scripts/fuzz.sh sets one in the build folder),
// else a folder under the system's temp folder for this process, then set as BUSLOAD_DATA_DIR.
inline const std::filesystem::path& OwnDataDir() {
    static const std::filesystem::path dir = [] {
        std::error_code ec;
        const char* set = std::getenv("BUSLOAD_DATA_DIR");
        std::filesystem::path d = set && *set ? std::filesystem::path(set)
                                              : std::filesystem::temp_directory_path(ec) /
                                                    ("busload-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d, ec);
        ::setenv("BUSLOAD_DATA_DIR", d.c_str(), 1);
        return std::filesystem::absolute(d, ec);
    }();
    return dir;
}

// The input as JSON, or nothing when it is not JSON (the parsers' own refusal of non-JSON text
// is covered by the store target, which takes raw text).
inline std::optional<Json> ParseJson(const uint8_t* data, size_t size) {
    Json j = Json::parse(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size, nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

}  // namespace bl::fuzz
