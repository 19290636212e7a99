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

class EventLog {
public:
    void add(uint64_t frame, double time, std::string kind, Json data);
    const std::vector<Event>& events() const { return events_; }
    std::vector<Event> ofKind(const std::string& kind) const;
    size_t count(const std::string& kind) const;
    void clear() { events_.clear(); }

private:
    std::vector<Event> events_;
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
