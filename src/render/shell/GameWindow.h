#pragma once
// The game in a window: feeds SDL's mouse, touch and keyboard events to the engine's input,
// runs the engine's frames, draws the scene, the user interface and the window's own overlays,
// plays the sound, pulses a controller's rumble, keeps the player's settings, pauses, and shows
// the inspector on F1.
//
// Input: the left mouse button and the first finger on the screen are the primary pointer (a
// touch's emulated mouse events are ignored, so a tap counts once); keys go in by their
// lower-case names ("space", "left", "a"); space and Enter also tap the level's start control
// (render/StartKey.h). A press that lands on the settings control stays
// with the window; everything else reaches the game, whose interface takes presses on its
// buttons before the joystick sees them. The on-screen pause control, Escape, losing the focus
// or being minimised pauses: no engine frame runs until the player taps, clicks, presses space
// or Escape again.
#include <SDL.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "render/audio/AudioMixer.h"
#include "render/draw/Font.h"
#include "render/draw/NameTags.h"
#include "render/draw/SceneRenderer.h"
#include "render/draw/SpriteImages.h"
#include "render/draw/UiRenderer.h"
#include "render/gl/Layout.h"
#include "render/gl/Multisample.h"
#include "render/gl/Window.h"
#include "render/shell/ControllerRumble.h"
#include "render/shell/Inspector.h"
#include "render/shell/PhaseProbe.h"
#include "render/shell/PlayerFeedback.h"
#include "render/shell/Settings.h"
#include "render/shell/WindowOverlay.h"

namespace bl {

class Engine;
class ReplayRecorder;

struct GameWindowOptions {
    WindowConfig window;
    bool audio = true;             // open an audio device (silent when none opens)
    bool pauseOnFocusLoss = true;  // off for screenshots and tests
    std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string boldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
};

class GameWindow {
public:
    explicit GameWindow(Engine& engine);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    bool open(const GameWindowOptions& options, std::string* error);

    // Handles every waiting event; false once the window was closed.
    bool pumpEvents();
    // Keeps what each frame is given in `recorder` (none: not recorded).
    void setRecorder(ReplayRecorder* recorder) { recorder_ = recorder; }
    // F9 and the gear panel's "Save replay" row (shown from now on) call `save`.
    void offerReplays(std::function<void()> save) {
        onSaveReplay_ = std::move(save);
        overlay_.replayOffered = static_cast<bool>(onSaveReplay_);
    }
    // A line shown at the bottom of the window for `seconds` (the path a replay was saved to).
    void showNotice(const std::string& text, double seconds = 4);
    // Runs one engine frame of dt seconds (not while paused).
    void frame(float dt);
    // For hosts that run the engine's frames themselves (the scenario steps): call around each
    // engine frame.
    void beforeEngineFrame();
    void afterEngineFrame();
    // Draws everything into the back buffer; present() shows it.
    void render();
    void present();
    // Events, a frame unless paused, drawing and presenting; false once the window was closed.
    bool step(float dt);
    // Runs in real time until the window is closed.
    void runInteractive();
    // Writes the back buffer (after render(), before present()) as a PNG.
    bool screenshot(const std::string& path, std::string* error);

    bool paused() const { return paused_; }
    void setPaused(bool p);
    bool closed() const { return quit_; }
    // Off: render() draws the world alone (the interface, the window's controls and overlays left
    // out), to compare a frame with the same frame without them.
    bool drawInterface = true;

    Engine& engine() { return engine_; }
    Window& window() { return window_; }
    Settings& settings() { return settings_; }
    void applySettings();
    AudioMixer& mixer() { return *mixer_; }
    Inspector& inspector() { return inspector_; }
    SceneRenderer& scene() { return scene_; }
    UiRenderer& ui() { return ui_; }
    WindowOverlay& overlay() { return overlay_; }
    PlayerFeedback& feedback() { return feedback_; }
    const FrameTimes& frameTimes() const { return *times_; }
    // Where the world, the safe area and the interface's play area are on the window now (for
    // whether the game showed a screen-filling part, a modal panel or the tap to start, when it
    // was last drawn or stepped). The game's screen (the
    // input's screen size and pointer) is the play area.
    ScreenLayout layout() const;
    // The anti-aliasing samples the last frame was drawn with (0: none).
    int antiAliasSamples() const { return msaa_.samples(); }
    double renderMs() const { return renderMs_; }
    // Seconds the first banana's hint still shows (0: not showing).
    float bananaHint() const { return bananaHint_; }
    // Where the last frame drew the name tags (window pixels).
    const std::vector<PlacedTag>& nameTags() const { return tags_; }
    double presentMs() const { return presentMs_; }

private:
    void handle(const SDL_Event& e);
    void pointerDownAt(float x, float y);
    void pointerMoveTo(float x, float y);
    void pointerUpAt();
    void snapToControl(float& x, float& y, const ScreenLayout& l);
    void releaseAll();
    void drawTags(const ScreenLayout& l);
    // The first banana seen on the screen (in play, no panel over it) starts its hint, once.
    void watchForBanana();
    // Chooses the layout for what the game shows now and gives the game its screen.
    ScreenLayout updateLayout();

    Engine& engine_;
    GameWindowOptions options_;
    Window window_;
    MultisampleTarget msaa_;
    SceneRenderer scene_;
    UiRenderer ui_;
    SpriteImages images_;
    Font regular_, bold_;
    Inspector inspector_;
    WindowOverlay overlay_;
    Settings settings_;
    std::shared_ptr<AudioMixer> mixer_;
    PlayerFeedback feedback_;
    ControllerRumble rumble_;
    std::shared_ptr<FrameTimes> times_;
    double renderMs_ = 0, presentMs_ = 0;
    ReplayRecorder* recorder_ = nullptr;
    std::function<void()> onSaveReplay_;
    std::string notice_;
    std::chrono::steady_clock::time_point noticeUntil_{};
    bool paused_ = false, quit_ = false;
    bool captured_ = false;       // the current press belongs to the window (settings, resume)
    bool pressPending_ = false;   // a press went in since the last frame
    bool moveDeferred_ = false;   // a move that follows it waits for that frame
    float deferredX_ = 0, deferredY_ = 0;
    SDL_FingerID finger_ = 0;
    bool fingerDown_ = false;
    bool engineFrameOpen_ = false;
    bool modal_ = false;  // the game showed a screen-filling part when the layout was last chosen
    bool snapped_ = false;  // the current press was moved onto a small control
    Rect snap_;             // that control's reach (play-area pixels)
    std::vector<PlacedTag> tags_;
    float bananaHint_ = 0;
    Vec2 snapTo_;
};

}  // namespace bl
