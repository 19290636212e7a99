/*
 * Records events compactly and turns them back into Event objects on request. Kinds, keys and text
 * values are interned once and kept as ids, so a record holds small fixed fields; data that
 * doesn't fit goes whole into json_, and the record keeps its serial. Both ways of adding end in
 * push, which counts the kind and trims old records together with their JSON. The error log keeps
 * its own messages and can pass them on as "error" events.
 */
#include "platform/Log.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace bl {

EventLog::EventLog() {
    // push trims only once the count passes twice the capacity, so the list peaks at 2 * capacity_
    // + 1 and this reserve spares it any reallocation.
    records_.reserve(2 * capacity_ + 1);
    strings_.reserve(1024);
    chunks_.reserve(64);
    // The slot count must stay a power of two, since probing wraps with size - 1 as a mask. A slot
    // holds id + 1, and 0 means empty.
    slots_.assign(2048, 0);
    chunks_.push_back(std::make_unique<char[]>(kChunk));
    chunk_ = chunks_.back().get();
    chunkUsed_ = 0;
    counts_.reserve(64);
}

void EventLog::setCapacity(size_t n) {
    capacity_ = n < 1 ? 1 : n;
    records_.reserve(2 * capacity_ + 1);
}

void EventLog::clear() {
    // Interned strings and their slots stay, so ids remain valid across a clear. json_ and both
    // serials must be reset together, because a JSON entry is found at its serial minus jsonBase_.
    records_.clear();
    json_.clear();
    jsonBase_ = jsonNext_ = 0;
    counts_.clear();
    dropped_ = 0;
}

uint32_t EventLog::find(std::string_view s) const {
    const size_t mask = slots_.size() - 1;
    // Linear probing ends at a match or an empty slot. An empty one is there to be found because
    // intern keeps the table at most half full.
    for (size_t i = std::hash<std::string_view>{}(s) & mask;; i = (i + 1) & mask) {
        const uint32_t id = slots_[i];
        if (id == 0) return kNone;
        if (strings_[id - 1] == s) return id - 1;
    }
}

void EventLog::growSlots() {
    std::vector<uint32_t> bigger(slots_.size() * 2, 0);
    const size_t mask = bigger.size() - 1;
    // Positions depend on the mask, so every string is hashed again. The ids are unique, so no
    // texts need comparing.
    for (uint32_t id = 0; id < strings_.size(); ++id) {
        size_t i = std::hash<std::string_view>{}(strings_[id]) & mask;
        while (bigger[i] != 0) i = (i + 1) & mask;
        bigger[i] = id + 1;
    }
    slots_.swap(bigger);
}

uint32_t EventLog::intern(std::string_view s) {
    if (uint32_t id = find(s); id != kNone) return id;
    char* at = nullptr;
    if (s.size() > kChunk / 4) {  // a long one gets a chunk of its own; the current one goes on
        chunks_.push_back(std::make_unique<char[]>(s.size()));
        at = chunks_.back().get();
    } else {
        // Moving on abandons the tail of the old chunk, which is less than a quarter of it because
        // longer strings went the other way.
        if (chunkUsed_ + s.size() > kChunk) {
            chunks_.push_back(std::make_unique<char[]>(kChunk));
            chunk_ = chunks_.back().get();
            chunkUsed_ = 0;
        }
        at = chunk_ + chunkUsed_;
        chunkUsed_ += s.size();
    }
    std::copy(s.begin(), s.end(), at);
    const uint32_t id = static_cast<uint32_t>(strings_.size());
    // The entry refers to the bytes in the chunk, which stay put when chunks_ itself grows.
    strings_.emplace_back(at, s.size());
    // With 2048 slots the 1025th string triggers the doubling. growSlots places every entry of
    // strings_, the new one included, so only the other branch inserts it by hand.
    if (2 * strings_.size() > slots_.size()) {
        growSlots();
    } else {
        const size_t mask = slots_.size() - 1;
        size_t i = std::hash<std::string_view>{}(s) & mask;
        while (slots_[i] != 0) i = (i + 1) & mask;
        slots_[i] = id + 1;
    }
    return id;
}

// These totals are not lowered when push drops records, so count() can exceed what ofKind()
// returns.
void EventLog::bumpCount(uint32_t kind) {
    auto c = std::find_if(counts_.begin(), counts_.end(), [&](const auto& k) { return k.first == kind; });
    if (c == counts_.end()) counts_.emplace_back(kind, 1);
    else ++c->second;
}

void EventLog::push(Record&& r) {
    bumpCount(r.kind);
    records_.push_back(r);
    // Trimming in bulk spreads the cost of the erase over many pushes: with a capacity of 100, the
    // 201st record drops the oldest 101 and leaves 100.
    if (records_.size() > 2 * capacity_) {
        const size_t drop = records_.size() - capacity_;
        // JSON kept for the dropped records goes with them (serials rise with the records).
        int64_t lastJson = jsonBase_ - 1;
        for (size_t k = 0; k < drop; ++k)
            if (records_[k].json >= 0) lastJson = records_[k].json;
        // Serials are consecutive, so popping up to the last dropped one keeps the front of json_
        // at jsonBase_. If the base is 5 and the dropped records hold serials 5 and 6, two entries
        // go and the base becomes 7.
        while (jsonBase_ <= lastJson) {
            json_.pop_front();
            ++jsonBase_;
        }
        records_.erase(records_.begin(), records_.begin() + static_cast<std::ptrdiff_t>(drop));
        dropped_ += drop;
    }
}

