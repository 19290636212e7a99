/*
 * Turns the engine's live input into compact per-frame records and back, and gathers those records
 * into a scenario script. ReplayRecorder takes its starting state in Begin, then expects Capture
 * before each frame and AfterFrame after it, so that it can tell presses made between frames from
 * those made inside one. Script lays frames and presses out as steps, in the order they happened.
 * WriteFrameInput and ReadFrameInput share one array layout, and KeyMask and SetKeys share one bit
 * order, so each pair has to change together.
 */
#include "platform/Replay.h"

#include <fstream>
#include <limits>
#include <stdexcept>
#include <utility>

#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/JsonRead.h"
#include "platform/Scenario.h"
#include "platform/input/Joystick.h"

namespace bl {

namespace {

// Bit i stands for names[i], so the order of Input::KeyNames() is part of the recorded format:
// reordering it changes what old masks mean. With names[0] and names[2] held the mask is 1 + 4 =
// 5. A key outside the list is dropped.
uint16_t KeyMask(const std::set<std::string>& keys) {
    const std::vector<std::string>& names = Input::KeyNames();
    uint16_t mask = 0;
    for (size_t i = 0; i < names.size(); ++i)
        if (keys.count(names[i])) mask = static_cast<uint16_t>(mask | (1u << i));
    return mask;
}

// The inverse of KeyMask. Names whose bit is clear are erased, so keys from the frame before do
// not linger; entries outside Input::KeyNames() stay as they were.
void SetKeys(std::set<std::string>& keys, uint16_t mask) {
    const std::vector<std::string>& names = Input::KeyNames();
    for (size_t i = 0; i < names.size(); ++i) {
        if (mask & (1u << i)) keys.insert(names[i]);
        else keys.erase(names[i]);
    }
}

}  // namespace

FrameInput CaptureFrameInput(Engine& e, float dt) {
    const Input& in = e.input();
    FrameInput f;
    f.dt = dt;
    // Haptics are stored inverted, so flags of 0 mean an idle pointer with haptics on.
    f.flags = static_cast<uint8_t>((in.pointerHeld ? FrameInput::kHeld : 0) | (in.pointerDown ? FrameInput::kDown : 0) |
                                   (in.pointerUp ? FrameInput::kUp : 0) | (e.haptics().enabled ? 0 : FrameInput::kHapticsOff));
    const auto h = in.axisOverride.find("Horizontal"), v = in.axisOverride.find("Vertical");
    // One pinned axis is enough to set the flag, which covers both; the other is then recorded as
    // 0.
    if (h != in.axisOverride.end() || v != in.axisOverride.end()) {
        f.flags = static_cast<uint8_t>(f.flags | FrameInput::kAxesPinned);
        // The game reads them clamped to [-1, 1]: the replay keeps them in that range too.
        f.axisH = h == in.axisOverride.end() ? 0.0f : Clamp(h->second, -1.0f, 1.0f);
        f.axisV = v == in.axisOverride.end() ? 0.0f : Clamp(v->second, -1.0f, 1.0f);
    }
    f.x = in.pointerX;
    f.y = in.pointerY;
    f.keysHeld = KeyMask(in.keysHeld);
    f.keysDown = KeyMask(in.keysDown);
    f.width = in.screenWidth;
    f.height = in.screenHeight;
    return f;
}

void ApplyFrameInput(Engine& e, const FrameInput& f) {
    Input& in = e.input();
    // Held, down and up are assigned directly rather than through pointerPress and pointerRelease,
    // so the game sees exactly the recorded combination.
    in.pointerHeld = (f.flags & FrameInput::kHeld) != 0;
    in.pointerDown = (f.flags & FrameInput::kDown) != 0;
    in.pointerUp = (f.flags & FrameInput::kUp) != 0;
    e.haptics().enabled = (f.flags & FrameInput::kHapticsOff) == 0;
    if (f.flags & FrameInput::kAxesPinned) {
        in.axisOverride["Horizontal"] = f.axisH;
        in.axisOverride["Vertical"] = f.axisV;
    }
    in.pointerX = f.x;
    in.pointerY = f.y;
    SetKeys(in.keysHeld, f.keysHeld);
    SetKeys(in.keysDown, f.keysDown);
    in.screenWidth = f.width;
    in.screenHeight = f.height;
}

FrameInput ReadFrameInput(const Json& v, const std::string& where) {
    if (!v.is_array() || (v.size() != 8 && v.size() != 10))
        throw std::runtime_error(where + ": expected [frame time, flags, x, y, keys held, keys down, width, height]"
                                         " (and the pinned axes when flag 16 is set)");
    // One bit for each key name: five names would give (1 << 5) - 1 = 31. A mask with a bit that
    // names no key is refused.
    const int64_t allKeys = (int64_t{1} << Input::KeyNames().size()) - 1;
    FrameInput f;
    f.dt = static_cast<float>(ReadNumber(v[0], where + "[0] (frame time)", kMinFrameTime, kMaxFrameTime));
    f.flags = static_cast<uint8_t>(ReadWhole(v[1], where + "[1] (flags: 1 held, 2 down, 4 up, 8 haptics off, 16 axes pinned)", 0, 31));
    const bool pinned = (f.flags & FrameInput::kAxesPinned) != 0;
    // Flag and length must agree: flags 17 with 8 entries fails, and so does flags 1 with 10. Past
    // this check v[8] and v[9] exist whenever pinned is true.
    if (pinned != (v.size() == 10))
        throw std::runtime_error(where + ": " + (pinned ? "flag 16 (axes pinned) needs the two axes after the height"
                                                        : "the two axes after the height need flag 16 (axes pinned)"));
    if (pinned) {
        f.axisH = static_cast<float>(ReadNumber(v[8], where + "[8] (horizontal axis)", -1, 1));
        f.axisV = static_cast<float>(ReadNumber(v[9], where + "[9] (vertical axis)", -1, 1));
    }
    f.x = static_cast<float>(ReadNumber(v[2], where + "[2] (x)", -1e6, 1e6));
    f.y = static_cast<float>(ReadNumber(v[3], where + "[3] (y)", -1e6, 1e6));
    f.keysHeld = static_cast<uint16_t>(ReadWhole(v[4], where + "[4] (keys held)", 0, allKeys));
    f.keysDown = static_cast<uint16_t>(ReadWhole(v[5], where + "[5] (keys down)", 0, allKeys));
    f.width = static_cast<float>(ReadNumber(v[6], where + "[6] (width)", 1, 1e6));
    f.height = static_cast<float>(ReadNumber(v[7], where + "[7] (height)", 1, 1e6));
    return f;
}

// The order here is the index order ReadFrameInput uses. The axes go last, so the first eight
// places mean the same with or without them.
Json WriteFrameInput(const FrameInput& f) {
    Json j = Json::array({f.dt, f.flags, f.x, f.y, f.keysHeld, f.keysDown, f.width, f.height});
    if (f.flags & FrameInput::kAxesPinned) {
        j.push_back(f.axisH);
        j.push_back(f.axisV);
    }
    return j;
}

void ReplayRecorder::Begin(Engine& e, const std::string& scene, uint64_t seed) {
    begun_ = true;
    full_ = false;
    edited_ = false;
    scene_ = scene;
    seed_ = seed;
    // The seed alone does not tell how far the generator has advanced, so its state is kept as
    // well.
    randomState_ = e.random().state();
    store_ = {{"ints", e.prefs().ints()}, {"floats", e.prefs().floats()}};
    joystickRadius_ = 0;
    joystickResized_ = false;
    frames_.clear();
    frames_.reserve(max_);
    presses_.clear();
    // Presses already counted belong to the time before the recording and must not show up in its
    // first frame.
    pressesSeen_ = e.events().count("press");
}

void ReplayRecorder::Capture(Engine& e, float dt) {
    if (!begun_ || full_) return;
    // Only a frame beyond the cap marks the recording full: with a cap of 3, three frames leave
    // full_ false and the fourth call sets it.
    if (frames_.size() >= max_) {
        full_ = true;
        return;
    }
    const size_t now = e.events().count("press");
    // The new presses are the last now - pressesSeen_ events: with 5 seen and 7 now, a list of 7
    // is read from index 5. If the list holds fewer than that, it is read from its start. Each
    // press is filed under frames_.size(), the index of the frame about to be added.
    if (now > pressesSeen_) {
        const std::vector<Event> all = e.events().ofKind("press");
        for (size_t i = all.size() >= now - pressesSeen_ ? all.size() - (now - pressesSeen_) : 0; i < all.size(); ++i)
            presses_.emplace_back(frames_.size(), all[i].data.value("button", std::string()));
    }
    if (const Joystick* j = e.system<Joystick>()) {
        if (frames_.empty()) joystickRadius_ = j->radius;
        else if (j->radius != joystickRadius_) joystickResized_ = true;
    }
    frames_.push_back(CaptureFrameInput(e, dt));
}

void ReplayRecorder::AfterFrame(Engine& e) {
    // Skips the presses the frame itself made. Without this the next Capture would record them
    // too, and the replay would make them twice.
    if (begun_) pressesSeen_ = e.events().count("press");
}

// Walks frames and presses side by side. Five frames with one press filed under 2 give a step of
// frames 0 and 1, the press, then a step of frames 2 to 4. Capture adds a frame right after filing
// its presses, so no press is left over at the end.
Json ReplayRecorder::Script() const {
    Json steps = Json::array();
    Json list = Json::array();
    size_t press = 0;
    for (size_t i = 0; i < frames_.size(); ++i) {
        // A press between frames goes in its own step, before the frames that follow it.
        if (press < presses_.size() && presses_[press].first == i && !list.empty())
            steps.push_back({{"frameInputs", std::exchange(list, Json::array())}});
        for (; press < presses_.size() && presses_[press].first == i; ++press) steps.push_back({{"press", presses_[press].second}});
        list.push_back(WriteFrameInput(frames_[i]));
    }
    if (!list.empty()) steps.push_back({{"frameInputs", std::move(list)}});
    std::string comment = "a replay: what the game was given, frame by frame, from the scene load on";
    if (full_) comment += "; the recording stopped at its cap of " + std::to_string(max_) + " frames";
    if (edited_) comment += "; the inspector edited the game while it was recorded, so the replay may part from the play";
    if (joystickResized_) comment += "; the window was resized while it was recorded, so the joystick's reach changed and the replay may part from the play";
    Json script{{"$comment", comment},     {"scene", scene_},     {"seed", seed_}, {"randomState", randomState_},
                {"prefs", store_},         {"steps", steps}};
    // Left out when no joystick was seen at the first frame, since ReadScenarioSettings refuses a
    // radius below 1.
    if (joystickRadius_ > 0) script["joystickRadius"] = joystickRadius_;
    return script;
}

// Both "a.json" and "a" give "a.dump.json". A bare ".json" has no name before the extension, so it
// becomes ".json.dump.json".
std::string ReplayDumpPath(const std::string& replay) {
    const std::string ext = ".json";
    if (replay.size() > ext.size() && replay.compare(replay.size() - ext.size(), ext.size(), ext) == 0)
        return replay.substr(0, replay.size() - ext.size()) + ".dump.json";
    return replay + ".dump.json";
}

// The replay is written first, and the first failure returns at once, so the dump is not attempted
// after a replay that failed.
std::string WriteReplayFiles(const std::string& path, const Json& replay, const Json& dump) {
    const std::string besides = ReplayDumpPath(path);
    for (const auto& [file, json] : {std::pair{path, &replay}, std::pair{besides, &dump}}) {
        std::ofstream f(file);
        // Names come from files (a rival's tag from the word list): a byte that is not UTF-8 is
        // written as U+FFFD rather than stopping the write.
        if (f) f << json->dump(1, ' ', false, Json::error_handler_t::replace) << "\n";
        if (!f) return file + ": cannot be written (does its folder exist?)";
    }
    return "";
}

}  // namespace bl
