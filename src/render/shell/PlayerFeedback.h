#pragma once
// The window's reactions to play, in one place for the window to call: after every engine frame
// it reads the game's signals and starts the sounds and effects they call for; while drawing it
// puts the colour-blind shapes under the interface and the flying coins, the "+$N" counter and
// the confetti over it. It follows the player's settings (music, shapes); the sound setting
// mutes the mixer as a whole.
#include "render/audio/GameSignals.h"
#include "render/audio/SoundCues.h"
#include "render/draw/Juice.h"
#include "render/draw/ShapeAssist.h"

namespace bl {

class AudioMixer;
class Engine;
class Font;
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
    // The shapes mark the world: drawn over the whole window. The coins, counter and confetti are
    // drawn in the play area (width x height being its size).
    void drawUnderInterface(UiRenderer& ui, Engine& engine, int width, int height);
    void drawOverInterface(UiRenderer& ui, Engine& engine, Font& bold, int width, int height);
    // A press the window's own controls took (the settings gear and panel).
    void click(AudioMixer& mixer) { cues.play(SoundCues::Click, mixer, 0.7f); }

    GameSignals signals;
    SoundCues cues;
    Juice juice;
    ShapeAssist shapes;
    bool showShapes = false;
};

}  // namespace bl
