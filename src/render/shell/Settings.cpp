/*
 * Loads and saves the player's switches as a small JSON file. load() remembers the path that
 * save() later writes to, and each key is checked by itself, so one bad value does not cost the
 * others.
 */
#include "render/shell/Settings.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/FieldCodec.h"
#include "platform/FileRead.h"

namespace bl {

// Swaps the file name and keeps the folder: "data/prefs.json" gives "data/settings.json", and a
// bare "prefs.json" gives "./settings.json".
std::string Settings::PathBeside(const std::string& prefsPath) {
    if (prefsPath.empty()) return "";
    auto slash = prefsPath.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : prefsPath.substr(0, slash);
    return dir + "/settings.json";
}

bool Settings::load(const std::string& path) {
    // Kept before anything can fail, so a first run with no file yet can still save there.
    path_ = path;
    if (path.empty()) return false;
    // Read as every file is: a FIFO or a device at this path is not opened for reading.
    std::string text, why;
    if (ReadRegularFile(path, kMaxReadFileSize, text, why) != FileReadStatus::Ok) return false;
    // The false turns parse exceptions off; broken text comes back as a discarded value, caught on
    // the next line.
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return false;
    // The type is checked before get<bool>(), which throws on a mismatch.
    if (j.contains("sound") && j["sound"].is_boolean()) sound = j["sound"].get<bool>();
    if (j.contains("haptics") && j["haptics"].is_boolean()) haptics = j["haptics"].get<bool>();
    if (j.contains("music") && j["music"].is_boolean()) music = j["music"].get<bool>();
    if (j.contains("shapes") && j["shapes"].is_boolean()) shapes = j["shapes"].get<bool>();
    if (j.contains("bananaHint") && j["bananaHint"].is_boolean()) bananaHintSeen = j["bananaHint"].get<bool>();
    return true;
}

namespace {
uint64_t g_settingsWritten = 0;  // the window's thread only
}  // namespace

uint64_t Settings::FilesWritten() { return g_settingsWritten; }

bool Settings::save() const {
    if (path_.empty()) return true;
    ++g_settingsWritten;
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(path_).parent_path();
    // An error here is not reported by itself: if the folder is still missing, opening the
    // temporary file below fails and save() returns false.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    std::string tmp = path_ + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        if (!out) return false;
        out << Json{{"sound", sound}, {"haptics", haptics}, {"music", music}, {"shapes", shapes}, {"bananaHint", bananaHintSeen}}.dump(1) << "\n";
        out.flush();
        if (!out) return false;
    }
    // The block above has closed the stream by now, so the whole text is in the temporary file
    // before it takes the real name.
    return std::rename(tmp.c_str(), path_.c_str()) == 0;
}

}  // namespace bl
