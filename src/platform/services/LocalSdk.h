#pragma once
// Our own implementation of the publisher's SDK seam. It sends nothing over the network:
//  - Initialize() takes no parameters; readiness is reported `readyAfterFrames` frames after the
//    frame in which it ran (1 by default: on the next frame, in the PreFrame phase, before the
//    frame hooks). 0 reports ready inside Initialize(); a negative value never reports ready.
//  - Ready listeners are called once each, in the order they were added; a listener added after
//    readiness is called at the next frame's PreFrame.
//  - Each level notification (started, completed, failed, with its 64-bit level number) made
//    after readiness is appended as one JSON line to the analytics log
//    ({"event":"level_started","level":3,"frame":120,"time":2.4}) and recorded as an "sdk" event.
//  - A notification made before readiness is dropped: it is not logged and not sent, only
//    recorded as an "sdk_dropped" event so a missing guard shows up in a state dump. The game's
//    callers check readiness themselves, so normal play never drops one.
// Listeners run on the game thread. A listener must not capture a component by raw pointer
// that a scene load could destroy before readiness (use a Ref or a class-wide field).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Services.h"

namespace bl {

class Engine;

class LocalSdk : public ISdk {
public:
    explicit LocalSdk(Engine& engine);

    void AddReadyListener(std::function<void()> listener) override;
    void Initialize() override;
    void NotifyLevelStarted(int64_t level) override;
    void NotifyLevelCompleted(int64_t level) override;
    void NotifyLevelFailed(int64_t level) override;

    // readyAfterFrames (ISdk): frames after the initialising frame until ready (0: at once,
    // inside Initialize; negative: never).
    // The analytics log: analytics.jsonl beside the preference store's file, none while the
    // store is kept in memory; setLogPath sets it ("" for none).
    void setLogPath(std::string path) {
        logPath_ = std::move(path);
        logPathSet_ = true;
    }
    std::string logPath() const;

    bool initialized() const { return initialized_; }
    bool ready() const { return ready_; }
    uint64_t droppedCount() const { return dropped_; }

    // Reports readiness when due and calls waiting listeners (the SdkPump system calls it).
    void pump();

private:
    void notify(const char* event, int64_t level);
    void becomeReady();
    void callListeners();

    Engine& engine_;
    std::string logPath_;
    bool logPathSet_ = false;
    std::vector<std::function<void()>> listeners_;
    size_t called_ = 0;  // listeners already called
    bool initialized_ = false;
    bool ready_ = false;
    bool logFailed_ = false;
    uint64_t initFrame_ = 0;
    uint64_t dropped_ = 0;
};

}  // namespace bl
