#pragma once
// How a person plays, for the autopilot to ask: how late and how unsteadily the stick follows
// the heading the driver wants, how often attention lapses so that a tree or a walker gets hit,
// and how the next passenger and ring are chosen, when the car wash is sought, how rivals and
// upgrades are treated. A profile holds the numbers; the model applies them frame by frame with a
// random generator of its own, seeded from the run's seed, so the game's own draws stay as they
// are. The expert profile (all delays and noises zero) draws nothing and passes the stick through
// unchanged.
//
//   std::vector<PlayerProfile> all = LoadPlayerProfiles("tools/balance/profiles.json");
//   Autopilot pilot(settings, PlayerModel(FindPlayerProfile(all, "novice", file), seed));
#include <cstdint>
#include <algorithm>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/Math.h"

namespace bl {

struct PlayerProfile {
    std::string name = "expert";
    std::string who;                  // one sentence: who the profile stands for
    float reactionSeconds = 0;        // the stick shows the heading wanted this long ago
    float steeringNoiseDegrees = 0;   // spread (one standard deviation) of a wobble of the heading
    float wobbleSeconds = 0.25f;      // how long one wobble lasts before the next is drawn
    float overshoot = 0;              // share of a change of heading the stick goes past it at first
    float lookAhead = 14;             // metres ahead within which obstacles are steered round
    float lapsesPerMinute = 0;        // moments per minute of driving it stops steering round trees and people
    float lapseSeconds = 1;           // how long such a moment lasts
    bool planPassengers = true;       // true: the shortest way of the six nearest; false: the nearest as the crow flies
    bool planRings = true;            // true: the ring of the colour it carries most; false: the nearest it can use
    int washAtChasers = 2;            // chasers after it that send it to the car wash; 0: never
    float rivalClearance = 15;        // metres kept from a rival that would win a clash; 0: rivals ignored
    bool buyUpgrades = true;          // buys upgrades before the start tap (when the run allows it)
    int upgradesPerLevel = 1;
};

// Reads the profiles file: {"profiles": [{"name": ..., "who": ..., parameters...}, ...]}. Unknown
// keys are refused naming the nearest known one, numbers are range-checked, names must be unique.
// Throws std::runtime_error naming the file, the profile and the key.
std::vector<PlayerProfile> ParsePlayerProfiles(const std::string& text, const std::string& fileName);
std::vector<PlayerProfile> LoadPlayerProfiles(const std::string& path);
// The profile of that name, or an error naming the file and the names it holds.
const PlayerProfile& FindPlayerProfile(const std::vector<PlayerProfile>& all, const std::string& name,
                                       const std::string& fileName);

class PlayerModel {
public:
    PlayerModel() = default;  // the expert: no delay, no noise, no lapses
    PlayerModel(PlayerProfile p, uint64_t seed);

    const PlayerProfile& profile() const { return p_; }

    // The stick direction (ground plane) given at `now` by a person who wants to head along
    // `wanted`: the heading wanted reactionSeconds ago, wobbled by the steering noise and carried
    // past a new heading by the overshoot. False (the stick left at rest) while the first
    // heading is still on its way from the eye to the hand.
    bool Stick(double now, Vec3 wanted, Vec3& out);
    // Not driving (standing still, a panel, between levels): headings on their way are dropped,
    // so the next start is reacted to afresh.
    void Idle();
    // True while attention lapses (drawn once a second of driving).
    bool Lapse(double now);

private:
    double unit();     // uniform in [0, 1)
    double normal();   // standard normal

    PlayerProfile p_;
    uint64_t rng_ = 0;
    std::deque<std::pair<double, Vec3>> seen_;
    double wobbleUntil_ = -1;
    float wobble_ = 0;          // degrees
    bool haveHeld_ = false;
    Vec3 held_;                 // the heading the hand has settled on
    double heldAt_ = -1;
    double lapseUntil_ = -1, nextLapseDraw_ = -1;
};

}  // namespace bl
