#include "platform/PrefsStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/FileRead.h"
#include "platform/Log.h"
#include "platform/PrefsWriter.h"

namespace bl {

namespace {

constexpr const char* kFormatTag = "busload-prefs";
constexpr int kVersion = 1;
// A store holds a few dozen keys; anything larger than this is not one of ours. Tests lower it.
std::atomic<size_t> g_maxFileSize{PrefsStore::kMaxFileSize};

std::string ErrnoText(int err) { return std::strerror(err); }

// TooLarge: read no further than the limit; the file is no store of ours, like a corrupt one.
enum class ReadResult { Ok, Missing, Failed, TooLarge };

// The game's one reader: a regular file of at most the store's size limit, never a FIFO or a device.
ReadResult ReadFile(const std::string& path, std::string& out, std::string& error) {
    switch (ReadRegularFile(path, g_maxFileSize.load(std::memory_order_relaxed), out, error)) {
        case FileReadStatus::Ok: return ReadResult::Ok;
        case FileReadStatus::Missing: return ReadResult::Missing;
        case FileReadStatus::TooLarge: return ReadResult::TooLarge;
        case FileReadStatus::Failed: break;
    }
    return ReadResult::Failed;
}

bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Something that is there but is no regular file (a folder, a device, a socket...).
bool ExistsNotAFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

// Moves a bad file aside under the first free name of base, base.1, base.2, ..., so an
// earlier kept file is never overwritten. Returns the name used, or "" (why set) on failure.
std::string KeepAside(const std::string& path, const std::string& base, std::string& why) {
    for (int n = 0; n < 1000; ++n) {
        std::string to = n == 0 ? base : base + "." + std::to_string(n);
        if (Exists(to)) continue;
        if (::rename(path.c_str(), to.c_str()) == 0) return to;
        why = "cannot rename " + path + " to " + to + ": " + ErrnoText(errno);
        return "";
    }
    why = "too many kept files named " + base;
    return "";
}

// Writes `data` to `path` (created or truncated) and flushes it to the disk.
bool WriteDurable(const std::string& path, const std::string& data, std::string& error) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot create " + path + ": " + ErrnoText(errno);
        return false;
    }
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = "cannot write " + path + ": " + ErrnoText(errno);
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) {
        error = "cannot flush " + path + ": " + ErrnoText(errno);
        ::close(fd);
        return false;
    }
    if (::close(fd) != 0) {
        error = "cannot close " + path + ": " + ErrnoText(errno);
        return false;
    }
    return true;
}

bool Rename(const std::string& from, const std::string& to, std::string& error) {
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    error = "cannot rename " + from + " to " + to + ": " + ErrnoText(errno);
    return false;
}

// Makes the renames inside a directory durable.
bool SyncDir(const std::string& dir, std::string& error) {
    const std::string d = dir.empty() ? "." : dir;
    int fd = ::open(d.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open directory " + d + ": " + ErrnoText(errno);
        return false;
    }
    int rc = ::fsync(fd);
    int err = errno;
    ::close(fd);
    // Some file systems cannot sync a directory; the data itself is already on the disk.
    if (rc != 0 && err != EINVAL && err != ENOTSUP) {
        error = "cannot flush directory " + d + ": " + ErrnoText(err);
        return false;
    }
    return true;
}

std::string ParentDir(const std::string& path) {
    return std::filesystem::path(path).parent_path().string();
}

// The number written for a float: the shortest decimal that reads back as the same float,
// so files stay readable ("0.1", not "0.10000000149011612") and every value round-trips
// exactly. Falls back to the float's exact value as a double, which always round-trips.
double FloatToJsonNumber(float f) {
    char buf[64];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(f));
        double d = std::strtod(buf, nullptr);
        if (std::fabs(d) <= FLT_MAX && static_cast<float>(d) == f && std::signbit(d) == std::signbit(f)) return d;
    }
    return static_cast<double>(f);
}

// JSON has no infinities or NaN: they are written as these strings.
constexpr const char* kNaN = "NaN";
constexpr const char* kInf = "Infinity";
constexpr const char* kNegInf = "-Infinity";

bool ReadFloat(const nlohmann::json& v, float& out) {
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if (s == kNaN) out = std::numeric_limits<float>::quiet_NaN();
        else if (s == kInf) out = std::numeric_limits<float>::infinity();
        else if (s == kNegInf) out = -std::numeric_limits<float>::infinity();
        else return false;
        return true;
    }
    if (!v.is_number()) return false;
    double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return false;
    out = static_cast<float>(d);
    return true;
}

