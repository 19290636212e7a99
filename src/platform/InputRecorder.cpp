/*
 * Turns each engine step into an entry of axis overrides and pressed buttons, or raises the last
 * entry's count when nothing changed. BeforeStep notes the press count that AfterStep subtracts,
 * so the two must bracket each step. Sets given to AddSets wait until the next AfterStep, which
 * moves them into that frame's entry.
 */
#include "platform/InputRecorder.h"

#include <algorithm>

#include "platform/Engine.h"

namespace bl {

namespace {

float Axis(Engine& e, const char* name) {
    auto it = e.input().axisOverride.find(name);
    return it == e.input().axisOverride.end() ? 0.0f : it->second;
}

}  // namespace

void InputRecorder::BeforeStep(Engine& e) { pressesBefore_ = e.events().count("press"); }

void InputRecorder::AddSets(const Json& sets) {
    for (const Json& s : sets) pendingSets_.push_back(s);
}

void InputRecorder::AfterStep(Engine& e) {
    // The game reads the axes clamped to [-1, 1]; the script keeps them in that range too.
    const float h = std::clamp(Axis(e, "Horizontal"), -1.0f, 1.0f);
    const float v = std::clamp(Axis(e, "Vertical"), -1.0f, 1.0f);
    // The log's count includes dropped events, so this difference holds even if old ones are
    // dropped during the step.
    const size_t pressed = e.events().count("press") - pressesBefore_;
    ++frames_;
    if (!frames_list_.empty() && pressed == 0 && pendingSets_.empty()) {
        Frame& last = frames_list_.back();
        // The last entry may carry presses or sets; they belong to its first frame.
        if (last.h == h && last.v == v) {
            ++last.count;
            return;
        }
    }
    Frame f;
    f.h = h;
    f.v = v;
    if (pressed > 0) {
        const std::vector<Event> all = e.events().ofKind("press");
        for (size_t i = all.size() >= pressed ? all.size() - pressed : 0; i < all.size(); ++i)
            f.presses.push_back(all[i].data.value("button", std::string()));
    }
    if (!pendingSets_.empty()) {
        f.sets = std::move(pendingSets_);
        pendingSets_ = Json::array();
    }
    frames_list_.push_back(std::move(f));
}

Json InputRecorder::Steps() const {
    Json steps = Json::array();
    for (const Frame& f : frames_list_) {
        if (f.sets.is_array())
            for (const Json& set : f.sets) steps.push_back(set);
        // Presses A, B and C become a step for A, one for B, and a frames step carrying C.
        for (size_t i = 0; i + 1 < f.presses.size(); ++i) steps.push_back({{"press", f.presses[i]}});
        Json s = {{"frames", f.count}, {"axes", {{"Horizontal", f.h}, {"Vertical", f.v}}}};
        if (!f.presses.empty()) s["press"] = f.presses.back();
        steps.push_back(std::move(s));
    }
    return steps;
}

}  // namespace bl
