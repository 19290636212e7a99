#pragma once
// Colour difference as a person sees it: CIEDE2000 between two sRGB colours, and the
// colour-vision deficiencies simulated at full severity (the published 3 x 3 matrices of
// Machado, Oliveira and Fernandes, 2009, applied in linear RGB).
#include "platform/Math.h"

namespace bl::test {

enum class Vision { Normal, Protanopia, Deuteranopia, Tritanopia };
inline constexpr Vision kVisions[] = {Vision::Normal, Vision::Protanopia, Vision::Deuteranopia, Vision::Tritanopia};
const char* VisionName(Vision v);

struct Lab {
    double L, a, b;
};
// An sRGB colour (D65 white) in CIE L*a*b*.
Lab ToLab(Color srgb);
// The CIEDE2000 difference (kL = kC = kH = 1).
double Ciede2000(Lab x, Lab y);
// An sRGB colour as someone with that vision sees it, again in sRGB (clamped to the gamut).
Color Simulate(Color srgb, Vision v);
// Both colours seen with that vision, then compared.
double SeenDifference(Color x, Color y, Vision v);

}  // namespace bl::test