bool ReadInt(const nlohmann::json& v, int& out) {
    if (v.is_number_unsigned()) {
        uint64_t u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(INT_MAX)) return false;
        out = static_cast<int>(u);
        return true;
    }
    if (v.is_number_integer()) {
        int64_t i = v.get<int64_t>();
        if (i < INT_MIN || i > INT_MAX) return false;
        out = static_cast<int>(i);
        return true;
    }
    return false;
}

template <class T>
bool SameBits(T a, T b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

int PrefsStore::GetInt(const std::string& key) const {
    auto it = ints_.find(key);
    return it == ints_.end() ? 0 : it->second;
}

float PrefsStore::GetFloat(const std::string& key) const {
    auto it = floats_.find(key);
    return it == floats_.end() ? 0.0f : it->second;
}

namespace {
// An entry for a new key: a spare one when there is one, else a new one.
template <class M, class V>
typename M::iterator InsertNew(M& m, typename M::const_iterator hint, std::vector<typename M::node_type>& spares,
                               const std::string& key, V value) {
    if (spares.empty()) return m.emplace_hint(hint, key, value);
    typename M::node_type n = std::move(spares.back());
    spares.pop_back();
    n.key().assign(key);
    n.mapped() = value;
    return m.insert(hint, std::move(n));
}

// Takes an entry out, keeping it as a spare while the spares have room.
template <class M>
typename M::iterator EraseKeeping(M& m, typename M::iterator at, std::vector<typename M::node_type>& spares) {
    auto next = std::next(at);
    typename M::node_type n = m.extract(at);
    if (spares.size() < spares.capacity()) spares.push_back(std::move(n));
    return next;
}

template <class M>
void TopUp(std::vector<typename M::node_type>& spares, size_t count, size_t keyRoom) {
    spares.reserve(2 * count);  // room to keep entries given back as well
    while (spares.size() < count) {
        M m;
        auto it = m.try_emplace(std::string(keyRoom, ' ')).first;
        typename M::node_type n = m.extract(it);
        n.key().clear();  // the room stays
        spares.push_back(std::move(n));
    }
}

// Sets `key` in `own`, taking it out of `other` (a key holds one kind of value); entries come
// from and go to the spares. True when the store changed.
template <class Own, class Other>
bool SetKeeping(Own& own, std::vector<typename Own::node_type>& ownSpares, Other& other,
                std::vector<typename Other::node_type>& otherSpares, const std::string& key,
                typename Own::mapped_type value) {
    bool changed = false;
    if (auto o = other.find(key); o != other.end()) {
        EraseKeeping(other, o, otherSpares);
        changed = true;
    }
    auto it = own.lower_bound(key);
    if (it == own.end() || it->first != key) {
        InsertNew(own, it, ownSpares, key, value);
        changed = true;
    } else if (!SameBits(it->second, value)) {
        it->second = value;
        changed = true;
    }
    return changed;
}
}  // namespace

void PrefsStore::Spares::fill(size_t count, size_t keyRoom) {
    TopUp<std::map<std::string, int>>(ints, count, keyRoom);
    TopUp<std::map<std::string, float>>(floats, count, keyRoom);
}

void PrefsStore::SetInt(const std::string& key, int value) {
    if (SetKeeping(ints_, spares_.ints, floats_, spares_.floats, key, value)) dirty_ = true;
}

void PrefsStore::SetFloat(const std::string& key, float value) {
    if (SetKeeping(floats_, spares_.floats, ints_, spares_.ints, key, value)) dirty_ = true;
}

bool PrefsStore::HasKey(const std::string& key) const {
    return ints_.count(key) > 0 || floats_.count(key) > 0;
}

void PrefsStore::clear() {
    if (!ints_.empty() || !floats_.empty()) dirty_ = true;
    ints_.clear();
    floats_.clear();
}

std::string PrefsStore::serialize() const { return Serialize(ints_, floats_); }

// Written key by key in one pass, so the cost grows with the number of keys (a JSON object built
// key by key would search its keys at every insertion). The text is the library's two-space
// indented form, or with compact set its form without blanks; keys that are not valid UTF-8 have
// their bad bytes replaced rather than failing the whole save.
std::string PrefsStore::Serialize(const std::map<std::string, int>& ints, const std::map<std::string, float>& floats,
                                  bool compact) {
    std::string out;
    SerializeInto(out, ints, floats, compact, nullptr);
    return out;
}

bool PrefsStore::SerializeInto(std::string& out, const std::map<std::string, int>& ints,
                               const std::map<std::string, float>& floats, bool compact, const std::atomic<bool>* stop) {
    constexpr auto kReplace = nlohmann::json::error_handler_t::replace;
    const char* const open = compact ? "" : "\n  ";
    const char* const entry = compact ? "" : "\n    ";
    const char* const colon = compact ? ":" : ": ";
    out.clear();
    out.reserve(64 + 32 * (ints.size() + floats.size()));
    size_t sinceLook = 0;
    bool stopped = false;
    out += "{";
    out += open;
    out += "\"format\"";
    out += colon;
    out += "\"";
    out += kFormatTag;
    out += "\",";
    out += open;
    out += "\"version\"";
    out += colon;
    out += std::to_string(kVersion);
    auto section = [&](const char* name, const auto& map, auto&& value) {
        if (stopped) return;
        out += ",";
        out += open;
        out += "\"";
        out += name;
        out += "\"";
        out += colon;
        out += "{";
        if (map.empty()) {
            out += "}";
            return;
        }
        bool first = true;
        for (const auto& [k, v] : map) {
            // A write given up (a newer one is written elsewhere) stops soon, even on a starved thread.
            if (stop && ++sinceLook == 1024) {
                sinceLook = 0;
                if (stop->load(std::memory_order_relaxed)) {
                    stopped = true;
                    return;
                }
            }
            if (!first) out += ",";
            out += entry;
            first = false;
            out += nlohmann::json(k).dump(-1, ' ', false, kReplace);
            out += colon;
            out += value(v);
        }
        out += open;
        out += "}";
    };
    section("ints", ints, [](int v) { return std::to_string(v); });
    section("floats", floats, [](float v) -> std::string {
        if (std::isnan(v)) return std::string("\"") + kNaN + "\"";
        if (std::isinf(v)) return std::string("\"") + (v > 0 ? kInf : kNegInf) + "\"";
        return nlohmann::json(FloatToJsonNumber(v)).dump();
    });
    if (stopped) return false;
    out += compact ? "}\n" : "\n}\n";
    return true;
}

namespace {
struct Stopped {};
}  // namespace

bool PrefsStore::deserialize(const std::string& text, std::string* error) { return deserialize(text, error, nullptr); }

bool PrefsStore::deserialize(const std::string& text, std::string* error, const std::atomic<bool>* stop) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    nlohmann::json root;
    try {
        if (stop) {
            size_t events = 0;
            root = nlohmann::json::parse(text, [&](int, nlohmann::json::parse_event_t, nlohmann::json&) {
                if (++events % 4096 == 0 && stop->load(std::memory_order_relaxed)) throw Stopped{};
                return true;
            });
        } else {
            root = nlohmann::json::parse(text);
        }
    } catch (const Stopped&) {
        return fail("stopped");
    } catch (const nlohmann::json::exception& e) {
        std::string what = e.what();
        // Drop the library's "[json.exception.parse_error.101] " prefix.
        auto close = what.find("] ");
        if (what.rfind("[json.exception.", 0) == 0 && close != std::string::npos) what = what.substr(close + 2);
        return fail("bad JSON: " + what);
    }
    if (!root.is_object()) return fail("not a JSON object");
    auto format = root.find("format");
    if (format == root.end() || !format->is_string() || format->get_ref<const std::string&>() != kFormatTag)
        return fail(std::string("\"format\" is not \"") + kFormatTag + "\"");
    auto version = root.find("version");
    if (version == root.end() || !version->is_number_integer() || version->get<int64_t>() != kVersion)
        return fail("unsupported \"version\" (expected " + std::to_string(kVersion) + ")");

    std::map<std::string, int> ints;
    std::map<std::string, float> floats;
    auto intsJ = root.find("ints");
    if (intsJ != root.end()) {
        if (!intsJ->is_object()) return fail("\"ints\" is not an object");
        for (auto it = intsJ->begin(); it != intsJ->end(); ++it) {
            int v = 0;
            if (!ReadInt(it.value(), v)) return fail("int \"" + it.key() + "\" is not a 32-bit integer");
            ints[it.key()] = v;
        }
    }
    auto floatsJ = root.find("floats");
    if (floatsJ != root.end()) {
        if (!floatsJ->is_object()) return fail("\"floats\" is not an object");
        for (auto it = floatsJ->begin(); it != floatsJ->end(); ++it) {
            float v = 0;
            if (!ReadFloat(it.value(), v)) return fail("float \"" + it.key() + "\" is not a float value");
            if (ints.count(it.key())) return fail("key \"" + it.key() + "\" is both an int and a float");
            floats[it.key()] = v;
        }
    }
    ints_ = std::move(ints);
    floats_ = std::move(floats);
    dirty_ = true;  // the contents no longer match the bound file; open() clears this
    return true;
}

