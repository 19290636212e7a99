#pragma once
// The player profile a measuring tool plays with: `--profile NAME` from `--profiles FILE`
// (default tools/balance/profiles.json of the source tree). Without --profile the expert plays,
// exactly as the autopilot without a model.
//
//   ProfileChoice pc;   ... pc.name = v; (--profile)   pc.file = v; (--profiles)   pc.Load();
//   bl::Autopilot pilot = pc.Pilot(settings, seed);
#include <filesystem>
#include <optional>
#include <string>

#include "autopilot/Autopilot.h"
#include "autopilot/PlayerModel.h"

namespace bl {

struct ProfileChoice {
    std::string name, file;
    std::optional<PlayerProfile> profile;

    // Throws std::runtime_error naming the file and the profile.
    void Load(const std::string& defaultFile) {
        if (name.empty() && file.empty()) return;
        const std::string f = file.empty() ? std::filesystem::path(defaultFile).lexically_normal().string() : file;
        profile = FindPlayerProfile(LoadPlayerProfiles(f), name.empty() ? "expert" : name, f);
    }
    Autopilot Pilot(Autopilot::Settings s, uint64_t seed) const {
        if (!profile) return Autopilot(s);
        return Autopilot(Autopilot::WithProfile(s, *profile), PlayerModel(*profile, seed));
    }
};

}  // namespace bl
