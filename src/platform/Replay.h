#pragma once
// What the host gave the game before each frame, exactly as the game reads it: the frame time,
// the pointer (held, went down, went up, position), the keys held and gone down, the screen
// size, the haptics setting. A recorder keeps them from a scene load on, in a buffer sized once, and writes them as a
// scenario script whose "frameInputs" steps set them again frame by frame, so the runner
// replays a played session to the same frame. A control pressed between frames (a key that
// presses the start button) is kept by name; presses made by the pointer inside a frame are
// not, the pointer makes them again. docs/scenario-runner.md describes the keys.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/FieldCodec.h"

namespace bl {

class Engine;
class Input;

struct FrameInput {
    float dt = 0;
    uint8_t flags = 0;  // bits: the pointer's kHeld, kDown, kUp; kHapticsOff (a setting the game sees)
    float x = 0, y = 0;
    uint16_t keysHeld = 0, keysDown = 0;  // bit n: Input::KeyNames()[n]
    float width = 0, height = 0;
    float axisH = 0, axisV = 0;  // with kAxesPinned: the axes an autopilot pinned

    static constexpr uint8_t kHeld = 1, kDown = 2, kUp = 4, kHapticsOff = 8, kAxesPinned = 16;
};

// The input state before a frame, and the same state set again.
FrameInput CaptureFrameInput(Engine& e, float dt);
void ApplyFrameInput(Engine& e, const FrameInput& f);
// One frame of a "frameInputs" list: [dt, flags, x, y, keys held, keys down, width, height],
// with the pinned axes (horizontal, vertical) after them when the flags say so, checked; `where` names it in the error (a std::runtime_error).
FrameInput ReadFrameInput(const Json& v, const std::string& where);
Json WriteFrameInput(const FrameInput& f);

class ReplayRecorder {
public:
    // At most this many frames per recording: 30 minutes at 60 frames a second, 2.9 MB.
    static constexpr size_t kMaxFrames = 30 * 60 * 60;

    explicit ReplayRecorder(size_t maxFrames = kMaxFrames) : max_(maxFrames) {}

    // Starts a recording at a scene load, before it: the scene to load, the seed, the store and
    // the random generator's state as they are now. The buffer is sized here, once.
    void Begin(Engine& e, const std::string& scene, uint64_t seed);
    // Keeps the input of the frame about to run with `dt`, and the controls pressed since the
    // last frame. Past its cap it stops keeping and says so through full(); a frame without
    // a press between frames allocates nothing.
    void Capture(Engine& e, float dt);
    // After the frame: presses from now on happened between frames.
    void AfterFrame(Engine& e);
    // Marks the recording as edited by hand (the inspector changed the game): its replay may
    // part from the play.
    void MarkEdited() { edited_ = true; }

    bool recording() const { return begun_; }
    bool full() const { return full_; }
    bool edited() const { return edited_; }
    size_t frames() const { return frames_.size(); }

    // The scenario script replaying what was recorded (docs/scenario-runner.md, Replays).
    Json Script() const;

private:
    size_t max_;
    bool begun_ = false, full_ = false, edited_ = false;
    std::string scene_;
    uint64_t seed_ = 1, randomState_ = 0;
    // The joystick's full-deflection radius as the window set it for the first frame (0: none);
    // the window sizes it from its own layout, which a headless replay has no part of.
    float joystickRadius_ = 0;
    bool joystickResized_ = false;
    Json store_;
    std::vector<FrameInput> frames_;
    size_t pressesSeen_ = 0;
    std::vector<std::pair<size_t, std::string>> presses_;  // before frame n, a control by name
};

// Where a replay's state dump goes: beside it, "NAME.json" -> "NAME.dump.json".
std::string ReplayDumpPath(const std::string& replay);
// Writes a replay script and, beside it, the dump its replay must reach. Returns "" or what
// went wrong, naming the file.
std::string WriteReplayFiles(const std::string& path, const Json& replay, const Json& dump);

}  // namespace bl
