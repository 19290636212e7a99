#pragma once
// The player's settings kept by the window layer (the game's preference store holds only the
// game's own keys): sound on or off and haptics on or off, in a small JSON file next to the
// preference store ({"sound": true, "haptics": true}). A missing or unreadable file gives the
// defaults (both on); saving writes a temporary file and renames it over the old one.
#include <string>

namespace bl {

class Settings {
public:
    bool sound = true;
    bool haptics = true;

    // The settings file beside a preference store file ("" when the store is not on disk).
    static std::string PathBeside(const std::string& prefsPath);

    // Reads the file; false (defaults kept) when it is missing or unreadable.
    bool load(const std::string& path);
    // Writes the file; false on an I/O error. No-op without a path.
    bool save() const;
    const std::string& path() const { return path_; }
    void setPath(std::string p) { path_ = std::move(p); }

private:
    std::string path_;
};

}  // namespace bl