void EventLog::addFields(uint64_t frame, double time, std::string_view kind,
                         std::initializer_list<EventField> fields) {
    Record r;
    r.frame = frame;
    r.time = time;
    r.kind = intern(kind);
    if (fields.size() > kMaxFields) {
        Json data = Json::object();
        for (const EventField& f : fields) {
            Json& v = data[std::string(f.key)];
            switch (f.value.type) {
                case EventValue::Type::Bool: v = f.value.b; break;
                case EventValue::Type::Int: v = f.value.i; break;
                case EventValue::Type::Uint: v = f.value.u; break;
                case EventValue::Type::Float: v = f.value.d; break;
                case EventValue::Type::String: v = std::string(f.value.s); break;
                case EventValue::Type::Vec3: v = WriteVec3(f.value.v); break;
            }
        }
        // The JSON is stored before push so that the serial already has its entry when push trims.
        r.json = jsonNext_++;
        json_.push_back(std::move(data));
        push(std::move(r));
        return;
    }
    for (const EventField& f : fields) {
        Field& o = r.fields[r.fieldCount++];
        o.key = intern(f.key);
        o.type = f.value.type;
        switch (f.value.type) {
            case EventValue::Type::Bool: o.b = f.value.b; break;
            case EventValue::Type::Int: o.i = f.value.i; break;
            case EventValue::Type::Uint: o.u = f.value.u; break;
            case EventValue::Type::Float: o.d = f.value.d; break;
            case EventValue::Type::String: o.s = intern(f.value.s); break;
            case EventValue::Type::Vec3:
                o.v[0] = f.value.v.x;
                o.v[1] = f.value.v.y;
                o.v[2] = f.value.v.z;
                break;
        }
    }
    push(std::move(r));
}

void EventLog::add(uint64_t frame, double time, const std::string& kind, Json data) {
    Record r;
    r.frame = frame;
    r.time = time;
    r.kind = intern(kind);
    // A flat object of simple values goes into the record; anything else is kept as it came.
    bool flat = data.is_object() && data.size() <= kMaxFields;
    // A null, an array or a nested object among the values rules out the flat form, since a field
    // has no type for it.
    if (flat)
        for (auto it = data.begin(); it != data.end() && flat; ++it)
            flat = it->is_boolean() || it->is_number() || it->is_string();
    if (!flat) {
        r.json = jsonNext_++;
        json_.push_back(std::move(data));
        push(std::move(r));
        return;
    }
    for (auto it = data.begin(); it != data.end(); ++it) {
        Field& o = r.fields[r.fieldCount++];
        o.key = intern(it.key());
        const Json& v = *it;
        // Unsigned is tested before integer, which is true for both, so large unsigned values
        // survive and rebuild gives back the same kind of number.
        if (v.is_boolean()) {
            o.type = EventValue::Type::Bool;
            o.b = v.get<bool>();
        } else if (v.is_number_unsigned()) {
            o.type = EventValue::Type::Uint;
            o.u = v.get<uint64_t>();
        } else if (v.is_number_integer()) {
            o.type = EventValue::Type::Int;
            o.i = v.get<int64_t>();
        } else if (v.is_number_float()) {
            o.type = EventValue::Type::Float;
            o.d = v.get<double>();
        } else {
            o.type = EventValue::Type::String;
            o.s = intern(v.get_ref<const std::string&>());
        }
    }
    push(std::move(r));
}

Event EventLog::rebuild(const Record& r) const {
    Event e;
    e.frame = r.frame;
    e.time = r.time;
    e.kind = std::string(strings_[r.kind]);
    if (r.json >= 0) {
        // Trimming moves the front of json_, so the index is relative: serial 9 with base 7 is
        // entry 2.
        e.data = json_[static_cast<size_t>(r.json - jsonBase_)];
        return e;
    }
    e.data = Json::object();
    for (uint32_t k = 0; k < r.fieldCount; ++k) {
        const Field& f = r.fields[k];
        Json& v = e.data[std::string(strings_[f.key])];
        switch (f.type) {
            case EventValue::Type::Bool: v = f.b; break;
            case EventValue::Type::Int: v = f.i; break;
            case EventValue::Type::Uint: v = f.u; break;
            case EventValue::Type::Float: v = f.d; break;
            case EventValue::Type::String: v = std::string(strings_[f.s]); break;
            case EventValue::Type::Vec3: v = WriteVec3(Vec3(f.v[0], f.v[1], f.v[2])); break;
        }
    }
    return e;
}

std::vector<Event> EventLog::events() const {
    std::vector<Event> out;
    out.reserve(records_.size());
    for (const Record& r : records_) out.push_back(rebuild(r));
    return out;
}

std::vector<Event> EventLog::ofKind(const std::string& kind) const {
    std::vector<Event> out;
    // find adds nothing, so asking for an unknown kind doesn't grow the string table. A text that
    // was never interned can't be the kind of any record.
    const uint32_t id = find(kind);
    if (id == kNone) return out;
    for (const Record& r : records_)
        if (r.kind == id) out.push_back(rebuild(r));
    return out;
}

size_t EventLog::count(const std::string& kind) const {
    const uint32_t id = find(kind);
    if (id == kNone) return 0;
    for (const auto& [k, n] : counts_)
        if (k == id) return n;
    // Reached when the text is interned only as a key or a value, or when the counts were cleared.
    return 0;
}

void ErrorLog::error(const std::string& msg) {
    errors_.push_back(msg);
    if (!quiet) std::fprintf(stderr, "error: %s\n", msg.c_str());
    // The frame and time are read through pointers at the moment of the error; an unset one is
    // logged as 0.
    if (events) events->addFields(frame ? *frame : 0, time ? *time : 0.0, "error", {{"message", msg}});
}

void ErrorLog::info(const std::string& msg) {
    if (!quiet) std::fprintf(stderr, "%s\n", msg.c_str());
}

}  // namespace bl
