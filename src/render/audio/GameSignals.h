#pragma once
// What the window's sounds and effects react to, read from the game's own state after each
// engine frame: deliveries (the level's delivery counters), the win and the loss (the level
// flags), button presses (the event log's "press" events), the stored "Cash", where the
// player's bus ("PlayerBus") is, the hits it takes (its health, `CollectRiders.BusHealthValue`,
// falling), the officers' shots (their lines coming on), the wanted level and the police given
// the slip (the wanted level back to 0 during play: only the car wash does that). The window
// only reads: the game's behaviours never know.
#include <cstddef>
#include <unordered_set>
#include <vector>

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
        bool hasHealth = false;
        float health = 1;     // the bus's health, 1 intact to 0
        float wanted = 0;     // GameManager.WantedLevel
        int chaseLevel = 0;   // CPICops.WantedProgress: star thresholds the chasers have passed
    };
    struct Shot {
        Vec3 from, to;  // the officer's line: muzzle and where the shot ended
    };
    struct Changes {
        int deliveries = 0;  // new deliveries since the last poll
        bool won = false, lost = false;
        int presses = 0;
        float cashGained = 0;  // the rise of "Cash" not already paid for by deliveries' coins
        int hits = 0;          // hits the bus took (each takes 0.04 of its health)
        std::vector<Shot> shots;  // officers' lines that came on
        bool policeLost = false;  // the police were after the bus and now are cleared
    };
    static constexpr float kHit = 0.04f;  // health a hit takes

    // Reads the state after a frame of dt seconds and says what changed since the last call.
    Changes poll(Engine& engine, float dt);
    const State& state() const { return now_; }

private:
    State now_;
    bool first_ = true;
    const ClassFieldDesc *started_ = nullptr, *passed_ = nullptr, *failed_ = nullptr, *safe_ = nullptr,
                         *collected_ = nullptr, *wanted_ = nullptr, *progress_ = nullptr;
    std::unordered_set<const void*> linesOn_;  // officers' lines showing at the last poll
    bool bound_ = false;
};

}  // namespace bl
