#include "render/shell/PlayerFeedback.h"

#include "platform/Engine.h"
#include "render/audio/AudioMixer.h"
#include "render/shell/Settings.h"

namespace bl {

void PlayerFeedback::applySettings(const Settings& s, AudioMixer& mixer) {
    cues.setMusic(s.music, mixer);
    showShapes = s.shapes;
}

void PlayerFeedback::afterFrame(Engine& e, AudioMixer& mixer, int w, int h, const Rect& play) {
    const float dt = e.deltaTime();
    const GameSignals::Changes c = signals.poll(e, dt);
    cues.update(c, signals.state(), dt, mixer);
    if (c.deliveries > 0) juice.deliveries(c.deliveries, e, w, h, play);
    if (c.won) juice.win(static_cast<int>(play.width), static_cast<int>(play.height));
    // The effects follow the frames' unscaled time: they run on through a time scale of 0, stop
    // while the window is paused, and a script's frames give the same pictures every run.
    if (juice.update(e.unscaledDeltaTime()) > 0) cues.play(SoundCues::Coin, mixer, 0.6f);
}

void PlayerFeedback::drawUnderInterface(UiRenderer& ui, Engine& e, int w, int h) {
    if (showShapes) shapes.draw(ui, e, w, h);
}

void PlayerFeedback::drawOverInterface(UiRenderer& ui, Engine& e, Font& bold, int w, int h) {
    juice.draw(ui, e, bold, w, h);
}

}  // namespace bl
