/*
 * Turns profile text into checked PlayerProfile values, and bends a wanted heading into the one a
 * person with such a profile would steer. Loading reads the file and hands its text to the parser,
 * and a profile looked up by name is then copied into a PlayerModel. While driving, steerTo asks
 * Lapse first and Stick later in the same frame, both with the same clock, which must not run
 * backwards. Both draw from the one generator state, so changing the order or number of calls
 * changes the random values that follow. Idle forgets the headings under way but leaves the wobble
 * and lapse timers running.
 */
#include "autopilot/PlayerModel.h"

#include <cmath>
#include <stdexcept>

#include "platform/FieldCodec.h"
#include "platform/FileRead.h"
#include "platform/JsonRead.h"

namespace bl {

namespace {

// Must hold every key the parser reads: one missing here is refused as unknown before its value is
// looked at.
const std::vector<std::string> kKeys = {"name",          "who",           "reactionSeconds", "steeringNoiseDegrees",
                                        "wobbleSeconds", "overshoot",     "lookAhead",       "lapsesPerMinute",
                                        "lapseSeconds",  "planPassengers", "planRings",      "washAtChasers",
                                        "rivalClearance", "buyUpgrades",  "upgradesPerLevel"};

// splitmix64: small, fast, and independent of the game's generator.
uint64_t NextBits(uint64_t& s) {
    // Unsigned overflow wraps and is relied on. The step is odd, so the state passes through all
    // 2^64 values before it repeats.
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Positive degrees turn +x toward +z: (1, 0, 0) by 90 becomes (0, 0, 1). Height is dropped.
Vec3 Rotate(Vec3 d, float degrees) {
    const float r = degrees * 3.14159265f / 180.0f, c = std::cos(r), s = std::sin(r);
    return {d.x * c - d.z * s, 0, d.x * s + d.z * c};
}

}  // namespace

std::vector<PlayerProfile> ParsePlayerProfiles(const std::string& text, const std::string& fileName) {
    Json j;
    try {
        j = Json::parse(text);
    } catch (const std::exception& e) {
        throw std::runtime_error(fileName + ": not JSON: " + e.what());
    }
    // Throws on every call, so the code after a failed check can rely on what was checked.
    auto fail = [&](const std::string& why) { throw std::runtime_error(fileName + ": " + why); };
    if (!j.is_object()) fail("must hold a JSON object with \"profiles\"");
    // The helper's message doesn't get the file name, so it is caught and thrown again with the
    // name in front.
    try {
        RefuseUnknownKeys(j, {"profiles"}, "the file", "the file holds");
    } catch (const std::runtime_error& e) {
        fail(e.what());
    }
    if (!j.contains("profiles") || !j["profiles"].is_array() || j["profiles"].empty())
        fail("\"profiles\" must be a non-empty array of profiles");
    std::vector<PlayerProfile> out;
    for (size_t i = 0; i < j["profiles"].size(); ++i) {
        const Json& o = j["profiles"][i];
        const std::string at = "profiles[" + std::to_string(i) + "]";
        if (!o.is_object()) fail(at + ": must be an object");
        PlayerProfile p;
        try {
            RefuseUnknownKeys(o, kKeys, at, "a profile takes");
            p.name = ReadString(o.at("name"), at + ".name");
            if (p.name.empty()) throw std::runtime_error(at + ".name: must not be empty");
            // Once the name is known, messages quote it instead of the index, which is easier to
            // find in a long file.
            const std::string in = "profile \"" + p.name + "\": ";
            if (!o.contains("who")) throw std::runtime_error(in + "\"who\" is needed (a sentence on who it stands for)");
            p.who = ReadString(o["who"], in + "who");
            // A key left out keeps the default from PlayerProfile, so a profile with only a name
            // and a sentence plays with the expert's numbers.
            auto num = [&](const char* k, float& v, double lo, double hi) {
                if (o.contains(k)) v = static_cast<float>(ReadNumber(o[k], in + k, lo, hi));
            };
            auto whole = [&](const char* k, int& v, int64_t lo, int64_t hi) {
                // The upper limits passed below are at most 100, so narrowing to int loses
                // nothing.
                if (o.contains(k)) v = static_cast<int>(ReadWhole(o[k], in + k, lo, hi));
            };
            auto flag = [&](const char* k, bool& v) {
                if (o.contains(k)) v = ReadBool(o[k], in + k);
            };
            num("reactionSeconds", p.reactionSeconds, 0, 3);
            num("steeringNoiseDegrees", p.steeringNoiseDegrees, 0, 90);
            num("wobbleSeconds", p.wobbleSeconds, 0.02, 5);
            num("overshoot", p.overshoot, 0, 2);
            num("lookAhead", p.lookAhead, 1, 60);
            num("lapsesPerMinute", p.lapsesPerMinute, 0, 60);
            num("lapseSeconds", p.lapseSeconds, 0.1, 10);
            flag("planPassengers", p.planPassengers);
            flag("planRings", p.planRings);
            whole("washAtChasers", p.washAtChasers, 0, 100);
            num("rivalClearance", p.rivalClearance, 0, 60);
            flag("buyUpgrades", p.buyUpgrades);
            whole("upgradesPerLevel", p.upgradesPerLevel, 0, 10);
        } catch (const std::runtime_error& e) {
            fail(e.what());
        }
        // Lookup by name returns the first match, so a second profile of the same name could not
        // be reached.
        for (const PlayerProfile& q : out)
            if (q.name == p.name) fail(at + ": a second profile named \"" + p.name + "\"");
        out.push_back(p);
    }
    return out;
}

std::vector<PlayerProfile> LoadPlayerProfiles(const std::string& path) {
    return ParsePlayerProfiles(ReadUtf8FileOrThrow(path), path);
}

// The reference points into the vector passed in, so that vector must outlive it; a temporary one
// would leave it dangling.
const PlayerProfile& FindPlayerProfile(const std::vector<PlayerProfile>& all, const std::string& name,
                                       const std::string& fileName) {
    std::vector<std::string> names;
    for (const PlayerProfile& p : all) {
        if (p.name == name) return p;
        names.push_back(p.name);
    }
    try {
        RefuseUnknown(name, names, fileName, "profile", "it holds");
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(std::string("--profile: ") + e.what());
    }
    // Reached only if the helper returns without throwing; it keeps the function from running off
    // its end.
    throw std::runtime_error("--profile: no profile \"" + name + "\" in " + fileName);
}

// The constant gives this generator another starting state than the plain run seed, and different
// seeds still give different states.
PlayerModel::PlayerModel(PlayerProfile p, uint64_t seed) : p_(std::move(p)), rng_(seed ^ 0x5EEDF00DCAFEull) {}

// Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53, so the result
// stays below 1.
double PlayerModel::unit() { return static_cast<double>(NextBits(rng_) >> 11) * (1.0 / 9007199254740992.0); }

double PlayerModel::normal() {
    // Box-Muller; the two uniforms are drawn one after the other.
    const double u1 = 1.0 - unit();
    const double u2 = unit();
    // The logarithm is finite because u1 lies in (0, 1]: taking it from 1 swaps the possible 0 for
    // a 1.
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
}

// With a reaction time set, Stick returns false again until a fresh heading is old enough.
// Forgetting the held heading also stops the first turn after a stop from overshooting against an
// old direction.
void PlayerModel::Idle() {
    seen_.clear();
    haveHeld_ = false;
}

// Delay comes first, then overshoot, then wobble, so the noise itself is neither delayed nor
// exaggerated. The wanted heading is taken by value, so a caller may pass the same variable for
// both, and out is untouched when the result is false.
bool PlayerModel::Stick(double now, Vec3 wanted, Vec3& out) {
    // The eye to the hand: the heading acted on is the one wanted reactionSeconds ago.
    Vec3 d = wanted;
    if (p_.reactionSeconds > 0) {
        seen_.emplace_back(now, wanted);
        // With a reaction time of 0.3 and calls every 0.1 from time 0, the first three calls
        // return false and the one at 0.3 acts on the heading from 0. The tiny addition absorbs
        // rounding in that comparison.
        const double due = now - static_cast<double>(p_.reactionSeconds) + 1e-9;
        while (seen_.size() > 1 && seen_[1].first <= due) seen_.pop_front();
        if (seen_.front().first > due) return false;
        d = seen_.front().second;
    }
    if (p_.overshoot > 0) {
        // The hand settles on a new heading over about 0.4 s; meanwhile the stick goes past it
        // by `overshoot` times the part of the turn not yet settled.
        if (!haveHeld_) {
            // Starting from the heading itself makes the difference below zero, so the first
            // heading has no overshoot.
            held_ = d;
            haveHeld_ = true;
            heldAt_ = now;
        }
        // The share settled since the last call: 0.1 s gives 0.25, and a gap of 0.4 s or more
        // settles fully.
        const float k = static_cast<float>(std::min(1.0, std::max(0.0, (now - heldAt_) / 0.4)));
        heldAt_ = now;
        // Uses held_ before it moves on. Turning from (0, 0, 1) to (1, 0, 0) with an overshoot of
        // 0.5 gives (1.5, 0, -0.5), about 18 degrees past the new heading.
        const Vec3 past = d + (d - held_) * p_.overshoot;
        held_ = (held_ + (d - held_) * k);
        if (past.magnitude() > 1e-3f) d = past.normalized();
    }
    if (p_.steeringNoiseDegrees > 0) {
        // One drawn angle is kept for wobbleSeconds, so the heading leans to one side for a while
        // instead of jittering every frame.
        if (now >= wobbleUntil_) {
            wobble_ = static_cast<float>(normal()) * p_.steeringNoiseDegrees;
            wobbleUntil_ = now + static_cast<double>(p_.wobbleSeconds);
        }
        d = Rotate(d, wobble_);
    }
    out = d;
    return true;
}

bool PlayerModel::Lapse(double now) {
    // Leaves before any draw, so a profile without lapses uses up no random numbers here.
    if (p_.lapsesPerMinute <= 0) return false;
    if (now < lapseUntil_) return true;
    if (now >= nextLapseDraw_) {
        // Draws are at least a second apart whatever the frame rate. At 6 lapses per minute each
        // has a chance of 0.1, and none is made while a lapse is running.
        nextLapseDraw_ = now + 1.0;
        if (unit() < static_cast<double>(p_.lapsesPerMinute) / 60.0) {
            lapseUntil_ = now + static_cast<double>(p_.lapseSeconds);
            return true;
        }
    }
    return false;
}

}  // namespace bl
