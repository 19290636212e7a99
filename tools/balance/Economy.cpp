/*
 * Parses an economy override from JSON, then writes its values into a loaded scene. Load reads the
 * file and hands the text to Parse, which checks names and ranges through a Reader and throws at
 * the first fault, so a half-read override is never returned. ApplyToScene goes over the upgrade
 * buttons and rival buses once a scene is loaded; ApplyTarget is for the frames before the start
 * tap. Both go through Write, which changes a field and logs the change to the caller's list only
 * when the value differs. The player capacity is only parsed and held here.
 */
#include "balance/Economy.h"

#include <cmath>
#include <stdexcept>
#include <vector>

#include "bus/CollectRiders.h"
#include "economy/UpgradeButton.h"
#include "level/GameManager.h"
#include "platform/Engine.h"
#include "platform/FieldCodec.h"
#include "platform/FileRead.h"
#include "platform/JsonRead.h"
#include "platform/GameObject.h"

namespace bl {

namespace {

// Prices and values are floats in the store; a stored 0 reads as missing, so start prices and
// start values must be above 0.
constexpr double kMaxMoney = 1e7;
constexpr double kMaxValue = 1e6;
// Every bus has at least 110 seats; a capacity stays at 104 or less so one is always free.
constexpr int kMaxCapacity = 104;
// Small enough that ApplyTarget's conversion from int to float is exact.
constexpr int kMaxTarget = 100000;
// Six digits long, which is why LevelKey accepts keys of up to six characters.
constexpr int kMaxLevel = 100000;

// Carries the file name so that each error raised through it starts with the file, then the key,
// then the reason.
struct Reader {
    std::string file;

