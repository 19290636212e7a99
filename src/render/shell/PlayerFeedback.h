#pragma once
// The window's reactions to play, in one place for the window to call: after every engine frame
// it reads the game's signals and starts the sounds and effects they call for; while drawing it
// puts the colour-blind shapes under the interface and the flying coins, the "+$N" counter, the
// confetti, the health bar's pulse, the way to the car wash and "POLICE LOST" over it, and a
// hit's red edges over the whole window; the scene takes a hit's shake and the shots' tracers. It follows the player's settings (music, shapes); the sound setting
// mutes the mixer as a whole.
#include "render/audio/GameSignals.h"
#include "render/audio/SoundCues.h"
#include "render/draw/HitEffects.h"
#include "render/draw/Juice.h"
#include "render/draw/ShapeAssist.h"
#include "render/draw/WashGuide.h"

namespace bl {

class AudioMixer;
class Engine;
class Font;
class SceneRenderer;
class Settings;
class UiRenderer;

class PlayerFeedback {
public:
    void applySettings(const Settings& settings, AudioMixer& mixer);
    // After an engine frame: sounds at once, coins and confetti set off and moved on.
    // The coins and confetti belong to the interface: they keep to the play area `play` (window
    // pixels) of a window of width x height pixels, where the interface is drawn.
    void afterFrame(Engine& engine, AudioMixer& mixer, int width, int height, const Rect& play);
    // Drawing, in the window's interface batch.
    // The shapes mark the world: drawn over the whole window. The coins, counter, confetti, the
    // health pulse and the way to the wash are drawn in the play area `play` of a window of
    // width x height pixels (the interface's area set to it); a hit's edges over the whole window.
    void drawUnderInterface(UiRenderer& ui, Engine& engine, int width, int height);
    void drawOverInterface(UiRenderer& ui, Engine& engine, Font& bold, int width, int height, const Rect& play);
    void drawOverWindow(UiRenderer& ui, int width, int height);
    // Before the scene is drawn: the shake and the tracers it draws with.
    void prepareScene(SceneRenderer& scene, int width, int height) const;
    // A press the window's own controls took (the settings gear and panel).
    void click(AudioMixer& mixer) { cues.play(SoundCues::Click, mixer, 0.7f); }

    GameSignals signals;
    SoundCues cues;
    Juice juice;
    ShapeAssist shapes;
    HitEffects hits;
    WashGuide wash;
    bool showShapes = false;
};

}  // namespace bl
