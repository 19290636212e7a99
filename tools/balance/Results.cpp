/*
 * Turns one TryRow into a line of CSV or a JSON object. CsvHeader joins the names from CsvColumns,
 * and CsvLine lists the values by position, so the two lists must keep the same order and length.
 * Neither CSV function ends its line; the caller adds the line break.
 */
#include "balance/Results.h"

#include <cstdio>

namespace bl {

// A new column goes in at the same place here and in CsvLine, and by name in RowJson. The list is
// built on the first call and lives until the program ends, so the returned reference stays valid.
const std::vector<std::string>& CsvColumns() {
    static const std::vector<std::string> cols = {
        "seed", "level", "try", "result", "game_time", "deliveries", "target", "cash_start", "cash_end",
        "upgrades_bought", "bought", "offences", "stars", "chasers_spawned", "clashes", "passengers_lost_in_clashes",
        "rival_deliveries", "bananas", "mission_rewards", "next_price_capacity", "next_price_speed",
        "next_price_earnings", "bus_x", "bus_y", "bus_z", "frames", "replay", "profile"};
    return cols;
}

std::string CsvHeader() {
    std::string s;
    for (const std::string& c : CsvColumns()) s += (s.empty() ? "" : ",") + c;
    return s;
}

namespace {

// Fixed decimals, never an exponent: 12.5 with 3 decimals gives 12.500. The buffer holds even the
// largest float at 2 decimals, about 43 characters.
std::string Num(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// A CSV field: quoted when it holds a comma, a quote or a line break.
std::string Field(const std::string& s) {
    if (s.find_first_of(",\"\n\r") == std::string::npos) return s;
    std::string q = "\"";
    // Quotes inside the text are doubled, so a,"b" is written as "a,""b""".
    for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

}  // namespace

std::string CsvLine(const TryRow& r) {
    const std::vector<std::string> v = {std::to_string(r.seed), std::to_string(r.level), std::to_string(r.attempt),
                                        r.result, Num(r.gameTime, 3), std::to_string(r.deliveries),
                                        std::to_string(r.target), Num(r.cashStart, 2), Num(r.cashEnd, 2),
                                        std::to_string(r.upgradesBought), r.bought, std::to_string(r.offences),
                                        std::to_string(r.stars), std::to_string(r.chasersSpawned),
                                        std::to_string(r.clashes), std::to_string(r.passengersLost),
                                        std::to_string(r.rivalDeliveries), std::to_string(r.bananas),
                                        std::to_string(r.missionRewards), Num(r.nextPriceCapacity, 2),
                                        Num(r.nextPriceSpeed, 2), Num(r.nextPriceEarnings, 2), Num(r.busX, 4),
                                        Num(r.busY, 4), Num(r.busZ, 4), std::to_string(r.frames), r.replay, r.profile};
    std::string s;
    // The comma depends on the index, not on the value, so an empty field such as the replay of a
    // won try still keeps its place in the line.
    for (size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + Field(v[i]);
    return s;
}

// Uses the CSV names, except that the bus position is one array, "bus": [x, y, z], in place of
// three columns. Numbers are not rounded here, so they can show more digits than the CSV.
Json RowJson(const TryRow& r) {
    return Json{{"seed", r.seed},
                {"level", r.level},
                {"try", r.attempt},
                {"result", r.result},
                {"game_time", r.gameTime},
                {"deliveries", r.deliveries},
                {"target", r.target},
                {"cash_start", r.cashStart},
                {"cash_end", r.cashEnd},
                {"upgrades_bought", r.upgradesBought},
                {"bought", r.bought},
                {"offences", r.offences},
                {"stars", r.stars},
                {"chasers_spawned", r.chasersSpawned},
                {"clashes", r.clashes},
                {"passengers_lost_in_clashes", r.passengersLost},
                {"rival_deliveries", r.rivalDeliveries},
                {"bananas", r.bananas},
                {"mission_rewards", r.missionRewards},
                {"next_price_capacity", r.nextPriceCapacity},
                {"next_price_speed", r.nextPriceSpeed},
                {"next_price_earnings", r.nextPriceEarnings},
                {"bus", {r.busX, r.busY, r.busZ}},
                {"frames", r.frames},
                {"replay", r.replay},
                {"profile", r.profile}};
}

}  // namespace bl
