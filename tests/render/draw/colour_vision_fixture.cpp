/*
 * Works out how different two sRGB colours look to someone with a given colour vision. Each colour
 * goes through Simulate, which mixes its channels in linear RGB and encodes them again, then
 * through ToLab, and Ciede2000 compares the two results. Both conversions decode channels with the
 * same curve. No state is kept between calls, and alpha plays no part in the difference.
 */
#include "render/draw/colour_vision_fixture.h"

#include <algorithm>
#include <cmath>

namespace bl::test {
namespace {

constexpr double kPi = 3.14159265358979323846;
double Rad(double deg) { return deg * kPi / 180; }
double Deg(double rad) { return rad * 180 / kPi; }

// The sRGB curve: a straight line near black and a power above it, so an encoded 0.5 is about
// 0.214 in linear light.
double ToLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double ToEncoded(double c) {
    // The matrices can leave the range: pure green under the first one gives red 1.052583 and blue
    // -0.048116, which become 1 and 0.
    c = std::clamp(c, 0.0, 1.0);
    return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

// Severity 1.0 rows of the published table, for linear RGB.
constexpr double kMatrices[3][3][3] = {
    {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}},
    {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}},
    {{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}},
};

}  // namespace

const char* VisionName(Vision v) {
    switch (v) {
        case Vision::Normal: return "normal";
        case Vision::Protanopia: return "protanopia";
        case Vision::Deuteranopia: return "deuteranopia";
        case Vision::Tritanopia: return "tritanopia";
    }
    return "?";
}

Color Simulate(Color c, Vision v) {
    if (v == Vision::Normal) return c;
    // Normal has no matrix and has returned by now, so Protanopia, 1 in the enumeration, takes
    // index 0. The enumeration and the table must keep the same order.
    const auto& m = kMatrices[static_cast<int>(v) - 1];
    const double lin[3] = {ToLinear(c.r), ToLinear(c.g), ToLinear(c.b)};
    double out[3];
    for (int i = 0; i < 3; ++i) out[i] = ToEncoded(m[i][0] * lin[0] + m[i][1] * lin[1] + m[i][2] * lin[2]);
    return {static_cast<float>(out[0]), static_cast<float>(out[1]), static_cast<float>(out[2]), c.a};
}

Lab ToLab(Color c) {
    const double r = ToLinear(c.r), g = ToLinear(c.g), b = ToLinear(c.b);
    // Dividing by the white point makes white 1 on each axis, which gives L 100 and a and b of 0.
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    // The line replaces the cube root near black and meets it at 216/24389, where both give
    // 24/116.
    auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    const double fx = f(x), fy = f(y), fz = f(z);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

double Ciede2000(Lab p, Lab q) {
    const double c1 = std::hypot(p.a, p.b), c2 = std::hypot(q.a, q.b), cMean = (c1 + c2) / 2;
    // Stretches a for colours near grey, by up to half when both chromas are 0, and hardly at all
    // for strong ones.
    const double c7 = std::pow(cMean, 7), g = 0.5 * (1 - std::sqrt(c7 / (c7 + std::pow(25.0, 7))));
    const double a1 = (1 + g) * p.a, a2 = (1 + g) * q.a;
    const double c1p = std::hypot(a1, p.b), c2p = std::hypot(a2, q.b);
    auto hue = [](double b, double a) {
        if (a == 0 && b == 0) return 0.0;
        double h = Deg(std::atan2(b, a));
        return h < 0 ? h + 360 : h;
    };
    const double h1 = hue(p.b, a1), h2 = hue(q.b, a2);
    const double dL = q.L - p.L, dC = c2p - c1p;
    double dh = 0;
    if (c1p * c2p != 0) {
        // Takes the short way round the circle: from 350 to 10 degrees is -340, which becomes 20.
        // A grey has no hue, so dh stays 0 for it.
        dh = h2 - h1;
        if (dh > 180) dh -= 360;
        else if (dh < -180) dh += 360;
    }
    const double dH = 2 * std::sqrt(c1p * c2p) * std::sin(Rad(dh / 2));
    const double lMean = (p.L + q.L) / 2, cpMean = (c1p + c2p) / 2;
    // With a grey, whose hue is set to 0, the sum is simply the other colour's hue. Otherwise the
    // mean lies on the shorter arc: 340 and 10 give 355, not 175.
    double hMean = h1 + h2;
    if (c1p * c2p != 0) {
        if (std::fabs(h1 - h2) <= 180) hMean = (h1 + h2) / 2;
        else hMean = h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
    }
    const double t = 1 - 0.17 * std::cos(Rad(hMean - 30)) + 0.24 * std::cos(Rad(2 * hMean)) +
                     0.32 * std::cos(Rad(3 * hMean + 6)) - 0.20 * std::cos(Rad(4 * hMean - 63));
    const double dTheta = 30 * std::exp(-std::pow((hMean - 275) / 25, 2));
    const double cp7 = std::pow(cpMean, 7), rc = 2 * std::sqrt(cp7 / (cp7 + std::pow(25.0, 7)));
    const double l50 = (lMean - 50) * (lMean - 50);
    const double sl = 1 + 0.015 * l50 / std::sqrt(20 + l50), sc = 1 + 0.045 * cpMean, sh = 1 + 0.015 * cpMean * t;
    // Ties the chroma and hue differences together, mainly for mean hues around 275 degrees;
    // elsewhere dTheta fades to almost nothing.
    const double rt = -std::sin(Rad(2 * dTheta)) * rc;
    const double x = dL / sl, y = dC / sc, z = dH / sh;
    return std::sqrt(x * x + y * y + z * z + rt * y * z);
}

double SeenDifference(Color x, Color y, Vision v) { return Ciede2000(ToLab(Simulate(x, v)), ToLab(Simulate(y, v))); }

}  // namespace bl::test
