#pragma once
// How long a level has gone without progress, in game time: progress is any change of a count
// that grows as the level advances (pick-ups plus deliveries), and time while `paused` (the level
// not yet started, won or lost, as the caller decides) never counts as time without it.
namespace bl {

class ProgressClock {
public:
    void Observe(double now, int progress, bool paused) {
        if (progress != last_ || paused) {
            last_ = progress;
            at_ = now;
        }
    }
    // Game time since the last progress (or pause).
    double StillFor(double now) const { return now - at_; }

private:
    int last_ = -1;
    double at_ = 0;
};

}  // namespace bl
