#pragma once
// The look of one world: ground, street, building and tree palettes and the sky colour.
#include <string>
#include <vector>

#include "platform/Math.h"

namespace contentgen {

enum class TreeStyle { Round, Pine, Palm, Cactus, Cone };

struct Theme {
    std::string name;
    bl::Color sky;
    bl::Color ground;       // open ground around and between the streets
    bl::Color road;
    bl::Color roadLine;     // lane dashes and crossing stripes
    bl::Color pavement;
    bl::Color kerb;
    bl::Color plaza;        // the open squares of the rings
    bl::Color plazaPattern;
    std::vector<bl::Color> walls;
    std::vector<bl::Color> roofs;
    bl::Color windows;
    bl::Color doors;
    int floorsMin = 2, floorsMax = 4;
    TreeStyle treeStyle = TreeStyle::Round;
    bl::Color trunk;
    std::vector<bl::Color> foliage;
    bl::Color foliageAccent;  // snow caps, blossoms, fruit
};

}  // namespace contentgen
