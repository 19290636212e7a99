#pragma once
// Shared by the fuzz targets: where the data folder is (the engine's analytics log and any store
// go there, never into the home folder) and quiet parsing of the input as JSON.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/FieldCodec.h"

namespace bl::fuzz {

// The data folder: BUSLOAD_DATA_DIR, which scripts/fuzz.sh sets in the build folder and which
// tests/support/OwnDataDir.cpp (linked into every target) sets to one of the process's own when
// it is not set.
inline std::filesystem::path DataDir() {
    const char* set = std::getenv("BUSLOAD_DATA_DIR");
    std::error_code ec;
    return std::filesystem::absolute(set ? set : ".", ec);
}

// The input as JSON, or nothing when it is not JSON (the parsers' own refusal of non-JSON text
// is covered by the store target, which takes raw text).
inline std::optional<Json> ParseJson(const uint8_t* data, size_t size) {
    Json j = Json::parse(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size, nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

}  // namespace bl::fuzz