    // Marked noreturn because callers go on to use the value they have just checked, and Parse
    // calls it inside an expression that must yield a number.
    [[noreturn]] void fail(const std::string& key, const std::string& why) const {
        throw std::runtime_error(file + ": " + key + ": " + why);
    }
    // Both bounds are allowed values. The range text is only for the message, so a caller that
    // changes lo or hi must change the text with it.
    double number(const Json& v, const std::string& key, double lo, double hi, const char* range) const {
        if (!v.is_number()) fail(key, "must be a number in " + std::string(range) + ", got " + v.dump());
        const double d = v.get<double>();
        if (!std::isfinite(d) || d < lo || d > hi)
            fail(key, v.dump() + " is out of range (" + std::string(range) + ")");
        return d;
    }
    // Compares as a double before the cast, so a huge number is refused instead of overflowing the
    // int. 16 and 16.0 both pass, 16.5 does not.
    int whole(const Json& v, const std::string& key, int lo, int hi) const {
        const std::string range = std::to_string(lo) + " to " + std::to_string(hi);
        if (!v.is_number()) fail(key, "must be a whole number from " + range + ", got " + v.dump());
        const double d = v.get<double>();
        if (d != std::floor(d) || d < lo || d > hi)
            fail(key, v.dump() + " is out of range (a whole number from " + range + ")");
        return static_cast<int>(d);
    }
    // Refuses a name that is not one of `names`, naming the file and where the name stands.
    void known(const std::string& name, const std::vector<std::string>& names, const std::string& where,
               const std::string& what, const std::string& intro) const {
        try {
            RefuseUnknown(name, names, where, what, intro);
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(file + ": " + e.what());
        }
    }
    // Hands back v itself, not a copy: the loops in Parse take begin() from this result and end()
    // from the original value, and both must belong to the same object.
    const Json& object(const Json& v, const std::string& key) const {
        if (!v.is_object()) fail(key, "must be an object, got " + std::string(v.type_name()));
        return v;
    }
};

}  // namespace

EconomyOverride EconomyOverride::Load(const std::string& path) { return Parse(ReadUtf8FileOrThrow(path), path); }

namespace {

// The stored values the upgrade buttons raise, the fields an upgrade takes and the parts of the
// file: names not listed are refused, with the nearest one when it looks like a typo.
const std::vector<std::string> kUpgradeNames = {"Capacity", "BusSpeed", "Earnings"};
// Parse names these fields again when it picks a range and when it stores the value, so a new
// field has to be added in all three places.
const std::vector<std::string> kUpgradeFields = {"StartPrice", "PriceIncrement", "StartValue", "MaxValue", "ValueIncrement"};
const std::vector<std::string> kParts = {"upgrades", "targets", "capacities"};
const std::vector<std::string> kCapacities = {"player", "rivals"};

// A level key as it would be written: "1", "12", never " 1", "+1", "01" or "1.0", so no two keys
// name the same level.
bool LevelKey(const std::string& k, int& level) {
    // The length limit keeps std::stoi within an int: the largest key that gets through is 999999.
    // A first digit of 1 to 9 rules out "0" and leading zeros. On false, level is left untouched.
    if (k.empty() || k.size() > 6 || k[0] < '1' || k[0] > '9') return false;
    for (char c : k)
        if (c < '0' || c > '9') return false;
    level = std::stoi(k);
    return true;
}

}  // namespace

EconomyOverride EconomyOverride::Parse(const std::string& text, const std::string& fileName) {
    const Reader r{fileName};
    Json j;
    try {
        j = Json::parse(text);
    } catch (const std::exception& e) {
        throw std::runtime_error(fileName + ": not JSON: " + e.what());
    }
    if (!j.is_object()) throw std::runtime_error(fileName + ": must hold a JSON object");
    EconomyOverride o;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& part = it.key();
        if (part == "upgrades") {
            for (auto u = r.object(it.value(), part).begin(); u != it.value().end(); ++u) {
                const std::string at = part + "." + u.key();
                // Runs before the fields are read, so a misspelt upgrade is reported by its own
                // name and not by something inside it.
                r.known(u.key(), kUpgradeNames, part, "upgrade", "an upgrade is named by the value it raises:");
                UpgradeOverride up;
                for (auto f = r.object(u.value(), at).begin(); f != u.value().end(); ++f) {
                    const std::string key = at + "." + f.key();
                    r.known(f.key(), kUpgradeFields, at, "key", "an upgrade takes");
                    // The range depends on the field: the two start fields begin at 0.01, while
                    // the increments and MaxValue may be 0. The check is done on the double, and
                    // only an accepted number is narrowed to float.
                    const float v = static_cast<float>(
                        f.key() == "StartPrice" || f.key() == "StartValue"
                            ? r.number(f.value(), key, 0.01, f.key() == "StartPrice" ? kMaxMoney : kMaxValue,
                                       f.key() == "StartPrice" ? "0.01 to 10000000" : "0.01 to 1000000")
                        : f.key() == "PriceIncrement" ? r.number(f.value(), key, 0, kMaxMoney, "0 to 10000000")
                        : f.key() == "MaxValue" || f.key() == "ValueIncrement"
                            ? r.number(f.value(), key, 0, kMaxValue, "0 to 1000000")
                            : (r.fail(key, "unknown; an upgrade takes StartPrice, PriceIncrement, StartValue, MaxValue, ValueIncrement"), 0.0));
                    // The last else takes ValueIncrement without testing for it, which holds
                    // because any other name has already failed while the range was being picked.
                    if (f.key() == "StartPrice") up.StartPrice = v;
                    else if (f.key() == "PriceIncrement") up.PriceIncrement = v;
                    else if (f.key() == "StartValue") up.StartValue = v;
                    else if (f.key() == "MaxValue") up.MaxValue = v;
                    else up.ValueIncrement = v;
                }
                // The capacity grows while below its maximum, by one step past it at most.
                if (u.key() == "Capacity") {
                    // Fields left out count as 100 and 4, which gives exactly 104 and passes. With
                    // only "ValueIncrement": 5 the sum is 105 and the file is refused, even though
                    // MaxValue was never written.
                    const float top = up.MaxValue.value_or(100) + up.ValueIncrement.value_or(4);
                    if (top > static_cast<float>(kMaxCapacity))
                        r.fail(at, "MaxValue + ValueIncrement is " + Json(top).dump() + "; a capacity stays at " +
                                       std::to_string(kMaxCapacity) + " or less (range 0 to " + std::to_string(kMaxCapacity) + ")");
                }
                // An upgrade given as {} is stored too, with no field set: empty() is then false,
                // yet ApplyToScene writes nothing for it.
                o.upgrades[u.key()] = up;
            }
        } else if (part == "targets") {
            for (auto t = r.object(it.value(), part).begin(); t != it.value().end(); ++t) {
                const std::string key = part + "." + t.key();
                int level = 0;
                if (!LevelKey(t.key(), level))
                    r.fail(Json(key).dump(-1, ' ', false, Json::error_handler_t::replace),
                           "a target is keyed by a level number from 1 to " + std::to_string(kMaxLevel) +
                               ", written in plain digits (\"7\", not \"07\", \"+7\" or \" 7\")");
                // LevelKey lets six digits through, so keys from 100001 to 999999 are stopped
                // here.
                if (level < 1 || level > kMaxLevel) r.fail(key, "level out of range (1 to " + std::to_string(kMaxLevel) + ")");
                o.targets[level] = r.whole(t.value(), key, 1, kMaxTarget);
            }
        } else if (part == "capacities") {
            for (auto c = r.object(it.value(), part).begin(); c != it.value().end(); ++c) {
                const std::string key = part + "." + c.key();
                r.known(c.key(), kCapacities, part, "key", "capacities are");
                if (c.key() == "player") o.playerCapacity = r.whole(c.value(), key, 1, kMaxCapacity);
                else if (c.key() == "rivals") o.rivalCapacity = r.whole(c.value(), key, 1, kMaxCapacity);
                else r.fail(key, "unknown; capacities are \"player\" and \"rivals\"");
            }
        } else {
            // Reached only by names other than the three handled above.
            r.known(part, kParts, "", "part", "the parts are");
        }
    }
    return o;
}

