#pragma once
// The three passenger colours, shared by the figures' materials, the rings and the ring arrows.
//
// Chosen from the pictures as the window draws them (tests/render/draw/passenger_colours_test.cpp):
// told apart from each other, from the street walkers' clothes and from every world's road,
// sidewalk and grass, in sun and in shade, with normal vision and the three full colour-vision
// deficiencies. The blue is light and the purple deep, so the two differ in lightness where a
// red-green deficiency takes their hue difference away. Each material also glows with a part of
// its own colour: a figure in a building's shadow keeps its colour (an orange one no longer
// turns brown) instead of falling to the ambient light alone.
#include "common/JsonValues.h"

namespace contentgen {

struct PassengerColour {
    const char* material;
    const char* ring;  // template and object name of the ring of this colour
    const char* hex;   // the material's colour
    float glow;        // its emission, as a part of that colour
};

inline const PassengerColour kPassengerColours[3] = {
    {"PassengerBlue", "DropCircleBlue", "#5f7eff", 0.47f},
    {"PassengerOrange", "DropCircleOrange", "#ff8900", 0.37f},
    {"PassengerPurple", "DropCirclePurple", "#9100ff", 0.12f},
};

inline bl::Color PassengerColourOf(int i) { return Hex(kPassengerColours[i].hex); }
inline bl::Color PassengerGlowOf(int i) {
    const bl::Color c = PassengerColourOf(i);
    const float k = kPassengerColours[i].glow;
    return {c.r * k, c.g * k, c.b * k, 1};
}

}  // namespace contentgen