// The lock that makes a game the one writer of a store: an advisory lock on "<store>.lock", held
// while the store is bound and dropped with it (the system drops it when the process ends, so a
// crash leaves no stale lock). Stores of one process on the same path share it: the lock keeps
// other processes out, while a process's own stores (a tool, a test reading back) take turns.
struct PrefsStore::Lock {
    int fd = -1;
    ~Lock() {
        if (fd >= 0) ::close(fd);
    }
};

namespace {
enum class Locking { Held, HeldByAnother, Unavailable };

std::mutex g_locksMutex;
std::map<std::string, std::weak_ptr<PrefsStore::Lock>>& Locks() {
    static auto* locks = new std::map<std::string, std::weak_ptr<PrefsStore::Lock>>;  // never destroyed
    return *locks;
}

// Takes the store's lock. Unavailable when the lock file cannot be made (no folder can be made
// there, a read-only disk): nothing can be saved there either, and the save says why.
Locking TakeLock(const std::string& path, int& fdOut) {
#if defined(__EMSCRIPTEN__)
    (void)path, (void)fdOut;
    return Locking::Unavailable;  // one page, one game: the browser's storage has no second writer here
#else
    std::error_code ec;
    const std::string dir = ParentDir(path);
    if (!dir.empty()) std::filesystem::create_directories(dir, ec);
    int fd = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return Locking::Unavailable;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return busy ? Locking::HeldByAnother : Locking::Unavailable;
    }
    fdOut = fd;
    return Locking::Held;
#endif
}
}  // namespace

