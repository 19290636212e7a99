#pragma once
// The recipes a designer edits: one per world (theme, layout seed, sizes, where the rings, the
// car wash and the bus start are) and one per stage (which passenger pools, how many
// passengers, where). Places name the pavement along one side of a block: the block's column
// letter (A, B, ... along +x), its row number (1, 2, ... along +z) and the side N (+z), S (-z),
// E (+x) or W (-x); "B2N" is the pavement on the north side of block B2.
#include <cstdint>
#include <string>
#include <vector>

#include "town/Theme.h"

namespace contentgen {

struct StageRecipe {
    int stage = 1;             // 1 to 4
    // Passenger pools as "place:count" separated by spaces, e.g. "A1N:6 B2E:8". One pool per place.
    std::string pools;
    bool tutorial = false;     // carries the pick-up and drop-off hints of the first level
};

struct WorldRecipe {
    std::string scene;         // "World1" ... "World6", "Stage1Loop"
    int world = 1;             // the world whose stages these are (Stage1Loop: 1)
    int firstLevel = 1;        // level number of stage 1 on this scene's first visit
    Theme theme;
    uint64_t seed = 1;         // building variety, trees, banana spots
    float sizeX = 120, sizeZ = 120;  // the town, border buildings included
    int roadsX = 4, roadsZ = 4;      // streets running along z (at x positions) and along x
    float roadWidth = 9;
    float pavementWidth = 2.5f;
    float borderDepth = 10;    // strip of buildings around the outer ring road
    // The open squares of the three rings, by block: blue, orange, purple.
    std::string blueSquare, orangeSquare, purpleSquare;
    std::string carWash;       // the street along this block side, e.g. "C3W"
    std::string busStart;      // the bus starts on the street along this block side, facing +z
    float treeSpacing = 7;
    int bananaSpots = 14;
    std::vector<StageRecipe> stages;  // exactly four
};

// Every scene's recipe: World1 to World6, then Stage1Loop.
const std::vector<WorldRecipe>& WorldRecipes();

// Deliveries that win a level (the level table of the game's rules).
int DeliveryTarget(int level);
// How many passenger colours a level offers: blue on level 1, blue and orange on level 2,
// all three from level 3 (the orange ring's arrow is hidden on level 1, the purple one's on 1 and 2).
int ColoursOnLevel(int level);
// Passengers a stage needs in its pools so the target is reached in a few minutes of play.
int PassengersNeeded(int level);

}  // namespace contentgen
