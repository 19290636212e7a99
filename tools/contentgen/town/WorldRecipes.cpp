// The recipes of the six worlds and of the loop scene. Change a value here, run
// build/release/tools/contentgen/contentgen, and the scenes are rebuilt from it.

#include "town/WorldRecipe.h"
#include "common/JsonValues.h"

namespace contentgen {

namespace {

// Starts from a default Theme and returns it by value, as the other theme functions do, so a field
// left unset keeps the default from Theme.h and one world's copy can change without touching
// another. In all six the lower floor count stays at or below the upper one.
Theme Meadow() {
    Theme t;
    t.name = "Meadow";
    t.sky = Hex("#8fd3ff");
    t.ground = Hex("#6dbb4f");
    t.road = Hex("#5a5f66");
    t.roadLine = Hex("#f4f1e8");
    t.pavement = Hex("#d9d4c7");
    t.kerb = Hex("#b8b2a4");
    t.plaza = Hex("#e8d9b5");
    t.plazaPattern = Hex("#cdb98e");
    t.walls = {Hex("#f6e3c4"), Hex("#f2b8a0"), Hex("#bfe3c8"), Hex("#f7f0a8")};
    t.roofs = {Hex("#c8553d"), Hex("#5f8f7a"), Hex("#8a5a44")};
    t.windows = Hex("#3c4f66");
    t.doors = Hex("#7a4b2a");
    t.floorsMin = 2;
    t.floorsMax = 4;
    t.treeStyle = TreeStyle::Round;
    t.trunk = Hex("#7a5230");
    t.foliage = {Hex("#3f9b3a"), Hex("#5cb84a")};
    t.foliageAccent = Hex("#f25f8a");
    return t;
}

Theme Desert() {
    Theme t;
    t.name = "Desert";
    t.sky = Hex("#ffd9a0");
    t.ground = Hex("#e3c08a");
    t.road = Hex("#8c7b6b");
    t.roadLine = Hex("#fff4d6");
    t.pavement = Hex("#eed9b0");
    t.kerb = Hex("#c9ad7f");
    t.plaza = Hex("#f3e3c0");
    t.plazaPattern = Hex("#d9c27a");
    t.walls = {Hex("#e6c88f"), Hex("#d9a59a"), Hex("#f0cf9a"), Hex("#b89a7a")};
    t.roofs = {Hex("#a8453a"), Hex("#e6d3a8")};
    t.windows = Hex("#4a3626");
    t.doors = Hex("#5e3b22");
    t.floorsMin = 1;
    t.floorsMax = 3;
    t.treeStyle = TreeStyle::Cactus;
    // The trunk is a green close to the two foliage colours here, since a cactus has no bark.
    t.trunk = Hex("#4f8a3c");
    t.foliage = {Hex("#5f9e4a"), Hex("#6fae52")};
    t.foliageAccent = Hex("#f25f8a");
    return t;
}

Theme Snow() {
    Theme t;
    t.name = "Snow";
    t.sky = Hex("#cfe3f2");
    t.ground = Hex("#f4f8fb");
    t.road = Hex("#6f7780");
    t.roadLine = Hex("#ffffff");
    t.pavement = Hex("#c9d3dc");
    t.kerb = Hex("#aab5c0");
    t.plaza = Hex("#e1e8ef");
    t.plazaPattern = Hex("#9fb3c8");
    t.walls = {Hex("#8b5e3c"), Hex("#b2473e"), Hex("#d8c7a9"), Hex("#5c6e7e")};
    t.roofs = {Hex("#f7fbff"), Hex("#e9f0f6")};
    // Windows are lighter than all four wall colours here, as in Night; the other four themes have
    // windows darker than their walls.
    t.windows = Hex("#fff0a8");
    t.doors = Hex("#4a3020");
    t.floorsMin = 1;
    t.floorsMax = 3;
    t.treeStyle = TreeStyle::Pine;
    t.trunk = Hex("#5a3d28");
    t.foliage = {Hex("#1f5e3d"), Hex("#2b6e4a")};
    t.foliageAccent = Hex("#ffffff");
    return t;
}

Theme Autumn() {
    Theme t;
    t.name = "Autumn";
    t.sky = Hex("#ffc9a3");
    t.ground = Hex("#b8864f");
    t.road = Hex("#4d4d52");
    t.roadLine = Hex("#f0e0c0");
    t.pavement = Hex("#bfa88f");
    t.kerb = Hex("#9c8670");
    t.plaza = Hex("#d9b98f");
    t.plazaPattern = Hex("#8f6f5a");
    t.walls = {Hex("#a0453a"), Hex("#c8a07a"), Hex("#e3c18f"), Hex("#7d4a3a")};
    t.roofs = {Hex("#4a3b36"), Hex("#6b3e2e")};
    t.windows = Hex("#2e3a46");
    t.doors = Hex("#3d2618");
    t.floorsMin = 2;
    t.floorsMax = 4;
    t.treeStyle = TreeStyle::Round;
    t.trunk = Hex("#5c3b24");
    // Three foliage colours where the other themes have two, and roofs vary between two and three,
    // so code that picks from these lists has to go by their size. The tree style is the same as
    // Meadow's; only the colours set the trees apart.
    t.foliage = {Hex("#d4c24a"), Hex("#c23b3b"), Hex("#9a9a3a")};
    t.foliageAccent = Hex("#8a2c1c");
    return t;
}

Theme Night() {
    Theme t;
    t.name = "Night";
    t.sky = Hex("#1b1f4a");
    t.ground = Hex("#2c2f3a");
    t.road = Hex("#1e1f26");
    t.roadLine = Hex("#ffe066");
    t.pavement = Hex("#4a4d5c");
    t.kerb = Hex("#6b6f80");
    t.plaza = Hex("#35505a");
    t.plazaPattern = Hex("#ff5f6d");
    t.walls = {Hex("#39415c"), Hex("#2e3650"), Hex("#3b5a5e"), Hex("#27364d")};
    t.roofs = {Hex("#1b2033"), Hex("#3fe0c8")};
    t.windows = Hex("#7ff3ff");
    // Same red as the plaza pattern, written out twice, so a change to one has to be made in both
    // to keep them matched.
    t.doors = Hex("#ff5f6d");
    t.floorsMin = 4;
    t.floorsMax = 8;
    t.treeStyle = TreeStyle::Cone;
    t.trunk = Hex("#3a3a48");
    t.foliage = {Hex("#ff5f9e"), Hex("#3fe0c8")};
    t.foliageAccent = Hex("#ffffff");
    return t;
}

Theme Tropical() {
    Theme t;
    t.name = "Tropical";
    t.sky = Hex("#6fe3e8");
    t.ground = Hex("#5ccf8f");
    t.road = Hex("#6b6f75");
    t.roadLine = Hex("#ffffff");
    t.pavement = Hex("#f7e9b5");
    t.kerb = Hex("#e0cc8f");
    t.plaza = Hex("#ffe8c2");
    t.plazaPattern = Hex("#ff6f91");
    t.walls = {Hex("#ff8fb1"), Hex("#ffe680"), Hex("#4fd1c5"), Hex("#ffffff")};
    t.roofs = {Hex("#ef476f"), Hex("#11b28a")};
    t.windows = Hex("#1d3557");
    t.doors = Hex("#8d5524");
    t.floorsMin = 1;
    t.floorsMax = 3;
    t.treeStyle = TreeStyle::Palm;
    t.trunk = Hex("#8a7560");
    t.foliage = {Hex("#2fb36a"), Hex("#1f9a58")};
    t.foliageAccent = Hex("#7a4a1e");
    return t;
}

// Appends the scenes in the order WorldRecipes() promises. firstLevel is written by hand and rises
// by the four stages of the scene before: 1, 5, 9, 13, 17, 21, then 25 for the loop. Fields a
// recipe doesn't set keep the WorldRecipe defaults, so World1 is 120 by 120 with four streets each
// way.
std::vector<WorldRecipe> Make() {
    std::vector<WorldRecipe> all;

    WorldRecipe w1;
    w1.scene = "World1";
    w1.world = 1;
    w1.firstLevel = 1;
    w1.theme = Meadow();
    w1.seed = 11;
    // The three squares are different blocks in every recipe and must lie inside the grid: four
    // streets each way leave three blocks between them, so columns A to C and rows 1 to 3.
    w1.blueSquare = "B2";
    w1.orangeSquare = "A3";
    w1.purpleSquare = "C1";
    w1.carWash = "C3W";
    // The street between columns A and B in the row with the lowest z, so a bus facing +z looks up
    // the length of the town.
    w1.busStart = "B1W";
    // Entries fill StageRecipe in field order (stage, pools, tutorial), and leaving out the third
    // leaves it false. A stage's counts should add up to at least PassengersNeeded for its level:
    // stage 1 has 9 + 9 + 6 + 6 = 30 against 22 for level 1.
    w1.stages = {
        {1, "A1E:9 B1W:9 A2E:6 B3S:6", true},
        {2, "A1N:6 C1W:6 A2E:6 B3W:6 C2S:6 B1E:6"},
        {3, "A1E:7 B1N:7 C2W:7 A3S:7 B3N:7 C1N:7"},
        {4, "A1N:8 A2E:8 B1E:8 C2N:8 B3S:8 A3E:8"},
    };
    all.push_back(w1);

    WorldRecipe w2;
    w2.scene = "World2";
    w2.world = 2;
    w2.firstLevel = 5;
    w2.theme = Desert();
    w2.seed = 23;
    w2.sizeX = 124;
    w2.sizeZ = 116;
    w2.blueSquare = "C1";
    w2.orangeSquare = "A2";
    w2.purpleSquare = "B3";
    w2.carWash = "A1N";
    w2.busStart = "B1W";
    w2.treeSpacing = 9;
    // Stages 2 to 4 add up to 54, 60 and 72, exactly what PassengersNeeded gives for levels 6 to
    // 8, so lowering any count there leaves the stage short.
    w2.stages = {
        {1, "A1E:9 B1W:9 B1N:8 C2W:8 B2S:8 A3E:8 C3S:8"},
        {2, "A1E:9 B1N:9 C2W:9 B2E:9 A3S:9 C3W:9"},
        {3, "A1E:10 B1W:10 B2N:10 C2S:10 A3E:10 C3W:10"},
        {4, "A1E:9 B1N:9 B2W:9 C2N:9 A3S:9 B3E:9 C3S:9 C1N:9"},
    };
    all.push_back(w2);

    WorldRecipe w3;
    w3.scene = "World3";
    w3.world = 3;
    w3.firstLevel = 9;
    w3.theme = Snow();
    w3.seed = 37;
    // The fifth street adds column D, which the orange square and several pools below rely on.
    w3.roadsX = 5;
    w3.blueSquare = "B2";
    w3.orangeSquare = "D3";
    w3.purpleSquare = "A1";
    w3.carWash = "A3N";
    w3.busStart = "B1W";
    w3.treeSpacing = 6;
    w3.stages = {
        {1, "A1E:9 A2E:9 B1W:9 B3W:9 C2E:9 C3W:9 D1W:9 D2W:9 C1W:9"},
        {2, "A2E:9 B1E:9 B3E:9 C1W:9 C2W:9 C3E:9 D2W:9 D1N:9"},
        {3, "A1E:9 A3E:9 B2E:9 C1E:9 C3W:9 D2W:9 D3W:9 B1W:9"},
        {4, "A2E:10 B1W:10 B3W:10 C2E:10 D1W:10 D2W:10 C3E:8 B2N:6"},
    };
    all.push_back(w3);

    WorldRecipe w4;
    w4.scene = "World4";
    w4.world = 4;
    w4.firstLevel = 13;
    w4.theme = Autumn();
    w4.seed = 41;
    w4.sizeX = 128;
    // Adds row 4, used by the orange square, the car wash and some pools; going back to four
    // streets would leave those places without a block.
    w4.roadsZ = 5;
    w4.blueSquare = "B2";
    w4.orangeSquare = "A4";
    w4.purpleSquare = "C3";
    w4.carWash = "B4N";
    w4.busStart = "B1W";
    w4.stages = {
        {1, "A1E:9 B1W:9 A1N:9 B1N:9 C1N:9 A2N:9 B3N:9 C2N:9 A3S:9 B4S:9"},
        {2, "A1N:9 B1S:9 C1N:9 A2S:9 C2S:9 A3N:9 B3S:9 C4S:9"},
        {3, "A1S:9 B1N:9 C2N:9 A3N:9 B3N:9 C4S:9 A2N:9 B4S:9"},
        {4, "A1N:10 B1N:10 C1N:10 A2N:10 C2S:10 B3N:10 A4S:6 C4S:6"},
    };
    all.push_back(w4);

    WorldRecipe w5;
    w5.scene = "World5";
    w5.world = 5;
    w5.firstLevel = 17;
    w5.theme = Night();
    w5.seed = 53;
    w5.roadsX = 5;
    w5.roadsZ = 5;
    w5.blueSquare = "C2";
    w5.orangeSquare = "A4";
    w5.purpleSquare = "D1";
    w5.carWash = "B3E";
    w5.busStart = "B1W";
    w5.treeSpacing = 6;
    w5.stages = {
        {1, "A1E:9 B1W:9 B1N:8 B2E:8 C1W:8 C3N:8 D2W:8 D3S:8 A2N:8 B4S:8"},
        {2, "A1N:8 A2E:8 B1E:8 B4E:8 C3S:8 C4W:8 D2N:8 D3W:8 A3S:8"},
        {3, "A1E:8 A3E:8 B1N:8 B2S:8 C1N:8 C4S:8 D2W:8 D3N:8 B4W:8"},
        {4, "A2E:8 A1N:8 B2N:8 B4S:8 C1E:8 C3E:8 D2S:8 D4W:8 B1W:8"},
    };
    all.push_back(w5);

    WorldRecipe w6;
    w6.scene = "World6";
    w6.world = 6;
    w6.firstLevel = 21;
    w6.theme = Tropical();
    w6.seed = 67;
    w6.sizeX = 130;
    w6.sizeZ = 124;
    w6.blueSquare = "C2";
    w6.orangeSquare = "A1";
    w6.purpleSquare = "B3";
    w6.carWash = "A2E";
    w6.busStart = "B1W";
    w6.treeSpacing = 8;
    // A place may hold one pool only, so a stage grows by a larger count or a new place, not by
    // repeating one.
    w6.stages = {
        {1, "A1E:9 B1W:9 B1N:9 B2N:9 C1N:9 A3S:9 C3S:9 B2E:9 A2N:9"},
        {2, "A1N:9 B1E:9 C1W:9 B2S:9 C2N:9 A3E:9 B3W:9 C3S:9"},
        {3, "A1E:9 B1W:9 C2W:9 A2S:9 B3N:9 C3W:9 C1N:9 A3N:9"},
        {4, "A1N:10 B1N:10 C1N:10 B2N:10 C2S:10 A3E:10 B3S:6 C3S:6"},
    };
    all.push_back(w6);

    // World 1's town, played once the sixth world has been completed: every level is past the
    // eighth, so all three colours and the full target everywhere.
    WorldRecipe loop = w1;
    // The copy keeps w1's theme, seed, squares, car wash and bus start, and world stays 1, so
    // edits to those in w1 change this scene too.
    loop.scene = "Stage1Loop";
    loop.firstLevel = 25;
    // Replacing the whole list also drops w1's tutorial flag. Nine pools of 8 give the 72
    // passengers these levels need; w1's own stages hold only 30 to 48.
    loop.stages = {
        {1, "A1E:8 B1W:8 A2E:8 B3S:8 C2W:8 A1N:8 C1N:8 B2N:8 A3E:8"},
        {2, "A1N:8 C1W:8 A2S:8 B3W:8 C2S:8 B1E:8 A3S:8 B2E:8 C2N:8"},
        {3, "A1E:8 B1N:8 C2W:8 A3S:8 B3N:8 C1N:8 A2N:8 B2W:8 C3S:8"},
        {4, "A1N:8 A2E:8 B1E:8 C2N:8 B3S:8 A3E:8 C1W:8 B2S:8 A2N:8"},
    };
    all.push_back(loop);
    return all;
}

}  // namespace

const std::vector<WorldRecipe>& WorldRecipes() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const std::vector<WorldRecipe> all = Make();
    return all;
}

int DeliveryTarget(int level) {
    static const int table[] = {16, 32, 40, 50, 60, 70, 80};
    // The range check keeps the index inside the table: level 5 reads table[4], 60. Any other
    // level, zero and negatives included, gets 100.
    if (level >= 1 && level <= 7) return table[level - 1];
    return 100;
}

int ColoursOnLevel(int level) { return level <= 1 ? 1 : (level == 2 ? 2 : 3); }

// Three fifths of the target, rounded up by the + 4 before the integer division, plus a fixed 12.
// Level 2: (32 * 3 + 4) / 5 = 20, so 32. From level 8 on the result stays at 72.
int PassengersNeeded(int level) { return (DeliveryTarget(level) * 3 + 4) / 5 + 12; }

}  // namespace contentgen