bool PrefsStore::open(const std::string& path, ErrorLog* log) {
    // A write still in progress finishes (to its own file) before the store is rebound.
    if (writer_) writer_->flush(*this);
    lock_.reset();
    path_ = path;
    log_ = log;
    prepare();
    ints_.clear();
    floats_.clear();
    dirty_ = false;
    saveFailing_ = false;
    memoryOnly_ = false;
    notSaved_.clear();

    {
        std::lock_guard<std::mutex> guard(g_locksMutex);
        auto& locks = Locks();
        if (auto it = locks.find(path); it != locks.end() && !(lock_ = it->second.lock())) locks.erase(it);
        int fd = -1;
        const Locking l = lock_ ? Locking::Held : TakeLock(path, fd);
        if (l == Locking::Held && !lock_) {
            lock_ = std::make_shared<Lock>();
            lock_->fd = fd;
            locks[path] = lock_;
        } else if (l == Locking::HeldByAnother) {
            // Another game plays on this store: play on what it last saved, write nothing, and
            // move nothing aside (that game may be writing at this moment).
            std::string text, why;
            bool read = ReadFile(path, text, why) == ReadResult::Ok && deserialize(text, &why);
            if (!read) read = ReadFile(path + ".bak", text, why) == ReadResult::Ok && deserialize(text, &why);
            if (!read) {
                ints_.clear();
                floats_.clear();
            }
            dirty_ = false;
            memoryOnly_ = true;
            notSaved_ = path + " is in use by another game (its lock " + path + ".lock is held)";
            if (log_) log_->error("prefs: " + notSaved_ + "; playing on a store that is not saved");
            return read;
        }
    }

    const std::string bak = path + ".bak";
    auto report = [&](const std::string& msg) {
        if (log_) log_->error(msg);
    };
    // The store's file cannot be used but may well hold the player's progress (a permission
    // that will be fixed, a folder the user keeps there): leave it untouched, play on an
    // in-memory store and save nothing over it.
    auto inMemory = [&](const std::string& why) {
        report("prefs: " + path + " " + why + "; left as it is, playing on a store that is not saved");
        memoryOnly_ = true;
        notSaved_ = path + " " + why;
        return false;
    };
    // Loads the backup; on success the store is dirty so the next save restores the main file.
    // A backup that is there but does not read as a store is kept aside under a new name, so
    // a later save does not overwrite it.
    auto loadBackup = [&](std::string& why) {
        std::string text;
        ReadResult r = ReadFile(bak, text, why);
        if (r == ReadResult::Missing) {
            why = "no backup";
            return false;
        }
        if (r == ReadResult::Ok && deserialize(text, &why)) {
            dirty_ = true;
            return true;
        }
        ints_.clear();
        floats_.clear();
        if (r == ReadResult::Ok || r == ReadResult::TooLarge) {
            std::string keptWhy, kept = KeepAside(bak, bak + ".corrupt", keptWhy);
            why += kept.empty() ? "; " + keptWhy : "; kept as " + kept;
        }
        return false;
    };

    if (ExistsNotAFile(path)) return inMemory("is not a file");
    std::string text, why;
    ReadResult r = ReadFile(path, text, why);
    if (r == ReadResult::Missing) {
        // No main file: a fresh install, or a save that stopped between its renames (or an
        // earlier recovery) left the last good store in the backup.
        if (!Exists(bak)) return true;
        std::string bakWhy;
        if (loadBackup(bakWhy)) {
            if (log_) log_->info("prefs: " + path + " is missing; using its backup " + bak);
            return true;
        }
        report("prefs: " + path + " is missing and its backup " + bak + " is unusable (" + bakWhy + "); starting empty");
        dirty_ = false;
        return false;
    }
    if (r == ReadResult::Failed) return inMemory("cannot be read (" + why + ")");
    if (r == ReadResult::Ok && deserialize(text, &why)) {
        dirty_ = false;
        return true;
    }

    // Read but corrupt: keep it aside for inspection, then fall back to the backup.
    std::string msg = "prefs: " + path + " is unreadable (" + why + ")";
    std::string renameWhy, kept = KeepAside(path, path + ".corrupt", renameWhy);
    if (kept.empty()) return inMemory("is corrupt (" + why + ") and cannot be moved aside (" + renameWhy + ")");
    msg += "; kept as " + kept;
    std::string bakWhy;
    if (loadBackup(bakWhy)) {
        report(msg + "; using the backup " + bak);
        return true;
    }
    report(msg + "; backup " + bak + " unusable (" + bakWhy + "); starting empty");
    // An empty store still replaces the bad file at the next save only once something is set.
    dirty_ = false;
    return false;
}

