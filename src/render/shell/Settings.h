#pragma once
// The player's settings kept by the window layer (the game's preference store holds only the
// game's own keys), in a small JSON file next to the preference store:
// {"sound": true, "music": true, "haptics": true, "shapes": false, "bananaHint": false}. Sound
// switches every sound off, music only the background music; shapes is the colour-blind assist (a
// shape on everything in a passenger colour), off unless the player turns it on; bananaHint
// tells that the one-line hint for the first banana seen was shown (it shows once). A missing or unreadable file, or a
// missing or mistyped key, gives the defaults; saving writes a temporary file and renames it over
// the old one.
#include <cstdint>
#include <string>

namespace bl {

class Settings {
public:
    bool sound = true;
    bool haptics = true;
    bool music = true;
    bool shapes = false;
    bool bananaHintSeen = false;

    // The settings file beside a preference store file ("" when the store is not on disk).
    static std::string PathBeside(const std::string& prefsPath);

    // Reads the file; false (defaults kept) when it is missing or unreadable.
    bool load(const std::string& path);
    // Writes the file; false on an I/O error. No-op without a path.
    bool save() const;
    // How many times any settings file in this process was written (each attempt counts), so a
    // copy of the data folder elsewhere knows it changed without trusting the file's clock.
    static uint64_t FilesWritten();
    const std::string& path() const { return path_; }
    void setPath(std::string p) { path_ = std::move(p); }

private:
    std::string path_;
};

}  // namespace bl
