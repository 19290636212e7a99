#pragma once
// One row of the balance results per level try, and its CSV and JSON forms. The columns only
// ever gain names: scripts and the report read them by name.
#include <string>
#include <vector>

#include "platform/FieldCodec.h"

namespace bl {

struct TryRow {
    uint64_t seed = 0;
    int level = 0;
    int attempt = 1;           // 1 for the first try of the level
    std::string result;        // "won", "lost_wreck", "lost_stars", "stalled", "timeout"
    double gameTime = 0;       // game seconds from the start tap to the end (0 without a start)
    int deliveries = 0;
    int target = 0;            // the level's delivery target
    float cashStart = 0;       // "Cash" before the try (before any purchase)
    float cashEnd = 0;         // "Cash" once the result panel has paid or taken back
    int upgradesBought = 0;
    std::string bought;        // the stored values raised, in order, separated by ";"
    int offences = 0;          // rises of the wanted level by the player (trees, police, people)
    int stars = 0;             // most stars shown
    int chasersSpawned = 0;
    int clashes = 0;
    int passengersLost = 0;    // lost by the player's bus in clashes with rivals
    int rivalDeliveries = 0;
    int bananas = 0;
    int missionRewards = 0;    // rewards collected before the start tap
    float nextPriceCapacity = 0, nextPriceSpeed = 0, nextPriceEarnings = 0;  // after the try
    double busX = 0, busY = 0, busZ = 0;  // the bus when the try ended
    int64_t frames = 0;
    std::string replay;        // for a try not won: the command that replays it
    std::string profile;       // the player profile that played it
};

const std::vector<std::string>& CsvColumns();
std::string CsvHeader();
std::string CsvLine(const TryRow& r);
Json RowJson(const TryRow& r);

}  // namespace bl
