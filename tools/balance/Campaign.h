#pragma once
// One seed's campaign: the autopilot plays levels `from` to `to` in order from a fresh save
// (a store file of its own), carrying the save from level to level; a level not won is tried
// again up to `retries` times. Every try is a fresh run of the game from the boot scene with
// the save as the previous try left it, so any try can be replayed on its own: a try that is
// not won gets a scenario-runner script (the save it started from, the seed, and the inputs the
// autopilot gave, frame by frame) that brings the bus to where the try ended.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "balance/Economy.h"
#include "balance/Results.h"
#include "autopilot/PlayerModel.h"

namespace bl {

struct CampaignOptions {
    uint64_t seed = 1;
    int from = 1, to = 28;
    int retries = 2;
    double stallSeconds = 120;   // game time without a pick-up or delivery that makes a stall
    int maxMinutes = 20;         // game time a try may take at most ("timeout")
    std::string outDir;          // the seed's store, its replays and its results go here
    std::string scene;           // a scene file to play instead of the boot scene's routing
    std::string economyFile;     // an economy override, or empty
    EconomyOverride economy;
    bool buyUpgrades = true;     // the autopilot's spending policies
    bool collectMissions = true;
    PlayerProfile profile;       // how the autopilot plays (the default is the expert)
    std::string busloadPath;     // the game's executable, for the replay commands
};

// Plays the campaign; `onTry` sees each row as it is made. Returns every try's row.
std::vector<TryRow> PlayCampaign(const CampaignOptions& o, const std::function<void(const TryRow&)>& onTry = {});

// The seed each try runs with: distinct for every seed, level and try.
uint64_t TrySeed(uint64_t seed, int level, int attempt);

}  // namespace bl
