/*
 * Turns the changes polled after a frame into sound cues and effects; the effects advance only
 * when drawn, not in afterFrame.
 */
#include "render/PlayerFeedback.h"

#include <algorithm>

#include "platform/Engine.h"
#include "render/AudioMixer.h"
#include "render/Settings.h"

namespace bl {

void PlayerFeedback::applySettings(const Settings& s, AudioMixer& mixer) {
    cues.setMusic(s.music, mixer);
    showShapes = s.shapes;
}

void PlayerFeedback::afterFrame(Engine& e, AudioMixer& mixer, int w, int h) {
    const float dt = e.deltaTime();
    // Polled before the cues update, so the state they get is read after this poll.
    const GameSignals::Changes c = signals.poll(e, dt);
    cues.update(c, signals.state(), dt, mixer);
    if (c.deliveries > 0) juice.deliveries(c.deliveries, e, w, h);
    if (c.won) juice.win(w, h);
}

void PlayerFeedback::drawUnderInterface(UiRenderer& ui, Engine& e, int w, int h) {
    if (showShapes) shapes.draw(ui, e, w, h);
}

void PlayerFeedback::drawOverInterface(UiRenderer& ui, Engine& e, AudioMixer& mixer, Font& bold, int w, int h) {
    // The effects run in real time, whatever the game's frame time or time scale.
    const auto now = std::chrono::steady_clock::now();
    // The first draw has no earlier time, so it advances by 0; later gaps are capped, so a 2 s
    // stall counts as 0.1 s.
    const float dt = timed_ ? std::clamp(std::chrono::duration<float>(now - last_).count(), 0.0f, 0.1f) : 0.0f;
    last_ = now;
    timed_ = true;
    // One coin cue at most per draw, however large the count returned.
    if (juice.update(dt) > 0) cues.play(SoundCues::Coin, mixer, 0.6f);
    juice.draw(ui, e, bold, w, h);
}

}  // namespace bl
