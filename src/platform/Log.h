#pragma once
// The error log and the event log. Both are captured (tests and the state dump read them);
// errors are also printed to stderr unless quiet.
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/FieldCodec.h"

namespace bl {

struct Event {
    uint64_t frame = 0;
    double time = 0.0;  // game time
    std::string kind;   // "sdk", "haptic", "sound", "error", "scene", ...
    Json data;
};

// One value of an event, as a caller hands it to the log: no JSON is built to record it. It reads
// back as the JSON value the same C++ value would have made (a signed integer, an unsigned one,
// a number, a string, a boolean, or a vector as an array of three numbers).
struct EventValue {
    enum class Type : uint8_t { Bool, Int, Uint, Float, String, Vec3 };
    Type type = Type::Bool;
    bool b = false;
    int64_t i = 0;
    uint64_t u = 0;
    double d = 0.0;
    std::string_view s;
    Vec3 v;

    EventValue(bool x) : type(Type::Bool), b(x) {}
    template <class T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
    EventValue(T x) {
        if constexpr (std::is_signed_v<T>) {
            type = Type::Int;
            i = x;
        } else {
            type = Type::Uint;
            u = x;
        }
    }
    EventValue(float x) : type(Type::Float), d(x) {}
    EventValue(double x) : type(Type::Float), d(x) {}
    EventValue(const char* x) : type(Type::String), s(x) {}
    EventValue(std::string_view x) : type(Type::String), s(x) {}
    EventValue(const std::string& x) : type(Type::String), s(x) {}
    EventValue(Vec3 x) : type(Type::Vec3), v(x) {}
};

struct EventField {
    std::string_view key;
    EventValue value;
};

// Keeps the newest events: a long session would otherwise hold every sound, pulse and notice
// for the whole run. Once more than twice `capacity` are held, the oldest are dropped down to
// `capacity` in one go (so adding stays cheap); counts by kind still include dropped events.
//
// Events are kept in fixed-size records in storage reserved up front, with kinds, keys and
// string values interned: recording an event whose strings were seen before allocates nothing
// (a steady frame plays the same clips and pulses again and again). Events read back as JSON.
// Data that is not a flat object of at most kMaxFields simple values is kept as JSON as it
// came.
class EventLog {
public:
    static constexpr size_t kDefaultCapacity = 20000;
    static constexpr size_t kMaxFields = 6;

    EventLog();
    void addFields(uint64_t frame, double time, std::string_view kind, std::initializer_list<EventField> fields);
    void add(uint64_t frame, double time, const std::string& kind, Json data);
    // The events kept, oldest first, rebuilt as JSON for the reader.
    std::vector<Event> events() const;
    size_t size() const { return records_.size(); }
    std::vector<Event> ofKind(const std::string& kind) const;
    // Events of that kind ever added (dropped ones included).
    size_t count(const std::string& kind) const;
    // Events dropped to keep the log bounded.
    uint64_t dropped() const { return dropped_; }
    void setCapacity(size_t n);
    size_t capacity() const { return capacity_; }
    void clear();

private:
    struct Field {
        uint32_t key = 0;
        EventValue::Type type = EventValue::Type::Bool;
        union {
            bool b;
            int64_t i;
            uint64_t u;
            double d;
            uint32_t s;
            float v[3];
        };
        Field() : i(0) {}
    };
    struct Record {
        uint64_t frame = 0;
        double time = 0.0;
        uint32_t kind = 0;
        uint32_t fieldCount = 0;
        int64_t json = -1;  // >= 0: the data is kept as JSON, at this serial in json_
        Field fields[kMaxFields];
    };

    uint32_t intern(std::string_view s);
    // The id of a string interned before, or kNone.
    static constexpr uint32_t kNone = 0xffffffffu;
    uint32_t find(std::string_view s) const;
    void growSlots();
    void push(Record&& r);
    Event rebuild(const Record& r) const;
    void bumpCount(uint32_t kind);

    std::vector<Record> records_;
    std::deque<Json> json_;  // data kept as JSON, oldest first; the first has serial jsonBase_
    int64_t jsonBase_ = 0;
    int64_t jsonNext_ = 0;
    // Interned strings: their characters in chunks that never move, found through an open
    // hash table of ids (id + 1; 0 is empty). All three are reserved up front, so a string seen
    // for the first time allocates only once a chunk or the table is full.
    static constexpr size_t kChunk = 16384;
    std::vector<std::string_view> strings_;
    std::vector<std::unique_ptr<char[]>> chunks_;
    char* chunk_ = nullptr;      // the chunk short strings go to
    size_t chunkUsed_ = kChunk;  // of chunk_
    std::vector<uint32_t> slots_;
    std::vector<std::pair<uint32_t, size_t>> counts_;  // by kind, in order of first use
    size_t capacity_ = kDefaultCapacity;
    uint64_t dropped_ = 0;
};

class ErrorLog {
public:
    void error(const std::string& msg);
    void info(const std::string& msg);
    const std::vector<std::string>& errors() const { return errors_; }
    bool quiet = false;
    // Where errors are also recorded as events (set by the engine).
    EventLog* events = nullptr;
    const uint64_t* frame = nullptr;
    const double* time = nullptr;

private:
    std::vector<std::string> errors_;
};

}  // namespace bl
