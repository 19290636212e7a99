#include "platform/services/LocalSdk.h"

#include <filesystem>
#include <fstream>

#include "platform/Engine.h"
#include "platform/services/SdkPump.h"

namespace bl {

LocalSdk::LocalSdk(Engine& engine) : engine_(engine) {}

std::string LocalSdk::logPath() const {
    if (logPathSet_) return logPath_;
    // Beside the store's file: a run that keeps the store in memory (a script, the autoplay
    // without a save) is not the player's, and leaves no log in the player's folder either.
    const std::string& store = engine_.prefs().path();
    if (store.empty()) return {};
    const std::filesystem::path dir = std::filesystem::path(store).parent_path();
    return (dir.empty() ? std::filesystem::path("analytics.jsonl") : dir / "analytics.jsonl").string();
}

void LocalSdk::AddReadyListener(std::function<void()> listener) {
    if (listener) listeners_.push_back(std::move(listener));
    engine_.systemOrCreate<SdkPump>();
}

void LocalSdk::Initialize() {
    // Requested here too, so that readiness still arrives when nobody has added a listener.
    engine_.systemOrCreate<SdkPump>();
    if (initialized_) return;  // a second call (the boot scene loaded again) changes nothing
    initialized_ = true;
    initFrame_ = engine_.frameCount();
    engine_.record("sdk", Json{{"event", "initialize"}});
    if (readyAfterFrames == 0) becomeReady();
}

void LocalSdk::pump() {
    if (!initialized_) return;
    // With initFrame_ 10 and a delay of 1, frame 10 does nothing and frame 11 becomes ready. The
    // test above zero also keeps -1 from wrapping to a threshold of 9, which would pass at once.
    if (!ready_ && readyAfterFrames > 0 &&
        engine_.frameCount() >= initFrame_ + static_cast<uint64_t>(readyAfterFrames))
        becomeReady();
    else if (ready_)
        callListeners();
}

void LocalSdk::becomeReady() {
    // Set before the listeners run, so a level notice sent from inside a listener is not dropped.
    ready_ = true;
    engine_.record("sdk", Json{{"event", "ready"}});
    callListeners();
}

void LocalSdk::callListeners() {
    // By index: a listener may add another listener.
    while (called_ < listeners_.size()) {
        // Copied because a listener that adds another may reallocate the vector. The cursor moves
        // before the call, so a nested drain cannot call the same listener twice.
        std::function<void()> f = listeners_[called_++];
        f();
    }
}

void LocalSdk::NotifyLevelStarted(int64_t level) { notify("level_started", level); }
void LocalSdk::NotifyLevelCompleted(int64_t level) { notify("level_completed", level); }
void LocalSdk::NotifyLevelFailed(int64_t level) { notify("level_failed", level); }

void LocalSdk::notify(const char* event, int64_t level) {
    if (!ready_) {
        ++dropped_;
        engine_.record("sdk_dropped", Json{{"event", event}, {"level", level}});
        return;
    }
    Json line{{"event", event}, {"level", level}, {"frame", engine_.frameCount()}, {"time", engine_.timeExact()}};
    engine_.record("sdk", Json{{"event", event}, {"level", level}});
    const std::string path = logPath();
    if (path.empty()) return;
    std::error_code ec;
    std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream out(path, std::ios::app);
    if (out) out << line.dump() << '\n';
    out.flush();
    if (!out && !logFailed_) {
        logFailed_ = true;  // reported once; the notices are still recorded as events
        engine_.log().error("analytics log " + path + " cannot be written");
    }
}

}  // namespace bl
