#pragma once
// A headless player for demos and end-to-end tests: before every frame it looks at the level
// the way a person looks at the screen and answers with the joystick and taps. It taps start,
// drives to the nearest waiting passenger it can reach while the bus has room, and once the
// load is worth delivering (the bus is full, it carries what the level still needs, or nobody
// reachable is left) drives to the ring of the colour it carries most and waits there while the
// passengers get out. Paths come from the navigation mesh, so it goes around buildings. After a
// loss it taps retry, a limited number of times.
//
// It only writes input (Input::axisOverride and presses of on-screen buttons by name): the game
// cannot tell it from a person. Deterministic: the same game and seed give the same run.
//
//   Autopilot pilot;
//   ScenarioResult r = RunScenario(script, "", pilot.hooks());
//   std::puts(pilot.SummaryLine().c_str());
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Scenario.h"
#include "autopilot/PlayerModel.h"

namespace bl {

class Engine;
class GameObject;
class CollectRiders;

class Autopilot {
public:
    struct Settings {
        int maxRetries = 2;             // taps on retry after a loss
        float replanSeconds = 0.5f;     // how long a chosen passenger stays the target
        int candidates = 6;             // nearest passengers whose paths are compared
        float cornerReached = 2.0f;     // a path corner this close is passed
        float stuckSeconds = 1.2f;      // no progress for this long: back off
        float backOffSeconds = 0.6f;
        int stuckTriesPerTarget = 3;    // back-offs on the way to one passenger before trying another
        float avoidSeconds = 20.0f;     // how long such a passenger is left alone
        float rivalClearance = 15.0f;   // keep this far from a rival that would win a clash
        // Police and offences: any driver steers round an officer on foot that the bus cannot yet
        // run over (a solid body the navigation mesh does not know, which may stand for good).
        // A careful driver steers round police cars and trees and, with
        // washAtChasers or more chasers after it, drives through the car wash first. A reckless
        // one rams every tree within ramReach of it instead and ignores the wash.
        bool reckless = false;
        int washAtChasers = 2;          // CPICops::WantedProgress that sends it to the car wash
        float ramReach = 14.0f;         // trees this close are rammed
        float ramGiveUpSeconds = 4.0f;  // a tree not touched by then is left
        float lookAhead = 14.0f;        // obstacles this far ahead are steered round
        bool avoidPolice = true;        // steer round patrol cars and chasers (off: only the paths)
        // Bananas: one this close to the bus whose detour adds at most bananaDetour to the way,
        // with nothing breakable near the straight way to it, is driven through first; one not
        // reached within bananaGiveUp seconds is left alone.
        float bananaReach = 22.0f;
        float bananaDetour = 12.0f;
        float bananaGiveUp = 6.0f;
        float bananaClearance = 1.5f;   // no breakable object this close to the way to a banana
        // A player's spending: with collectMissions it collects every waiting mission reward
        // before the start tap (off: it only closes the mission panel); with buyUpgrades it opens
        // the upgrade panel before the start tap and buys the cheapest upgrade it can afford, up
        // to upgradesPerLevel times, pressing the green buttons as a player would.
        bool collectMissions = true;
        bool buyUpgrades = false;
        int upgradesPerLevel = 1;
        // Rings: false takes the ring of the colour it carries most; true the nearest ring of any
        // colour it carries.
        bool nearestRing = false;
    };

    // What the run came to, filled while it plays.
    struct Summary {
        int level = 0;                 // "Progress" when the attempt started
        std::string result = "unfinished";  // "won", "lost", "unfinished"
        int deliveries = 0;            // the level's delivery counter
        float cash = 0;                // "Cash" at the end
        double gameTime = 0;           // game time at the end
        int attempts = 0;
        int pickUps = 0;               // passengers it saw board
        // What it was doing at the last step, for a stall report: "passenger", "ring", "wash",
        // "tree", "banana", "waiting" (standing still: a ring visit, or nothing to drive to) or
        // "" before the level runs; the object it drove to, where that is, and the load.
        std::string goal;
        std::string goalObject;
        Vec3 goalAt;
        int carried = 0;
    };

    Autopilot() : Autopilot(Settings{}) {}
    explicit Autopilot(Settings s) : s_(s) {}
    // A driver that plays as `model` says: see WithProfile for the settings to go with it.
    Autopilot(Settings s, PlayerModel model) : s_(s), model_(std::move(model)) {}

    // The settings a profile chooses (look-ahead, rivals, car wash, how passengers and rings are
    // chosen, upgrades), on top of `s`; upgrades are bought only when both `s` and the profile say so.
    static Settings WithProfile(Settings s, const PlayerProfile& p);

