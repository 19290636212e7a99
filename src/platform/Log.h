#pragma once
// The error log and the event log. Both are captured (tests and the state dump read them);
// errors are also printed to stderr unless quiet.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/FieldCodec.h"

namespace bl {

struct Event {
    uint64_t frame = 0;
    double time = 0.0;  // game time
    std::string kind;   // "sdk", "haptic", "sound", "error", "scene", ...
    Json data;
};

// Keeps the newest events: a long session would otherwise hold every sound, pulse and notice
// for the whole run. Once more than twice `capacity` are held, the oldest are dropped down to
// `capacity` in one go (so adding stays cheap); counts by kind still include dropped events.
class EventLog {
public:
    static constexpr size_t kDefaultCapacity = 20000;
    void add(uint64_t frame, double time, std::string kind, Json data);
    // The events kept, oldest first.
    const std::vector<Event>& events() const { return events_; }
    std::vector<Event> ofKind(const std::string& kind) const;
    // Events of that kind ever added (dropped ones included).
    size_t count(const std::string& kind) const;
    // Events dropped to keep the log bounded.
    uint64_t dropped() const { return dropped_; }
    void setCapacity(size_t n) { capacity_ = n < 1 ? 1 : n; }
    size_t capacity() const { return capacity_; }
    void clear() {
        events_.clear();
        counts_.clear();
        dropped_ = 0;
    }

private:
    std::vector<Event> events_;
    std::vector<std::pair<std::string, size_t>> counts_;  // by kind, in order of first use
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
