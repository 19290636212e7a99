#pragma once
// Effects the window draws over the game, reacting to what GameSignals reports: on each delivery
// a coin flies from the bus to a small "+$N" counter beside the cash label, and a win throws
// confetti over the screen. The counter shows N = the stored "Cash" minus the value the cash
// label ("MoneyTotal") shows, which is what a loss would take back; the label itself keeps what
// the game writes in it. Animations advance by the time they are given (the window gives the
// frames' unscaled time), use their own random numbers and never touch the game.
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/ui/Rect.h"

namespace bl {

class Engine;
class Font;
class Sprite;
class UiRenderer;

class Juice {
public:
    static constexpr float kCoinFlight = 0.55f;  // seconds from the bus to the counter
    static constexpr float kConfettiTime = 3.5f;
    static constexpr int kConfettiPieces = 140;

    Juice();
    ~Juice();

    // N for the counter: false when there is no cash label or it shows no number.
    static bool CounterValue(Engine& engine, float& n);
    // The counter's place: a small line just under the cash box, from its left edge. False
    // without the label.
    static bool CounterRect(Engine& engine, int width, int height, Rect& out);
    // Where the last draw() put the counter with its plate (area pixels; empty when not shown).
    Rect counterDrawn;

    // A coin per delivery, starting over the bus as the main camera sees it (staggered a little
    // when several arrive in one frame).
    // `play`: where the interface is drawn in the window of width x height pixels; the coins
    // start where the bus shows in the window and fly in the play area's own coordinates.
    void deliveries(int count, Engine& engine, int width, int height, const Rect& play);
    void win(int width, int height);
    // Advances the animations; returns the coins that reached the counter.
    int update(float dt);
    void draw(UiRenderer& ui, Engine& engine, Font& bold, int width, int height);

    size_t coinsInFlight() const { return coins_.size(); }
    size_t confettiPieces() const { return confetti_.size(); }

private:
    struct Coin {
        Vec2 from;
        float t;  // seconds since it set off (negative: not yet)
    };
    struct Piece {
        Vec2 at, velocity;
        float spin, phase, size, life;
        Color color;
    };
    std::vector<Coin> coins_;
    std::vector<Piece> confetti_;
    float pulse_ = 0;  // the counter swells a moment when a coin lands
    std::minstd_rand rng_{20261224};
    std::unique_ptr<Sprite> circle_;
};

}  // namespace bl
