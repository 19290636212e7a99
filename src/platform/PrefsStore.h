#pragma once
// The preference store: integer and float values by case-sensitive key; a key never written
// reads 0. Persisted as one JSON file, written atomically and durably (temporary file, flush,
// rename) with the last good file kept as a backup beside it. A corrupt store is reported in one
// log line, kept aside under a name that overwrites nothing, and the backup (or an empty store)
// is used instead; so is a file larger than a store may be. A store that cannot be read at all
// (no permission) or is not a file (a folder) is left untouched: play goes on in memory and
// nothing is saved over it. One game at a time writes a store: open() takes a lock on a file
// beside it ("<store>.lock"), and a second game on the same store plays on what it read, in
// memory, and says so once.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bl {

class ErrorLog;
class PrefsWriter;

class PrefsStore {
public:
    // An in-memory store (nothing persisted) until open() is called.
    PrefsStore() = default;

    // Binds the store to a file and loads it. Returns false when the file (and its backup)
    // could not be used; the store is then empty but still usable and saves to `path`.
    bool open(const std::string& path, ErrorLog* log = nullptr);
    const std::string& path() const { return path_; }
    // The bound file could not be used and is left as it is, or another game holds it: nothing is saved.
    bool memoryOnly() const { return memoryOnly_; }
    // Why the progress is not on the disk: the reason the store plays in memory, or the error of
    // the last save when it failed; "" when it is saved (or there is nothing to save it to).
    const std::string& notSaved() const { return notSaved_; }

    int GetInt(const std::string& key) const;      // 0 when missing or stored as a float
    float GetFloat(const std::string& key) const;  // 0 when missing or stored as an int
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    bool HasKey(const std::string& key) const;
    // The same for a key written as text in the code: looked up through a kept buffer, so a
    // long key needs no string of its own at each call.
    int GetInt(const char* key) const { return GetInt(keyBuffer(key)); }
    float GetFloat(const char* key) const { return GetFloat(keyBuffer(key)); }
    void SetInt(const char* key, int value) { SetInt(keyBuffer(key), value); }
    void SetFloat(const char* key, float value) { SetFloat(keyBuffer(key), value); }
    bool HasKey(const char* key) const { return HasKey(keyBuffer(key)); }

    bool dirty() const { return dirty_; }
    // Makes the spare entries keys set for the first time take (open() and each scene load do).
    void prepare() { spares_.fill(); }
    // Writes the store if it changed since the last save (no-op without a path). False on an I/O error.
    // With a writer set, goes through it and waits, so it never races a write in progress.
    bool save();
    // The writer that saves this store off the game thread (the engine sets its own); nullptr: none.
    void setWriter(PrefsWriter* w) { writer_ = w; }

    using IntNode = std::map<std::string, int>::node_type;
    using FloatNode = std::map<std::string, float>::node_type;
    // Entries made before they are needed, each with room for a key: a key set for the first
    // time takes one, and a key removed gives its entry back (while there is room), so neither
    // allocates mid-level. Keys longer than the room allocate for their text.
    struct Spares {
        std::vector<IntNode> ints;
        std::vector<FloatNode> floats;
        // Tops both up to `count` entries with room for keys of `keyRoom` characters.
        void fill(size_t count = kSpares, size_t keyRoom = kKeyRoom);
    };
    static constexpr size_t kSpares = 32, kKeyRoom = 48;

    // What a save writes: the contents and the file, copied so another thread can write them.
    struct Snapshot {
        std::string path;
        std::map<std::string, int> ints;
        std::map<std::string, float> floats;
        Spares spares;  // for keys new to this snapshot
    };
    // Whether a save is due: changed, bound to a file, and not left alone as unusable.
    bool needsSave() const { return dirty_ && !path_.empty() && !memoryOnly_; }
    // Copies the contents for a save and counts the store as saved (a failed write, reported
    // through saveFinished, marks it changed again so the next save retries).
    Snapshot takeSnapshot();
    // The same into a snapshot kept by the caller, reusing its storage.
    void takeSnapshot(Snapshot& into);
    // Writes a snapshot durably (temporary file, flush, backup, rename, directory flush). Safe on
    // any thread: touches no store. False (error set) on an I/O error. In two steps: Prepare does
    // the work that touches no file but reads the current one (the text, and whether the current
    // file is a store to keep as the backup); WritePrepared does the file steps.
    struct Prepared {
        std::string path, text, current;
        bool backup = false;  // `current` is a valid store: it becomes the backup
    };
    // `stop` (may be null) set from another thread gives the work up soon: false, error set.
    static bool Prepare(const Snapshot& s, Prepared& out, std::string& error, const std::atomic<bool>* stop = nullptr);
    static bool WritePrepared(const Prepared& p, std::string& error);
    static bool WriteSnapshot(const Snapshot& s, std::string& error);
    // The largest file a store may be: a larger one is not read (it is kept aside like a corrupt
    // one), and a save never writes one: the store is written without blanks when its usual text
    // would be larger, and not at all (an error) when that is larger still.
    static constexpr size_t kMaxFileSize = 16u << 20;
    static size_t MaxFileSize();
    static void SetMaxFileSizeForTests(size_t bytes);
    // How many times any store in this process has written its files (each attempt at the file
    // steps counts, finished or failed; a store refused as too large touches none). Anything
    // that mirrors the data folder elsewhere (the web build copies it into the browser's
    // storage) watches this count: a file's size and change time can't tell two writes of the
    // same size within one tick of the clock apart.
    static uint64_t FilesWritten();
    // Reports the outcome of writing a snapshot: a failure is logged once until a save succeeds.
    void saveFinished(bool ok, const std::string& error);

    const std::map<std::string, int>& ints() const { return ints_; }
    const std::map<std::string, float>& floats() const { return floats_; }
    void clear();

    // The file format, exposed for tests and tools.
    std::string serialize() const;
    static std::string Serialize(const std::map<std::string, int>& ints, const std::map<std::string, float>& floats,
                                 bool compact = false);
    bool deserialize(const std::string& text, std::string* error);

    // The lock a bound store holds on "<store>.lock" (see the top of this file).
    struct Lock;

    // The default location: $BUSLOAD_DATA_DIR, else $XDG_DATA_HOME/busload, else ~/.local/share/busload.
    static std::string DefaultDataDir();

private:
    static bool SerializeInto(std::string& out, const std::map<std::string, int>& ints,
                              const std::map<std::string, float>& floats, bool compact, const std::atomic<bool>* stop);
    bool deserialize(const std::string& text, std::string* error, const std::atomic<bool>* stop);
    const std::string& keyBuffer(const char* key) const {
        key_.assign(key);
        return key_;
    }
    mutable std::string key_ = std::string(64, '\0');  // capacity kept for keyBuffer
    std::string path_;
    std::map<std::string, int> ints_;
    std::map<std::string, float> floats_;
    Spares spares_;
    bool dirty_ = false;
    ErrorLog* log_ = nullptr;
    PrefsWriter* writer_ = nullptr;
    bool saveFailing_ = false;  // a failed save was logged; later failures stay quiet until one succeeds
    bool memoryOnly_ = false;
    std::string notSaved_;
    std::shared_ptr<Lock> lock_;  // held while bound to a file; shared by copies
};

}  // namespace bl
