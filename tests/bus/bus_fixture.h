#pragma once
// A player's (or rival's) bus assembled in code for the bus tests: seat figures, body with an
// inflation behaviour and a cylinder modifier, stretch section, exhaust, capacity label, exit
// point, coin and runner templates; plus helpers that make passengers and rings and touch them.
#include <memory>
#include <string>
#include <vector>

#include "bus/CollectRiders.h"
#include "bus/InflateBus.h"
#include "platform/Engine.h"
#include "platform/render/Material.h"

namespace bl::test {

struct Colours {
    std::shared_ptr<Material> blue = std::make_shared<Material>("standard", Color(0.1f, 0.35f, 1.0f, 1));
    std::shared_ptr<Material> orange = std::make_shared<Material>("standard", Color(1.0f, 0.55f, 0.05f, 1));
    std::shared_ptr<Material> purple = std::make_shared<Material>("standard", Color(0.6f, 0.15f, 0.85f, 1));
    Color off{0.3f, 0.3f, 0.3f, 1};
};

class BusRig {
public:
    explicit BusRig(int seats = 24, bool rival = false, uint64_t seed = 1);

    Engine eng;
    Colours col;
    GameObject* bus = nullptr;
    GameObject* body = nullptr;
    GameObject* cylinder = nullptr;
    GameObject* wheelSet = nullptr;
    GameObject* scaler = nullptr;
    GameObject* exhaust = nullptr;
    GameObject* label = nullptr;
    GameObject* runner = nullptr;
    GameObject* coin = nullptr;
    CollectRiders* riders = nullptr;
    InflateBus* inflate = nullptr;
    std::vector<GameObject*> seats;

    // A waiting passenger of that colour (tagged "WaitingMan", with a trigger box).
    GameObject* passenger(const std::shared_ptr<Material>& m);
    // A ring: "blue", "orange", "purple", or several separated by '+'.
    GameObject* ring(const std::string& flags);

    // Contacts as the physics delivers them.
    void touch(GameObject* o);
    void leave(GameObject* o);
    // Picks up one passenger of each colour given ("bob": blue, orange, blue).
    void load(const std::string& colours);

    void frames(int n, float dt = 0.02f);
    // Runs frames until game time has advanced by `seconds` (rounded to whole 0.01 s frames).
    void advance(float seconds);
    std::string labelText() const;
    Color seatColour(int slot) const;
    // Runner copies alive now.
    int runners() const;
};

}  // namespace bl::test
