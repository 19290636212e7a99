/*
 * Plays tries one after another in this process, each a scripted run of the game on the same
 * prefs.json, and turns each into a result row. PlayCampaign clears the folder and picks the next
 * level and attempt; PlayTry writes the script and gives the runner a hook to call before each
 * frame. The hook reads the state the last frame left, adds its events to the row through Tally,
 * and either ends the try by throwing or lets the autopilot act and records its inputs. A try not
 * won is then written out as a replay.
 */
#include "balance/Campaign.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>

#include "autopilot/Autopilot.h"
#include "bus/CollectRiders.h"
#include "economy/UpgradeButton.h"
#include "level/GameManager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/InputRecorder.h"
#include "platform/PrefsStore.h"
#include "platform/Scenario.h"
#include "playkit/ClashCounter.h"
#include "playkit/ProgressClock.h"

namespace bl {

namespace fs = std::filesystem;

namespace {

constexpr double kFrameTime = 1.0 / 60.0;
// How long after the loss the lose panel may take to open (it opens 3 s after the bus's lose
// sequence); a try is ended then even without it.
constexpr double kLosePanelWait = 15;

// Level n of the campaign: world and stage from its number; after the sixth world the game
// loops back to world 1 with "LoopStarted" set.
Json LevelPrefs(int level) {
    // Levels count from 1, four stages to a world. Level 7 gives k = 6, so world 2, stage 3; level
    // 25 gives k = 0, so world 1, stage 1 with LoopStarted 1.
    const int k = (level - 1) % 24;
    return {{"Progress", level}, {"WorldProgress", k / 4 + 1}, {"SubProgress", k % 4 + 1}, {"LoopStarted", level > 24 ? 1 : 0}};
}

// Thrown from the frame hook once the try is over; the runner stops there.
struct TryOver : std::runtime_error {
    TryOver() : std::runtime_error("try over") {}
};

// Counts the game keeps no tally of, from the state after each frame (see docs/balance.md).
struct Tally {
    std::set<uint64_t> chasers;                 // serials of "cop" objects seen
    std::map<uint64_t, int> rivalDrops;         // a rival's DropCount last frame
    std::map<std::string, float> upgradeLevels; // K + "UpgradeLevel" last frame
    std::map<std::string, int> required;        // mission requirements last frame
    float wanted = 0;
    // -1 means no reading yet, so bananas already in the save when the try starts are not counted.
    int bananaCount = -1;
    ClashCounter clashes;