bool PrefsStore::save() {
    if (writer_) {
        writer_->flush(*this);
        return !needsSave();
    }
    if (!needsSave()) return true;
    Snapshot snap = takeSnapshot();
    std::string error;
    bool ok = WriteSnapshot(snap, error);
    saveFinished(ok, error);
    return ok;
}

PrefsStore::Snapshot PrefsStore::takeSnapshot() {
    dirty_ = false;
    Snapshot snap;
    snap.path = path_;
    snap.ints = ints_;
    snap.floats = floats_;
    return snap;
}

namespace {
// Copies a map into one that most often has the same keys already (the store gains keys
// rarely): entries already there only get their values written, keys gone give their entries
// to the spares and new keys take spare ones, so only keys beyond the spares allocate. One
// merging pass over both sorted maps.
template <class M>
void CopyKeepingKeys(M& to, const M& from, std::vector<typename M::node_type>& spares) {
    auto a = to.begin();
    for (auto b = from.begin(); b != from.end(); ++b) {
        while (a != to.end() && a->first < b->first) a = EraseKeeping(to, a, spares);
        if (a != to.end() && a->first == b->first) {
            a->second = b->second;
            ++a;
        } else {
            InsertNew(to, a, spares, b->first, b->second);
        }
    }
    while (a != to.end()) a = EraseKeeping(to, a, spares);
}
}  // namespace

void PrefsStore::takeSnapshot(Snapshot& into) {
    dirty_ = false;
    into.path = path_;
    CopyKeepingKeys(into.ints, ints_, into.spares.ints);
    CopyKeepingKeys(into.floats, floats_, into.spares.floats);
}

void PrefsStore::saveFinished(bool ok, const std::string& error) {
    if (!ok) {
        dirty_ = true;
        notSaved_ = "cannot save " + path_ + ": " + error;
        if (!saveFailing_ && log_) log_->error("prefs: cannot save " + path_ + ": " + error);
        saveFailing_ = true;
        return;
    }
    if (saveFailing_ && log_) log_->info("prefs: saved " + path_ + " again");
    saveFailing_ = false;
    if (!memoryOnly_) notSaved_.clear();
}

