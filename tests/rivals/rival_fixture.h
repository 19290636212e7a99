#pragma once
// A small town for the rival tests, built from the real templates: a ground box (the navigation
// mesh comes from it), the player's bus, one rival (templates/rivals/RivalBus1.json), the three
// rings and a route object with route points; plus helpers that seat passengers of given
// colours and stage a clash the way the physics delivers it.
#include <string>
#include <vector>

#include "bus/CollectRiders.h"
#include "effects/MaterialEmissionTransition.h"
#include "platform/Engine.h"
#include "rivals/AiMovementConttroller.h"
#include "rivals/AiPlayerController.h"

namespace bl::test {

class RivalTown {
public:
    struct Options {
        uint64_t seed = 1;
        bool routeObject = true;  // create "AiBusRoutePoints"
        int routePoints = 4;      // direct children of it
    };
    RivalTown() : RivalTown(Options{}) {}
    explicit RivalTown(Options o);

    Engine eng;
    GameObject* player = nullptr;
    GameObject* rival = nullptr;
    GameObject* route = nullptr;
    GameObject* rings[3] = {};  // blue, orange, purple
    CollectRiders* playerRiders = nullptr;
    CollectRiders* rivalRiders = nullptr;
    AiMovementConttroller* move = nullptr;
    AiPlayerController* clash = nullptr;
    MaterialEmissionTransition* flash = nullptr;

    // Makes the rival's object active and runs a frame so its start hooks have run.
    void release();
    // A waiting passenger ("b", "o" or "p") on the street far from everything.
    GameObject* passenger(char colour);
    // Seats passengers of the colours given ("bbo") on that bus, by touching them.
    void load(CollectRiders* bus, const std::string& colours);
    // The rival's collision hook with the player's bus as the other party.
    void collide();
    void frames(int n, float dt = 0.02f);
    void advance(float seconds);
    int waitingPassengers();  // active, tagged "WaitingMan"
    size_t heavyHaptics();  // heavy impacts played so far
};

}  // namespace bl::test
