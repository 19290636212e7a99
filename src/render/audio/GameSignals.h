#pragma once
// What the window's sounds and effects react to, read from the game's own state after each
// engine frame: deliveries (the level's delivery counters), the win and the loss (the level
// flags), button presses (the event log's "press" events), the stored "Cash" and where the
// player's bus ("PlayerBus") is. The window only reads: the game's behaviours never know.
#include <cstddef>

#include "platform/Math.h"

namespace bl {

class Engine;
struct ClassFieldDesc;

class GameSignals {
public:
    struct State {
        int delivered = 0;  // deliveries counted in this level (both counters)
        bool started = false, passed = false, failed = false;
        size_t presses = 0;
        float cash = 0;
        bool hasBus = false;
        Vec3 bus;
        float busSpeed = 0;  // horizontal units per second over the last frame
    };
    struct Changes {
        int deliveries = 0;  // new deliveries since the last poll
        bool won = false, lost = false;
        int presses = 0;
        float cashGained = 0;  // the rise of "Cash" not already paid for by deliveries' coins
    };

    // Reads the state after a frame of dt seconds and says what changed since the last call.
    Changes poll(Engine& engine, float dt);
    const State& state() const { return now_; }

private:
    State now_;
    bool first_ = true;
    const ClassFieldDesc *started_ = nullptr, *passed_ = nullptr, *failed_ = nullptr, *safe_ = nullptr,
                         *collected_ = nullptr;
    bool bound_ = false;
};

}  // namespace bl