namespace {
std::atomic<uint64_t> g_filesWritten{0};
}  // namespace

uint64_t PrefsStore::FilesWritten() { return g_filesWritten.load(std::memory_order_acquire); }

size_t PrefsStore::MaxFileSize() { return g_maxFileSize.load(std::memory_order_relaxed); }

void PrefsStore::SetMaxFileSizeForTests(size_t bytes) { g_maxFileSize.store(bytes, std::memory_order_relaxed); }

bool PrefsStore::Prepare(const Snapshot& snap, Prepared& out, std::string& error, const std::atomic<bool>* stop) {
    out.path = snap.path;
    out.backup = false;
    out.current.clear();
    auto stopped = [&] {
        error = "stopped: a newer save is written instead";
        return false;
    };
    // Never a file the reader refuses: the usual text, or without blanks when that is too large.
    const size_t limit = MaxFileSize();
    if (!SerializeInto(out.text, snap.ints, snap.floats, false, stop)) return stopped();
    if (out.text.size() > limit && !SerializeInto(out.text, snap.ints, snap.floats, true, stop)) return stopped();
    if (out.text.size() > limit) {
        error = "the store would be " + std::to_string(out.text.size()) + " bytes, larger than the " +
                std::to_string(limit) + " a store may be; the file keeps the last save";
        out.text.clear();
        return false;
    }
    // Only a current file that reads as a valid store becomes the backup, so a damaged main file
    // (one that could not be moved aside) never overwrites a good backup.
    std::string readWhy;
    if (ReadFile(out.path, out.current, readWhy) == ReadResult::Ok) {
        PrefsStore check;
        std::string checkWhy;
        out.backup = check.deserialize(out.current, &checkWhy, stop);
        if (stop && stop->load(std::memory_order_relaxed)) return stopped();
    }
    if (!out.backup) out.current.clear();
    return true;
}

bool PrefsStore::WriteSnapshot(const Snapshot& snap, std::string& error) {
    Prepared p;
    return Prepare(snap, p, error) && WritePrepared(p, error);  // a refused store touches no file
}

bool PrefsStore::WritePrepared(const Prepared& prep, std::string& error) {
    // Counted on the way out, whatever the outcome: a failed write may still have replaced files.
    struct CountOnExit {
        ~CountOnExit() { g_filesWritten.fetch_add(1, std::memory_order_release); }
    } count;
    const std::string& path = prep.path;
    const std::string dir = ParentDir(path);
    if (!dir.empty()) {
        std::error_code ec;
        bool created = std::filesystem::create_directories(dir, ec);
        if (ec) {
            error = "cannot create directory " + dir + ": " + ec.message();
            return false;
        }
        if (created && !SyncDir(ParentDir(std::filesystem::path(dir).lexically_normal().string()), error))
            return false;
    }

    // 1. The new store goes to a temporary file beside the real one, flushed to the disk.
    const std::string tmp = path + ".tmp";
    if (!WriteDurable(tmp, prep.text, error)) {
        ::unlink(tmp.c_str());
        return false;
    }

    // 2. The current file becomes the backup, by a durable copy: the main file stays in
    //    place all along, so a stop at any point leaves the old store under `path`. Only a
    //    file that read as a valid store (Prepare) replaces the backup.
    if (prep.backup) {
        const std::string bak = path + ".bak";
        const std::string bakTmp = bak + ".tmp";
        if (!WriteDurable(bakTmp, prep.current, error) || !Rename(bakTmp, bak, error)) {
            ::unlink(bakTmp.c_str());
            ::unlink(tmp.c_str());
            return false;
        }
    }

    // 3. The new store replaces the old one in one atomic step, then the directory entry is
    //    made durable.
    if (!Rename(tmp, path, error)) {
        ::unlink(tmp.c_str());
        return false;
    }
    return SyncDir(dir, error);
}

std::string PrefsStore::DefaultDataDir() {
    const char* own = std::getenv("BUSLOAD_DATA_DIR");
    if (own && *own) return own;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') return std::string(xdg) + "/busload";  // relative values are ignored
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/busload";
    return "busload-data";  // no home directory: beside the working directory
}

}  // namespace bl
