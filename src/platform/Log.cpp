#include "platform/Log.h"

#include <cstdio>
#include <utility>

namespace bl {

void EventLog::add(uint64_t frame, double time, std::string kind, Json data) {
    Event e;
    e.frame = frame;
    e.time = time;
    e.kind = std::move(kind);
    e.data = std::move(data);
    events_.push_back(std::move(e));
}

std::vector<Event> EventLog::ofKind(const std::string& kind) const {
    std::vector<Event> out;
    for (const Event& e : events_)
        if (e.kind == kind) out.push_back(e);
    return out;
}

size_t EventLog::count(const std::string& kind) const {
    size_t n = 0;
    for (const Event& e : events_)
        if (e.kind == kind) ++n;
    return n;
}

void ErrorLog::error(const std::string& msg) {
    errors_.push_back(msg);
    if (!quiet) std::fprintf(stderr, "error: %s\n", msg.c_str());
    if (events) {
        Json data = Json::object();
        data["message"] = msg;
        events->add(frame ? *frame : 0, time ? *time : 0.0, "error", std::move(data));
    }
}

void ErrorLog::info(const std::string& msg) {
    if (!quiet) std::fprintf(stderr, "%s\n", msg.c_str());
}

}  // namespace bl