    // Call once per frame: most counts are differences from the values kept at the last call. A
    // value that falls is followed down but takes nothing off the row.
    void Observe(Engine& e, TryRow& row) {
        PrefsStore& prefs = e.prefs();
        for (GameObject* c : e.FindGameObjectsWithTag("cop")) chasers.insert(c->serial());
        row.chasersSpawned = static_cast<int>(chasers.size());
        for (CollectRiders* r : e.FindObjectsOfType<CollectRiders>()) {
            if (!r->isAiPLayer) continue;
            // A rival seen for the first time starts from 0, so drops it has already made count:
            // readings of 3, 5, 0, 2 add 3, 2, 0 and 2.
            int& last = rivalDrops[r->gameObject()->serial()];
            if (r->DropCount > last) row.rivalDeliveries += r->DropCount - last;
            last = r->DropCount;
        }
        if (GameManager::WantedLevel > wanted) {
            // One frame can hold several offences: a rise of 0.08 at a step of 0.04 counts as two,
            // and a rise smaller than a step still counts as one. The fallback step prevents a
            // division by zero.
            const float step = GameManager::wantedIncreaseAmount > 0 ? GameManager::wantedIncreaseAmount : 0.04f;
            row.offences += std::max(1, static_cast<int>(std::lround((GameManager::WantedLevel - wanted) / step)));
        }
        wanted = GameManager::WantedLevel;
        if (GameManager* gm = e.FindObjectOfType<GameManager>()) row.stars = std::max(row.stars, gm->WantedCount);
        const int bananas = prefs.GetInt("MissionCountBanana");
        if (bananaCount >= 0 && bananas > bananaCount) row.bananas += bananas - bananaCount;
        bananaCount = bananas;
        for (const char* k : {"RequiredTrees", "RequiredCops", "RequiredWash", "RequiredBanana"}) {
            const int now = prefs.GetInt(k);
            // A key not seen before reads as 0 and fails the `last > 0` test, so the requirement
            // that came with the save is not taken for a reward.
            int& last = required[k];
            if (last > 0 && now > last) ++row.missionRewards;  // a collection raises the requirement
            last = now;
        }
        for (Component* c : e.componentsOfType(UpgradeButton::StaticType())) {
            const auto* b = static_cast<const UpgradeButton*>(c);
            const float now = prefs.GetFloat(b->LevelKey());
            // A button's first reading is just stored. The map is updated at once, so two buttons
            // with the same key count one purchase between them.
            auto it = upgradeLevels.find(b->LevelKey());
            if (it != upgradeLevels.end() && it->second > 0 && now > it->second) {
                // Levels are stored as floats, hence the rounding. A rise from 2 to 4 in one frame
                // adds the button's name twice.
                const int n = static_cast<int>(std::lround(now - it->second));
                for (int i = 0; i < n; ++i) row.bought += (row.bought.empty() ? "" : ";") + b->PlayerPrefName;
                row.upgradesBought += n;
            }
            upgradeLevels[b->LevelKey()] = now;
        }
        const ClashCounter::Seen s = clashes.Observe(e);
        row.clashes += s.clashes;
        row.passengersLost += s.lost;
    }
};

void ApplyPrefsJson(PrefsStore& s, const Json& prefs) {
    if (prefs.contains("ints"))
        for (auto it = prefs["ints"].begin(); it != prefs["ints"].end(); ++it) s.SetInt(it.key(), it.value().get<int>());
    if (prefs.contains("floats"))
        for (auto it = prefs["floats"].begin(); it != prefs["floats"].end(); ++it) s.SetFloat(it.key(), it.value().get<float>());
}

Json StoreJson(const PrefsStore& s) {
    Json ints = Json::object(), floats = Json::object();
    for (const auto& [k, v] : s.ints()) ints[k] = v;
    for (const auto& [k, v] : s.floats()) floats[k] = v;
    return {{"ints", ints}, {"floats", floats}};
}

void WriteFile(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error(p.string() + ": cannot be written");
}

// Quotes a word for a POSIX shell. Single quotes allow no escapes inside, so a quote in the text
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    if (s.find_first_of(" '\"\\$") == std::string::npos) return s;
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Plays one try from what prefs.json holds. firstPrefs is null except on the campaign's first try,
// where it is laid over the fresh store. Throws if the run fails for a reason other than the hook
// ending it.
TryRow PlayTry(const CampaignOptions& o, int level, int attempt, const Json& firstPrefs) {
    const fs::path dir = fs::absolute(o.outDir);
    const fs::path store = dir / "prefs.json";
    TryRow row;
    row.seed = o.seed;
    row.attempt = attempt;
    const uint64_t seed = TrySeed(o.seed, level, attempt);

    // The store as this try starts from it: what the replay starts from too.
    PrefsStore before;
    // Read before the run because the game saves to this same file; afterwards the start state
    // would be gone from it.
    before.open(store.string());
    if (!firstPrefs.is_null()) ApplyPrefsJson(before, firstPrefs);
    row.level = before.GetInt("Progress") > 0 ? before.GetInt("Progress") : level;
    row.cashStart = before.GetFloat("Cash");

    Json script = {{"seed", seed}, {"frameTime", kFrameTime}, {"save", store.string()}};
    if (o.scene.empty()) script["scene"] = 0;
    else script["scene"] = fs::absolute(o.scene).string();
    if (!firstPrefs.is_null()) script["prefs"] = firstPrefs;
    const double limit = 60.0 * o.maxMinutes;
    // The 600 spare frames, 10 s of game time, let the hook reach its own limit and complete the
    // row before the script runs out of steps.
    script["steps"] = Json::array({{{"frames", static_cast<int64_t>(limit / kFrameTime) + 600}}});

    Autopilot::Settings settings;
    settings.maxRetries = 0;  // the campaign retries with a fresh run
    settings.buyUpgrades = o.buyUpgrades;
    settings.collectMissions = o.collectMissions;
    // The player model draws from a generator of its own, seeded from the try's seed.
    Autopilot pilot(Autopilot::WithProfile(settings, o.profile), PlayerModel(o.profile, seed));
    row.profile = o.profile.name;
    InputRecorder rec;
    ProgressClock clock;
    Tally tally;
    uint64_t sceneSerial = 0;
    // Game times in seconds, -1 until the event happens. The first moment is kept, so waiting for
    // a panel does not lengthen the try.
    double startAt = -1, passedAt = -1, failedAt = -1;
    bool over = false;

    // Completes the row from the live engine, so it has to run inside the hook. It ends in a
    // throw: nothing after the call runs in that frame.
    auto finish = [&](Engine& e, const std::string& result, double endAt) {
        row.result = result;
        row.gameTime = startAt >= 0 ? endAt - startAt : 0;
        row.deliveries = GameManager::IOMode ? GameManager::TotalMenCollectedIO : GameManager::MenWeGotSafe;
        if (GameManager* gm = e.FindObjectOfType<GameManager>())
            row.target = static_cast<int>(std::ceil(GameManager::IOMode ? gm->IORequiredAmount : gm->StartingPassengers));
        row.cashEnd = e.prefs().GetFloat("Cash");
        for (Component* c : e.componentsOfType(UpgradeButton::StaticType())) {
            const auto* b = static_cast<const UpgradeButton*>(c);
            const float stored = e.prefs().GetFloat(b->PriceKey());
            const float price = stored != 0 ? stored : b->StartPrice;
            if (b->PlayerPrefName == "Capacity") row.nextPriceCapacity = price;
            else if (b->PlayerPrefName == "BusSpeed") row.nextPriceSpeed = price;
            else if (b->PlayerPrefName == "Earnings") row.nextPriceEarnings = price;
        }
        if (GameObject* bus = e.Find("PlayerBus")) {
            const Vec3 p = bus->position();
            row.busX = p.x;
            row.busY = p.y;
            row.busZ = p.z;
        }
        row.frames = static_cast<int64_t>(e.frameCount());
        over = true;
        throw TryOver();
    };

    ScenarioHooks hooks;
    hooks.beforeFrame = [&](Engine& e) {
        const double t = e.timeExact();
        GameManager* gm = e.FindObjectOfType<GameManager>();
        // A GameManager with a new serial means another scene has been loaded, so the overrides
        // are applied again; recording them puts the same changes into the replay.
        if (gm && gm->gameObject()->serial() != sceneSerial) {
            sceneSerial = gm->gameObject()->serial();
            Json sets = Json::array();
            o.economy.ApplyToScene(e, sets);
            rec.AddSets(sets);
        }
        // Goes before the end checks, since finish throws and the last frame's events would
        // otherwise be lost.
        tally.Observe(e, row);

        // The state after the frame just run: has the try ended?
        if (GameManager::GameStarted && startAt < 0) startAt = t;
        if (GameManager::LevelPassed) {
            if (passedAt < 0) passedAt = t;
            if (pilot.finished()) finish(e, "won", passedAt);  // the win panel has saved the progress
        } else if (GameManager::LevelFailed) {
            if (failedAt < 0) failedAt = t;
            // The lose panel takes back the level's earnings and pays its 100 as it opens.
            if (e.Find("LosePanel") || t - failedAt > kLosePanelWait)
                finish(e, GameManager::ExplodedFail ? "lost_wreck" : "lost_stars", failedAt);
        }
        clock.Observe(t, pilot.summary().pickUps + pilot.summary().deliveries,
                      GameManager::LevelPassed || GameManager::LevelFailed);
        if (clock.StillFor(t) > o.stallSeconds) finish(e, "stalled", t);
        if (t >= limit) finish(e, "timeout", t);

        // The target is applied in every frame that gets this far, unlike the scene overrides
        // above. The recorder's two calls must stay around pilot.Step, whose inputs the replay
        // plays back.
        Json sets = Json::array();
        o.economy.ApplyTarget(e, sets);
        rec.AddSets(sets);
        rec.BeforeStep(e);
        pilot.Step(e);
        rec.AfterStep(e);
    };
    const ScenarioResult r = RunScenario(script, "", hooks);
    // Looks at `over` before r.ok, since a try ended by the hook is no error. If the script simply
    // ran out, the row holds just its start values and the tallied counts.
    if (!over) {
        if (!r.ok) throw std::runtime_error("level " + std::to_string(level) + " try " + std::to_string(attempt) + ": " + r.error);
        row.result = "timeout";
    }

    if (row.result != "won") {
        // The replay: the same start, seed and inputs, without the autopilot.
        fs::create_directories(dir / "replays");
        const std::string name = "level-" + std::to_string(row.level) + "-try-" + std::to_string(attempt);
        // Carries a copy of the start prefs, not the path of the shared store, which later tries
        // go on changing.
        Json replay = {{"scene", script["scene"]}, {"seed", seed}, {"frameTime", kFrameTime}, {"prefs", StoreJson(before)},
                       {"steps", rec.Steps()}};
        const fs::path file = dir / "replays" / (name + ".json");
        WriteFile(file, replay.dump(1) + "\n");
        row.replay = Quote(o.busloadPath) + " --scenario " + Quote(file.string()) + " --out " +
                     Quote((dir / "replays" / (name + ".dump.json")).string());
    }
    return row;
}

}  // namespace

// Seed 1, level 2, attempt 3 gives 1000003 + 202 + 3 = 1000208. Two levels cannot meet while
// attempts stay below 101.
uint64_t TrySeed(uint64_t seed, int level, int attempt) {
    return seed * 1000003u + static_cast<uint64_t>(level) * 101u + static_cast<uint64_t>(attempt);
}

// Attempts run from 1 to 1 + retries, so retries = 2 allows three tries at a level.
std::vector<TryRow> PlayCampaign(const CampaignOptions& o, const std::function<void(const TryRow&)>& onTry) {
    const fs::path dir = fs::absolute(o.outDir);
    fs::create_directories(dir);
    // A fresh save: nothing of an earlier run in this folder is kept.
    for (const char* f : {"prefs.json", "prefs.json.bak", "prefs.json.tmp", "prefs.json.bak.tmp"}) fs::remove(dir / f);
    fs::remove_all(dir / "replays");

    Json first = Json::object();
    Json ints = o.from > 1 ? LevelPrefs(o.from) : Json::object();
    if (!ints.empty()) first["ints"] = ints;
    if (o.economy.playerCapacity) first["floats"] = {{"Capacity", static_cast<float>(*o.economy.playerCapacity)}};
    // PlayTry tests for null, so an object with nothing in it is turned into one.
    if (first.empty()) first = Json();

    std::vector<TryRow> rows;
    for (int level = o.from; level <= o.to; ++level) {
        bool won = false;
        for (int attempt = 1; attempt <= 1 + o.retries && !won; ++attempt) {
            TryRow row = PlayTry(o, level, attempt, first);
            // Used up by the first try. Given again, they would put the save back to the starting
            // level before every try.
            first = Json();
            won = row.result == "won";
            rows.push_back(row);
            if (onTry) onTry(row);
        }
        if (!won) break;  // the save stays on this level: the campaign cannot go on
    }
    return rows;
}

}  // namespace bl