namespace {

// Skipping equal values makes repeated calls harmless and keeps the log to real changes. Both
// value parameters share T, so the override must have the field's exact type, with no silent
// conversion between int and float.
template <class T>
void Write(T& field, T value, const Component& c, const char* name, Json& sets) {
    if (field == value) return;
    field = value;
    sets.push_back({{"set", c.type().name + "." + name}, {"object", c.gameObject()->name()}, {"value", value}});
}

}  // namespace

void EconomyOverride::ApplyToScene(Engine& e, Json& sets) const {
    if (!upgrades.empty())
        for (Component* c : e.componentsOfType(UpgradeButton::StaticType())) {
            auto* b = static_cast<UpgradeButton*>(c);
            // Buttons are matched by the stored value they raise, not by object name, so several
            // buttons with the same PlayerPrefName all get the override.
            auto it = upgrades.find(b->PlayerPrefName);
            if (it == upgrades.end()) continue;
            const UpgradeOverride& u = it->second;
            if (u.StartPrice) Write(b->StartPrice, *u.StartPrice, *b, "StartPrice", sets);
            // The test asks whether the file gave the field, not whether it is non-zero, so a
            // PriceIncrement of 0 is written and keeps the price flat.
            if (u.PriceIncrement) Write(b->PriceIncrement, *u.PriceIncrement, *b, "PriceIncrement", sets);
            if (u.StartValue) Write(b->StartValue, *u.StartValue, *b, "StartValue", sets);
            if (u.MaxValue) Write(b->MaxValue, *u.MaxValue, *b, "MaxValue", sets);
            if (u.ValueIncrement) Write(b->ValueIncrement, *u.ValueIncrement, *b, "ValueIncrement", sets);
        }
    if (rivalCapacity)
        for (Component* c : e.componentsOfType(CollectRiders::StaticType())) {
            auto* r = static_cast<CollectRiders*>(c);
            // Riders collectors without the AI flag keep their capacity.
            if (r->isAiPLayer) Write(r->AiCapacity, *rivalCapacity, *r, "AiCapacity", sets);
        }
}

void EconomyOverride::ApplyTarget(Engine& e, Json& sets) const {
    // Once the game has started the target stays as it is, so it cannot move in the middle of a
    // try.
    if (targets.empty() || GameManager::GameStarted) return;
    auto it = targets.find(e.prefs().GetInt("Progress"));
    // A level the file does not list keeps the target from the game's own table.
    if (it == targets.end()) return;
    GameManager* gm = e.FindObjectOfType<GameManager>();
    if (!gm) return;
    // The level start writes the target from its table, and 0.1 s later the level takes it up;
    // this runs every frame before the start tap, so both see the override.
    const float target = static_cast<float>(it->second);
    // If the table says 20 and the override 16, the first call writes 16 and logs one step; later
    // frames find 16 already there and log nothing, unless the level start has put 20 back.
    Write(gm->IORequiredAmount, target, *gm, "IORequiredAmount", sets);
    // A zero is left alone, as the level has not taken its target up yet; a count already filled
    // in is replaced.
    if (gm->StartingPassengers != 0) Write(gm->StartingPassengers, target, *gm, "StartingPassengers", sets);
}

}  // namespace bl
