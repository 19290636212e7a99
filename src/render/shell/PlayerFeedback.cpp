/*
 * Turns what happened in the game during a frame into sound and visual effects. afterFrame() polls
 * the signals once, hands the changes to the cues and effects and advances them; the prepare and
 * draw methods then show the state it left.
 */
#include "render/shell/PlayerFeedback.h"

#include <algorithm>

#include "platform/Engine.h"
#include "render/audio/AudioMixer.h"
#include "render/draw/SceneRenderer.h"
#include "render/draw/UiRenderer.h"
#include "render/shell/Settings.h"

namespace bl {

void PlayerFeedback::applySettings(const Settings& s, AudioMixer& mixer) {
    cues.setMusic(s.music, mixer);
    showShapes = s.shapes;
}

void PlayerFeedback::afterFrame(Engine& e, AudioMixer& mixer, int w, int h, const Rect& play) {
    const float dt = e.deltaTime();
    // The changes cover this frame, so they are polled once and shared by everything below;
    // signals.state() is read after it to match.
    const GameSignals::Changes c = signals.poll(e, dt);
    cues.update(c, signals.state(), dt, mixer);
    if (c.deliveries > 0) juice.deliveries(c.deliveries, e, w, h, play);
    if (c.won) juice.win(static_cast<int>(play.width), static_cast<int>(play.height));
    // The effects follow the frames' unscaled time: they run on through a time scale of 0, stop
    // while the window is paused, and a script's frames give the same pictures every run.
    const float udt = e.unscaledDeltaTime();
    // Runs after deliveries() so that coins set off this frame are included. A positive result
    // plays one coin sound, however large the number is.
    if (juice.update(udt) > 0) cues.play(SoundCues::Coin, mixer, 0.6f);
    if (c.hits > 0) hits.hit();
    for (const GameSignals::Shot& s : c.shots) hits.shot(s.from, s.to);
    hits.update(udt);
    const GameSignals::State& s = signals.state();
    // The way to the wash is wanted only during a running level: started, neither passed nor
    // failed, with a wanted level above zero.
    wash.update(udt, s.wanted > 0 && s.started && !s.passed && !s.failed, c.policeLost);
}

void PlayerFeedback::prepareScene(SceneRenderer& scene, int w, int h) const {
    // The shake is scaled by the window's shorter side, so it stays in proportion in portrait and
    // landscape.
    scene.viewOffset = hits.shake(static_cast<float>(std::min(w, h)));
    scene.tracers.clear();
    // The list is rebuilt for each drawing. The last value fades with age: 1 for a new shot, 0.5
    // at half of kTracer, 0 at its end.
    for (const HitEffects::Tracer& t : hits.tracers()) scene.tracers.push_back({t.from, t.to, 1 - t.age / HitEffects::kTracer});
}

void PlayerFeedback::drawUnderInterface(UiRenderer& ui, Engine& e, int w, int h) {
    if (showShapes) shapes.draw(ui, e, w, h);
}

void PlayerFeedback::drawOverInterface(UiRenderer& ui, Engine& e, Font& bold, int w, int h, const Rect& play) {
    const int pw = static_cast<int>(play.width), ph = static_cast<int>(play.height);
    // Drawn before the modal check, so these effects still show while a panel is open, unlike the
    // health pulse and the wash guide.
    juice.draw(ui, e, bold, pw, ph);
    if (ui.modalOpen()) return;  // a panel is up: nothing of the play over it
    const GameSignals::State& s = signals.state();
    Rect bar;
    if (s.hasHealth && !s.failed && HitEffects::HealthBarRect(e, pw, ph, bar)) hits.drawHealthPulse(ui, bar, s.health);
    wash.draw(ui, e, bold, w, h, play);
}

void PlayerFeedback::drawOverWindow(UiRenderer& ui, int w, int h) { hits.drawFlash(ui, w, h); }

}  // namespace bl
