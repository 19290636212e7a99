#include "platform/Log.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace bl {

void EventLog::add(uint64_t frame, double time, std::string kind, Json data) {
    Event e;
    e.frame = frame;
    e.time = time;
    e.kind = std::move(kind);
    e.data = std::move(data);
    auto c = std::find_if(counts_.begin(), counts_.end(), [&](const auto& k) { return k.first == e.kind; });
    if (c == counts_.end()) counts_.emplace_back(e.kind, 1);
    else ++c->second;
    events_.push_back(std::move(e));
    if (events_.size() > 2 * capacity_) {
        const size_t drop = events_.size() - capacity_;
        events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(drop));
        dropped_ += drop;
    }
}

std::vector<Event> EventLog::ofKind(const std::string& kind) const {
    std::vector<Event> out;
    for (const Event& e : events_)
        if (e.kind == kind) out.push_back(e);
    return out;
}

size_t EventLog::count(const std::string& kind) const {
    for (const auto& [k, n] : counts_)
        if (k == kind) return n;
    return 0;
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
