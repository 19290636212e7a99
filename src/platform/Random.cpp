#include "platform/Random.h"

#include <chrono>
#include <cmath>
#include <utility>

namespace bl {

namespace {

// PCG32 (XSH RR variant): a 64-bit linear congruential state with a permuted 32-bit output.
constexpr uint64_t kMultiplier = 6364136223846793005ULL;
// The stream selector; every generator of the game uses the same stream, only the seed varies.
constexpr uint64_t kStream = 54;

// 24 random bits give every float step of [0, 1] with both ends reachable.
constexpr uint32_t kUnitSteps = (1u << 24) - 1;

}  // namespace

void Random::setSeed(uint64_t seed) {
    state_ = 0;
    inc_ = (kStream << 1) | 1u;
    next();
    state_ += seed;
    next();
}

uint32_t Random::next() {
    uint64_t old = state_;
    state_ = old * kMultiplier + inc_;
    uint32_t xorshifted = static_cast<uint32_t>(((old >> 18) ^ old) >> 27);
    uint32_t rot = static_cast<uint32_t>(old >> 59);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // Span of up to 2^32 - 1; draws below the threshold are rejected so that every value
    // of the span is equally likely.
    uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(max) - static_cast<int64_t>(min));
    uint32_t threshold = (0u - span) % span;  // 2^32 mod span
    for (;;) {
        uint32_t r = next();
        if (r >= threshold) return static_cast<int>(static_cast<int64_t>(min) + r % span);
    }
}

float Random::Range(float min, float max) {
    uint32_t k = next() >> 8;
    double t = static_cast<double>(k) / kUnitSteps;
    double v = static_cast<double>(min) + (static_cast<double>(max) - static_cast<double>(min)) * t;
    float f = static_cast<float>(v);
    // Rounding must not step outside the bounds, whichever order they come in.
    float lo = min < max ? min : max;
    float hi = min < max ? max : min;
    if (f < lo) f = lo;
    if (f > hi) f = hi;
    return f;
}

float Random::value() { return Range(0.0f, 1.0f); }

Vec3 Random::onUnitSphere() {
    // Marsaglia's method: a uniform point of the unit disc maps onto a uniform point of the
    // sphere. Only arithmetic and a square root, so the result is the same everywhere.
    for (;;) {
        double u = Range(-1.0f, 1.0f);
        double v = Range(-1.0f, 1.0f);
        double s = u * u + v * v;
        if (s >= 1.0) continue;
        double h = 2.0 * std::sqrt(1.0 - s);
        return {static_cast<float>(u * h), static_cast<float>(v * h), static_cast<float>(1.0 - 2.0 * s)};
    }
}

Vec3 Random::insideUnitSphere() {
    // Rejection from the enclosing cube keeps the distribution uniform in the ball.
    for (;;) {
        float x = Range(-1.0f, 1.0f);
        float y = Range(-1.0f, 1.0f);
        float z = Range(-1.0f, 1.0f);
        double s = static_cast<double>(x) * x + static_cast<double>(y) * y + static_cast<double>(z) * z;
        if (s <= 1.0) return {x, y, z};
    }
}

namespace {

std::function<uint64_t()>& Clock() {
    static std::function<uint64_t()> clock;
    return clock;
}

}  // namespace

uint64_t ClockSeed::now() {
    if (Clock()) return Clock()();
    auto wall = std::chrono::system_clock::now().time_since_epoch();
    auto mono = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(wall).count()) ^
           (static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(mono).count()) << 1);
}

void ClockSeed::setClock(std::function<uint64_t()> clock) { Clock() = std::move(clock); }

ClockSeedPin::ClockSeedPin(uint64_t seed, bool on) : ticks_(seed), on_(on) {
    if (on_) ClockSeed::setClock([this] { return ticks_ = ticks_ * 6364136223846793005ull + 1442695040888963407ull; });
}

ClockSeedPin::~ClockSeedPin() {
    if (on_) ClockSeed::setClock({});
}

}  // namespace bl