    // Rival buses: a clash empties the bus when the rival carries more (or as many, when the bus
    // carries anything). Bends the heading `dir` away from every such rival nearer than
    // `clearance`, the more the nearer; others are ignored. `rivals`: position and load.
    static Vec3 SteerClearOfRivals(Vec3 from, Vec3 dir, int carried, const std::vector<std::pair<Vec3, int>>& rivals,
                                   float clearance);
    // Where to drive to get through the car wash `wash` from `from`: its middle once lined up
    // with it, else a point on its axis out in the street before the nearer entrance.
    static Vec3 WashAim(const GameObject& wash, Vec3 from);
    // The settings in use; a script or a test may change them between frames (say, reckless
    // until two stars, then careful).
    Settings& settings() { return s_; }

    // One look and answer; call before every frame.
    void Step(Engine& e);
    // The hooks that run it inside the scenario runner.
    ScenarioHooks hooks();
    // True once the level is won and the win panel has been given time to save the progress.
    bool finished() const { return finished_; }

    const Summary& summary() const { return sum_; }
    // "level 1: won, 16 deliveries, cash 160, game time 74.3 s" (cash and time as of the last step).
    std::string SummaryLine() const;

private:
    enum class Goal { None, Passenger, Ring, Wash, Tree };

    void resetLevel(Engine& e, GameObject* bus);
    void drive(Engine& e, GameObject* bus, CollectRiders& riders);
    bool choosePassenger(Engine& e, Vec3 from);
    GameObject* chooseRing(Engine& e, const CollectRiders& riders, Vec3 from) const;
    void steerTo(Engine& e, Vec3 from, Vec3 to);
    void noteGoal(const char* what, const GameObject* at);
    void setStick(Engine& e, float h, float v);
    Vec3 avoidRivals(Engine& e, Vec3 from, Vec3 dir, int carried) const;
    // Police and offences (see Settings): each returns true when it chose where to drive.
    bool seekCarWash(Engine& e, Vec3 from);
    bool ramTree(Engine& e, Vec3 from);
    Vec3 avoidObstacles(Engine& e, Vec3 from, Vec3 dir) const;
    void record(Engine& e);

    Settings s_;
    PlayerModel model_;
    bool lapse_ = false;  // attention lapses this frame: trees and people are not steered round
    Summary sum_;
    Ref<GameObject> bus_;
    Ref<GameObject> target_;
    Goal goal_ = Goal::None;
    double chosenAt_ = -1;
    double failedAt_ = -1;
    double wonAt_ = -1;
    double lastStartTap_ = -1;
    int retries_ = 0;
    bool finished_ = false;
    int lastCollected_ = 0;
    // Progress watch for getting unstuck.
    Vec3 watchPos_;
    double watchAt_ = -1;
    double backOffUntil_ = -1;
    Vec3 backOffDir_;
    uint32_t backOffs_ = 0;
    // Passengers it kept getting stuck on the way to (behind something the navigation mesh does
    // not know, such as a parked police car), left alone until the time given.
    std::vector<std::pair<Ref<GameObject>, double>> avoid_;
    Ref<GameObject> stuckTarget_;
    int stuckOnTarget_ = 0;
    // Trees the reckless driver has rammed or given up on, and when it set out for the current one.
    std::vector<Ref<GameObject>> rammed_;
    double ramSince_ = -1;
    double ramCloseAt_ = -1;

    // Missions: before the start tap it opens the panel and collects what waits, and it closes
    // the panel whenever it is open. True when it pressed something this frame.
    bool missionChores(Engine& e);
    // An untaken banana near the way from `from` to `to`, or nullptr.
    GameObject* bananaOnTheWay(Engine& e, Vec3 from, Vec3 to);
    Ref<GameObject> banana_;     // the banana it is driving through
    double bananaSince_ = -1;
    std::vector<Ref<GameObject>> bananasLeft_;  // bananas it gave up on

    // Spending policies (see Settings). closeMissionPanel closes the mission panel when it is
    // open and collects nothing; upgradeChores shops before the start tap and returns true while
    // it is busy with the panel (so the start waits). Its state belongs to one attempt's scene.
    bool closeMissionPanel(Engine& e);
    bool upgradeChores(Engine& e);
    const GameObject* shopBus_ = nullptr;  // the bus of the scene the shopping below belongs to
    bool shopOpened_ = false;
    bool shopClosing_ = false;
    bool shopDone_ = false;
    int shopFrames_ = 0;                   // frames the panel has been open
    int shopBought_ = 0;
    int shopWait_ = 0;                     // frames waited for the panel to open or close
};

}  // namespace bl
