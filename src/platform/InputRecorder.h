#pragma once
// Records what a headless player gave the game, frame by frame (the two stick axes and the
// controls it pressed, read from the engine's "press" events), as scenario-runner steps: the
// script made from them replays the same frames in `busload --scenario` without the player.
//
// A frame like the one before (same axes, no press, no set) only counts up, so a steady frame
// makes no allocation.
//
//   before the player's step: rec.BeforeStep(e);   after it: rec.AfterStep(e);
//   Json script = {{"scene", 0}, {"seed", seed}, {"prefs", ...}, {"steps", rec.Steps()}};
#include <cstdint>
#include <string>
#include <vector>

#include "platform/FieldCodec.h"

namespace bl {

class Engine;

class InputRecorder {
public:
    void BeforeStep(Engine& e);
    // Scenario "set" steps the caller made before the frame (they replay before its presses).
    void AddSets(const Json& sets);
    // Appends the frame about to run: the axes as the player left them, the presses it made.
    void AfterStep(Engine& e);
    // The steps replaying every recorded frame; consecutive frames with the same axes and no
    // press share one step.
    Json Steps() const;
    int64_t frames() const { return frames_; }

private:
    struct Frame {
        Json sets;  // null, or the "set" steps made before the frame
        std::vector<std::string> presses;
        float h = 0, v = 0;
        int64_t count = 1;
    };
    std::vector<Frame> frames_list_;
    size_t pressesBefore_ = 0;
    Json pendingSets_ = Json::array();
    int64_t frames_ = 0;
};

}  // namespace bl
