#pragma once
// An economy override for the balance tool (never read by the game): other prices, steps,
// targets or capacities applied to the scenes the tool plays, so a designer sees what a change
// does before making it in the content. The file:
//
//   {
//     "upgrades": { "Capacity": { "StartPrice": 150, "PriceIncrement": 75, "StartValue": 16,
//                                 "MaxValue": 100, "ValueIncrement": 4 },
//                   "BusSpeed": { ... }, "Earnings": { ... } },
//     "targets": { "1": 16, "8": 120 },
//     "capacities": { "player": 16, "rivals": 100 }
//   }
//
// Every part and key is optional. Upgrades are keyed by the button's stored value
// (UpgradeButton.PlayerPrefName) and use the button's field names; targets are deliveries per
// level number; "player" is the capacity a fresh save starts with and "rivals" every rival
// bus's capacity. Each value is range-checked; a bad file throws std::runtime_error naming the
// file, the key and the range.
#include <map>
#include <optional>
#include <string>

#include "platform/FieldCodec.h"

namespace bl {

class Engine;

struct UpgradeOverride {
    std::optional<float> StartPrice, PriceIncrement, StartValue, MaxValue, ValueIncrement;
};

struct EconomyOverride {
    std::map<std::string, UpgradeOverride> upgrades;
    std::map<int, int> targets;
    std::optional<int> playerCapacity;
    std::optional<int> rivalCapacity;

    bool empty() const { return upgrades.empty() && targets.empty() && !playerCapacity && !rivalCapacity; }

    static EconomyOverride Load(const std::string& path);
    static EconomyOverride Parse(const std::string& text, const std::string& fileName);

    // A scene was just loaded (its start hooks have not run): the upgrade buttons' and the
    // rivals' fields, inactive objects included.
    // Each write that changed a field is appended to `sets` as a scenario-runner "set" step
    // ({"set": "Type.Field", "object": name, "value": v}), so a replay makes the same writes.
    void ApplyToScene(Engine& e, Json& sets) const;
    // Before the start tap, every frame: the level's delivery target.
    void ApplyTarget(Engine& e, Json& sets) const;
};

}  // namespace bl
