#pragma once
// Runs one `balance play` process per seed, as many at a time as there are jobs (all cores by
// default), shows a progress bar on a terminal (runs done, runs left, time left; one plain line
// per finished seed when the output is not a terminal), and merges the seeds' results into
// DIR/results.csv and DIR/results.json. A run is one level of one seed's campaign.
#include <cstdint>
#include <string>
#include <vector>

#include "balance/Campaign.h"

namespace bl {

struct DriverOptions {
    uint64_t firstSeed = 1, lastSeed = 0;
    int jobs = 0;                      // 0: one per core
    int hangMinutes = 10;              // wall time a seed's process may go without finishing a try
    std::vector<std::string> passOn;   // the play options, for every seed's process
};

int RunSeeds(const CampaignOptions& o, const DriverOptions& d, const char* argv0);

}  // namespace bl
