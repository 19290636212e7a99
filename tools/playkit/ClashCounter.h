#pragma once
// Counts clashes between the player's bus and the rivals from the engine's state, looked at once
// per frame: a clash is a rival's clash flag (AiPlayerController.WhiteMenPopOnce) going from 0
// to 1, and what the player's bus lost in it is how much its load fell since the frame before.
// The game keeps neither count; this only reads.
#include <map>

namespace bl {

class Engine;
class AiPlayerController;

class ClashCounter {
public:
    struct Seen {
        int clashes = 0;  // clashes that began since the last look
        int lost = 0;     // passengers the player's bus lost in them
    };
    // Call once per frame (before or after it, the same each time).
    Seen Observe(Engine& e);

private:
    std::map<const AiPlayerController*, int> coolDown_;
    int playerLoad_ = 0;
};

}  // namespace bl
