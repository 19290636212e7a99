/*
 * Runs the game in a window: SDL events become engine input, the engine is stepped, and the scene,
 * interface and overlay are drawn and presented. handle() offers an event to the rumble and the
 * inspector before the game. Pointer positions are moved from window pixels into the play area
 * that updateLayout() gives the engine as its screen. While paused, frame() does nothing but
 * render() still draws. step() runs one frame with a given dt; runInteractive() loops by the
 * clock.
 */
#include "render/shell/GameWindow.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

#include "platform/Engine.h"
#include "platform/TypeInfo.h"
#include "platform/Replay.h"
#include "platform/audio/AudioSystem.h"
#include "platform/input/Joystick.h"
#include "platform/render/Camera.h"
#include "platform/services/HapticsRecorder.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UISystem.h"
#include "render/audio/AudioOutput.h"
#include "render/draw/MissionCounts.h"
#include "render/shell/StartKey.h"

namespace bl {

namespace {

using Clock = std::chrono::steady_clock;

constexpr float kJoystickRadiusPoints = 70;
constexpr float kBananaHintSeconds = 4;
constexpr const char* kBananaHint = "BANANAS COUNT FOR A MISSION";

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// Engine key names are SDL's in lower case, so SDLK_SPACE gives "space". Press and release both go
// through here and so agree on the name. The cast matters because tolower() is undefined for
// negative chars.
std::string keyName(SDL_Keycode k) {
    std::string n = SDL_GetKeyName(k);
    for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return n;
}

}  // namespace

// The mixer and the frame times are shared because systems added to the engine in open() hold them
// as well.
GameWindow::GameWindow(Engine& engine)
    : engine_(engine), mixer_(std::make_shared<AudioMixer>()), times_(std::make_shared<FrameTimes>()) {}

// The engine outlives this window, so its links back are cut first: the haptics callback holds
// `this` and would be left pointing at a dead object. The mixer is closed once the audio system
// has let go of its output.
GameWindow::~GameWindow() {
    if (auto* a = engine_.system<AudioSystem>()) a->setOutput(nullptr);
    if (auto* h = dynamic_cast<HapticsRecorder*>(&engine_.haptics())) h->output = nullptr;
    mixer_->close();
}

// The window comes first because the renderers need its GL context. Any false return leaves the
// reason in `error`, when one is given. A missing sound device is not a failure: the output is
// attached all the same.
bool GameWindow::open(const GameWindowOptions& o, std::string* error) {
    options_ = o;
    if (!window_.open(o.window, error)) return false;
    std::string err;
    if (!scene_.init(&err) || !ui_.init(&err)) {
        if (error) *error = err;
        return false;
    }
    if (!regular_.load(o.font) || !bold_.load(o.boldFont)) {
        if (error) *error = "cannot read the fonts " + o.font + " and " + o.boldFont;
        return false;
    }
    inspector_.init(window_.sdl(), window_.glContext(), window_.es());
    scene_.options.tagsOnScreen = true;  // the name tags go with the interface, sized in points

    // The services the window makes real.
    engine_.systemOrCreate<UISystem>();
    engine_.systemOrCreate<Joystick>();
    engine_.addSystem(std::make_unique<PhaseProbe>(times_, false));
    engine_.addSystem(std::make_unique<PhaseProbe>(times_, true));
    if (o.audio && !mixer_->open()) std::fprintf(stderr, "no sound device: playing without sound\n");
    engine_.systemOrCreate<AudioSystem>().setOutput(std::make_unique<AudioOutput>(mixer_));
    rumble_.start();
    // Captures `this`; the destructor clears it.
    if (auto* h = dynamic_cast<HapticsRecorder*>(&engine_.haptics())) h->output = [this](HapticStyle s) { rumble_.pulse(s); };
    settings_.load(Settings::PathBeside(engine_.prefs().path()));
    applySettings();
    const ScreenLayout l = updateLayout();
    overlay_.layout(static_cast<int>(l.play.width), static_cast<int>(l.play.height), l.point, l.minTouch);
    return true;
}

// Uses modal_ as the last updateLayout() found it, so a pointer event is placed by the same kind
// of layout that was last worked out for the engine or the screen.
ScreenLayout GameWindow::layout() const { return LayoutScreen(window_.pixelWidth(), window_.pixelHeight(), modal_); }

ScreenLayout GameWindow::updateLayout() {
    // Set before layout(), which reads it.
    modal_ = UiRenderer::ScreenFillingPartShown(engine_);
    const ScreenLayout l = layout();
    Input& in = engine_.input();
    // The engine's screen is the play area, not the whole window, so its interface and pointer
    // positions are relative to that area.
    in.screenWidth = l.play.width;
    in.screenHeight = l.play.height;
    // The stick's throw is the same share of the short side on every screen.
    if (Joystick* j = engine_.system<Joystick>()) j->radius = kJoystickRadiusPoints * l.point;
    return l;
}

void GameWindow::applySettings() {
    mixer_->setMuted(!settings_.sound);
    engine_.haptics().enabled = settings_.haptics;
    feedback_.applySettings(settings_, *mixer_);
}

// Releasing and saving happen only on the step from running to paused, so calling it again while
// paused, as focus loss followed by minimising does, repeats neither.
void GameWindow::setPaused(bool p) {
    if (p && !paused_) releaseAll();
    if (p && !paused_) engine_.SavePrefsNow();  // the player may not come back: save at once
    paused_ = p;
    feedback_.cues.setPaused(p, *mixer_);
}

// Lets go of everything held, so that no key or press lasts through a pause. With fingerDown_
// cleared, the later lift of that finger is ignored.
void GameWindow::releaseAll() {
    Input& in = engine_.input();
    // A copy, because releasing a key may change keysHeld during the loop.
    std::vector<std::string> held(in.keysHeld.begin(), in.keysHeld.end());
    for (const std::string& k : held) in.keyRelease(k);
    // A captured press never reached the engine, so there is nothing to release there.
    if (in.pointerHeld && !captured_) in.pointerRelease();
    fingerDown_ = false;
    captured_ = false;
}

// Offers the press in turn to the pause screen, the pause control, the settings overlay and last
// the game. The first taker sets captured_, which keeps the moves and the release of that press
// from the engine too.
void GameWindow::pointerDownAt(float x, float y) {
    const ScreenLayout l = layout();
    x -= l.play.x;  // the game's screen is the play area
    y -= l.play.y;
    if (paused_) {
        setPaused(false);
        captured_ = true;  // the resuming tap is not a press in the game
        return;
    }
    bool changed = false;
    // Lays the controls out afresh, so the hit areas fit the play area as it is now.
    overlay_.layout(static_cast<int>(l.play.width), static_cast<int>(l.play.height), l.point, l.minTouch);
    if (!overlay_.panelOpen && overlay_.pause.Contains(x, y)) {  // the on-screen pause control
        feedback_.click(*mixer_);
        setPaused(true);
        // Has to follow setPaused(), since releaseAll() clears captured_.
        captured_ = true;
        return;
    }
    if (overlay_.press(x, y, settings_, changed)) {
        captured_ = true;
        feedback_.click(*mixer_);
        // The request is cleared as it is read, so one press asks for one replay.
        if (std::exchange(overlay_.replayAsked, false) && onSaveReplay_) onSaveReplay_();
        if (changed) {
            applySettings();
            settings_.save();
        }
        return;
    }
    captured_ = false;
    // May move x and y to a control's centre, so it runs before the press is passed on.
    snapToControl(x, y, l);
    engine_.input().pointerPress(x, y);
    pressPending_ = true;
    moveDeferred_ = false;
}

void GameWindow::pointerMoveTo(float x, float y) {
    if (captured_) return;
    const ScreenLayout l = layout();
    x -= l.play.x;
    y -= l.play.y;
    // Without this, the first small movement would carry the pointer from the centre back to where
    // the finger is, perhaps off the control.
    if (snapped_ && snap_.Contains(x, y)) {  // a fingertip on a small control stays on it
        x = snapTo_.x;
        y = snapTo_.y;
    }
    if (pressPending_) {  // keep the press where it landed until its frame has seen it
        // Only the latest position is kept; afterEngineFrame() delivers it.
        moveDeferred_ = true;
        deferredX_ = x;
        deferredY_ = y;
        return;
    }
    engine_.input().pointerMove(x, y);
}

void GameWindow::snapToControl(float& x, float& y, const ScreenLayout& l) {
    snapped_ = false;
    const float w = l.play.width, h = l.play.height;
    engine_.input().screenWidth = w;
    engine_.input().screenHeight = h;
    // A direct hit needs no help, and leaves snapped_ false so that later moves pass unchanged.
    if (UISystem::HitTest(engine_, x, y)) return;
    // A press that reaches no control but lands within a fingertip's size of a smaller one goes
    // to that control's centre (the nearest, when several are in reach).
    float best = 0;
    for (Button* b : engine_.FindObjectsOfType<Button>()) {
        if (!b->isActiveAndEnabled() || !b->interactable) continue;
        Rect r;
        if (!UIRect::ScreenRectOf(b->gameObject(), w, h, r)) continue;
        // The reach is the control's own size, widened to minTouch where smaller, about the same
        // centre. With minTouch 44, a 20 x 60 button gets 44 x 60: a tap 15 to the side of its
        // centre misses the button (10) but is within reach (22).
        const float ew = std::max(r.width, l.minTouch), eh = std::max(r.height, l.minTouch);
        const Vec2 c = r.center();
        const Rect reach{c.x - ew * 0.5f, c.y - eh * 0.5f, ew, eh};
        if (!reach.Contains(x, y)) continue;
        // Squared distance is enough for finding the nearest.
        const float d = (c.x - x) * (c.x - x) + (c.y - y) * (c.y - y);
        // On equal distance the first one found stays.
        if (snapped_ && d >= best) continue;
        // Checked before `best` is set, so a covered button can't shut out a free one further
        // away.
        if (UISystem::HitTest(engine_, c.x, c.y) != b) continue;  // covered by something else
        snapped_ = true;
        best = d;
        snap_ = reach;
        snapTo_ = c;
    }
    if (snapped_) {
        x = snapTo_.x;
        y = snapTo_.y;
    }
}

// The release of a captured press ends here, as the engine never saw it begin.
void GameWindow::pointerUpAt() {
    if (captured_) {
        captured_ = false;
        return;
    }
    engine_.input().pointerRelease();
}

void GameWindow::handle(const SDL_Event& e) {
    rumble_.handle(e);
    // Handled ahead of the inspector, so that F1 can close it even when it is taking the keyboard.
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F1 && !e.key.repeat) {
        inspector_.visible = !inspector_.visible;
        return;
    }
    // What the inspector takes goes no further.
    if (inspector_.handle(e)) return;
    const float pw = static_cast<float>(window_.pixelWidth()), ph = static_cast<float>(window_.pixelHeight());
    switch (e.type) {
        case SDL_QUIT: quit_ = true; break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
            // Saves even when focus loss is not set to pause the game.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) engine_.SavePrefsNow();
            if (options_.pauseOnFocusLoss &&
                (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED))
                setPaused(true);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        // Going to the background pauses whatever pauseOnFocusLoss says.
        case SDL_APP_DIDENTERBACKGROUND: setPaused(true); break;
        case SDL_KEYDOWN: {
            // A held key counts as one press.
            if (e.key.repeat) break;
            SDL_Keycode k = e.key.keysym.sym;
            if (k == SDLK_ESCAPE || k == SDLK_AC_BACK) {
                setPaused(!paused_);
                break;
            }
            if (k == SDLK_F9) {
                if (onSaveReplay_) onSaveReplay_();
                break;
            }
            if (k == SDLK_F11 || (k == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT))) {
                window_.toggleFullscreen();
                break;
            }
            // The keys above work during a pause; of the rest only space does anything, and that
            // press resumes without reaching the game.
            if (paused_) {
                if (k == SDLK_SPACE) setPaused(false);
                break;
            }
            // Works the start control if there is one to tap; the key itself is still sent to the
            // engine below.
            if (k == SDLK_SPACE || k == SDLK_RETURN || k == SDLK_KP_ENTER)
                TapStartControl(engine_, static_cast<float>(window_.pixelWidth()), static_cast<float>(window_.pixelHeight()));
            engine_.input().keyPress(keyName(k));
            break;
        }
        // Passed on during a pause as well, so a key let go then is not left held.
        case SDL_KEYUP: engine_.input().keyRelease(keyName(e.key.keysym.sym)); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION: {
            if (e.type == SDL_MOUSEMOTION ? e.motion.which == SDL_TOUCH_MOUSEID : e.button.which == SDL_TOUCH_MOUSEID)
                break;  // the mouse SDL makes up from a touch: the finger events count instead
            // Only the left button acts as the pointer; motion events have no button to check.
            if (e.type != SDL_MOUSEMOTION && e.button.button != SDL_BUTTON_LEFT) break;
            float x = 0, y = 0;
            if (e.type == SDL_MOUSEMOTION) window_.toPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), x, y);
            else window_.toPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y), x, y);
            if (e.type == SDL_MOUSEBUTTONDOWN) pointerDownAt(x, y);
            else if (e.type == SDL_MOUSEBUTTONUP) pointerUpAt();
            else pointerMoveTo(x, y);
            break;
        }
        case SDL_FINGERDOWN:
            if (fingerDown_) break;  // only the first finger steers
            fingerDown_ = true;
            finger_ = e.tfinger.fingerId;
            // SDL gives finger positions as 0 to 1 from the top left. With ph = 1920, a y of 0.25
            // becomes 0.75 * 1920 = 1440 from the bottom.
            pointerDownAt(e.tfinger.x * pw, (1 - e.tfinger.y) * ph);
            break;
        case SDL_FINGERMOTION:
            if (fingerDown_ && e.tfinger.fingerId == finger_) pointerMoveTo(e.tfinger.x * pw, (1 - e.tfinger.y) * ph);
            break;
        case SDL_FINGERUP:
            // Other fingers' lifts are ignored, so they can't end the first one's press.
            if (fingerDown_ && e.tfinger.fingerId == finger_) {
                fingerDown_ = false;
                pointerUpAt();
            }
            break;
        default: break;
    }
}

bool GameWindow::pumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    return !quit_;
}

// Pairs with afterEngineFrame() around an engine step. The layout is brought up to date first, so
// that the step runs with the current screen size.
void GameWindow::beforeEngineFrame() {
    updateLayout();
    times_->begin();
    engineFrameOpen_ = true;
}

void GameWindow::afterEngineFrame() {
    // Without a matching beforeEngineFrame() there is no timing to finish, so the call does
    // nothing.
    if (!engineFrameOpen_) return;
    engineFrameOpen_ = false;
    times_->finish();
    feedback_.afterFrame(engine_, *mixer_, window_.pixelWidth(), window_.pixelHeight(), layout().play);
    watchForBanana();
    // The frame has now seen the press, so a move held back is let through for the next one. Press
    // at (100, 100) and drag to (160, 100) before a frame: that frame sees the press at 100, the
    // next one the pointer at 160.
    pressPending_ = false;
    if (moveDeferred_) {
        moveDeferred_ = false;
        engine_.input().pointerMove(deferredX_, deferredY_);
    }
}

void GameWindow::frame(float dt) {
    if (paused_) return;
    beforeEngineFrame();
    // Recording wraps the step closely: Capture() comes before the engine uses its input, and
    // AfterFrame() before afterEngineFrame() can put a deferred move into it.
    if (recorder_) recorder_->Capture(engine_, dt);
    engine_.Frame(dt);
    if (recorder_) recorder_->AfterFrame(engine_);
    afterEngineFrame();
}

// Replaces any notice still showing. The steady clock keeps the time right when the system's clock
// is changed.
void GameWindow::showNotice(const std::string& text, double seconds) {
    notice_ = text;
    noticeUntil_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Draws back to front: scene, marks on the world, name tags, game interface, overlay, pause
// screen, inspector. setArea() picks whether what follows is placed in the whole window or the
// play area, so each change of it matters to the calls after it.
void GameWindow::render() {
    Clock::time_point t0 = Clock::now();
    const int w = window_.pixelWidth(), h = window_.pixelHeight();
    const ScreenLayout l = updateLayout();
    msaa_.begin(w, h, window_.samples());  // anti-aliased when the window draws with samples
    // Framebuffer 0, the window's own, when no multisampled target could be bound, so the result
    // of begin() needs no check.
    scene_.targetFramebuffer = msaa_.framebuffer();
    feedback_.prepareScene(scene_, w, h);
    scene_.draw(engine_, w, h, images_, regular_, bold_);
    ui_.begin(w, h, images_);
    // Turned off, this leaves the scene alone in the picture; begin() and end() still run as a
    // pair.
    if (drawInterface) {
        feedback_.drawUnderInterface(ui_, engine_, w, h);  // marks on the world: the whole window
        ui_.setArea(l.play);  // the interface and the window's controls keep to the play area
        ui_.setRules(l.minTouch, l.minText, l.point);
        overlay_.layout(static_cast<int>(l.play.width), static_cast<int>(l.play.height), l.point, l.minTouch);
        // Before the canvases, so the interface covers the tags where they meet.
        drawTags(l);
        ui_.drawCanvases(engine_, regular_, bold_);
        DrawMissionCounts(ui_, engine_, bold_, l.play.width, l.play.height, l.minText);
        if (bananaHint_ > 0 && !modal_) overlay_.drawHint(ui_, bold_, kBananaHint);
        feedback_.drawOverInterface(ui_, engine_, bold_, w, h, l.play);
        ui_.setArea(l.screen);
        feedback_.drawOverWindow(ui_, w, h);  // a hit's red edges: the whole window
        ui_.setArea(l.play);
        if (const Joystick* j = engine_.system<Joystick>(); j && !paused_) overlay_.drawJoystick(ui_, *j);
        overlay_.layout(static_cast<int>(l.play.width), static_cast<int>(l.play.height), l.point, l.minTouch);
        overlay_.drawSettings(ui_, regular_, bold_, settings_);
        if (!notice_.empty() && Clock::now() < noticeUntil_) {
            // A short notice along the bottom of the play area (where a saved replay went).
            const float pw = l.play.width, px = 14 * l.point;
            // The text is 14 points high and the band 2.4 times that: at 2 pixels a point, 28 and
            // about 67 pixels.
            const Rect band{0, 0, pw, 2.4f * px};
            ui_.quad(band, UiRenderer::PlateColor());
            ui_.text(notice_, band, px, Color::white(), TextAlignment::Center, regular_, false, {UiRenderer::PlateColor()});
        }
        if (paused_) {
            ui_.setArea(l.screen);
            // The pause screen spans the whole window, so the overlay is laid out for that and
            // then put back to the play area, where its controls are placed.
            overlay_.layout(w, h, l.point, l.minTouch);
            overlay_.drawPaused(ui_, regular_, bold_);
            overlay_.layout(static_cast<int>(l.play.width), static_cast<int>(l.play.height), l.point, l.minTouch);
        }
    }
    ui_.end();
    msaa_.resolve();
    if (Camera* cam = Camera::Main(engine_)) mixer_->setListener(cam->gameObject()->position(), cam->gameObject()->right());
    // Taken before the inspector draws, so its own cost is not in the figure. The inspector draws
    // after resolve(), straight into the window's frame, and shows the present time of the frame
    // before.
    renderMs_ = msSince(t0);
    inspector_.draw(engine_, *times_, renderMs_, presentMs_, scene_.stats());
}

void GameWindow::drawTags(const ScreenLayout& l) {
    // Under the interface and clear of its parts: each canvas's top-level parts but the ones
    // that fill it (the tap-anywhere start, the hint layers), and the window's own controls.
    NameTagView v{window_.pixelWidth(), window_.pixelHeight(), l.play, l.point, {}};
    for (Canvas* c : engine_.FindObjectsOfType<Canvas>()) {
        // A canvas inside another one is skipped, as it lies within a part of the outer canvas.
        if (!c->isActiveAndEnabled() || (c->gameObject()->parent() && UIRect::CanvasOf(c->gameObject()->parent())))
            continue;
        for (auto& ch : c->gameObject()->children()) {
            Rect r;
            if (!ch->activeInHierarchy() || !UIRect::ScreenRectOf(ch.get(), l.play.width, l.play.height, r)) continue;
            // Parts covering half the play area or more are left out, or no room would remain for
            // tags. In 540 x 960 the limit is 259200: a 540 x 200 bar (108000) is avoided, a 540 x
            // 600 panel (324000) is not.
            if (r.width * r.height >= 0.5f * l.play.width * l.play.height) continue;
            // Tags are placed in window pixels, so each part is moved by the play area's corner.
            v.avoid.push_back({r.x + l.play.x, r.y + l.play.y, r.width, r.height});
        }
    }
    for (const Rect& r : {overlay_.gear, overlay_.pause}) v.avoid.push_back({r.x + l.play.x, r.y + l.play.y, r.width, r.height});
    ui_.setArea(l.screen);
    tags_ = DrawNameTags(ui_, engine_, bold_, v);
    // The canvases are drawn next and expect the play area.
    ui_.setArea(l.play);
}

// Runs after each engine frame: counts down a hint on show, then, until the hint has been given
// once, looks for a banana in view. Only position is tested, so one behind scenery counts too.
void GameWindow::watchForBanana() {
    // Unscaled time, so slowing the game does not keep the hint up longer.
    if (bananaHint_ > 0) bananaHint_ = std::max(0.0f, bananaHint_ - engine_.unscaledDeltaTime());
    if (settings_.bananaHintSeen || modal_) return;
    const Camera* cam = Camera::Main(engine_);
    const int w = window_.pixelWidth(), h = window_.pixelHeight();
    if (!cam || w <= 0 || h <= 0) return;
    // The scene is drawn over the whole window, so the aspect is the window's, not the play
    // area's.
    const Mat4 vp = SceneRenderer::ViewProjection(*cam, static_cast<float>(w) / static_cast<float>(h));
    const Rect play = layout().play;
    // The game's bananas by their type's name: the window knows no game code.
    const TypeInfo* banana = Registry::get().find("Banana");
    if (!banana) return;
    for (const Component* b : engine_.componentsOfType(*banana)) {
        if (!b || !b->isActiveAndEnabled()) continue;
        float clip[4];
        vp.project(b->gameObject()->position(), clip);
        // At or behind the camera the division below would blow up or mirror the point into view.
        if (clip[3] <= 0.01f) continue;
        // From -1..1 to pixels: 0.5 becomes 0.75 of the width, 810 of 1080.
        const float x = (clip[0] / clip[3] * 0.5f + 0.5f) * static_cast<float>(w);
        const float y = (clip[1] / clip[3] * 0.5f + 0.5f) * static_cast<float>(h);
        if (!play.Contains(x, y)) continue;
        // Saved at once, so the hint is not given again in a later run.
        settings_.bananaHintSeen = true;
        settings_.save();
        bananaHint_ = kBananaHintSeconds;
        return;
    }
}

// Timed apart from render() because the swap may wait for the display.
void GameWindow::present() {
    Clock::time_point t0 = Clock::now();
    window_.swap();
    presentMs_ = msSince(t0);
}

bool GameWindow::step(float dt) {
    if (!pumpEvents()) return false;
    frame(dt);
    render();
    present();
    return !quit_;
}

void GameWindow::runInteractive() {
    Clock::time_point last = Clock::now();
    while (pumpEvents()) {
        // A paused window is still redrawn, but at a slow pace to spare the processor.
        if (paused_) {
            render();
            present();
            // Wakes at the first event or after 50 ms. Passing null leaves the event in the queue
            // for pumpEvents().
            SDL_WaitEventTimeout(nullptr, 50);
            // Restarts the clock, so the time spent paused is not played as one long frame.
            last = Clock::now();
            continue;
        }
        Clock::time_point now = Clock::now();
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        // A stall of 2 s moves the game on by 0.1 s only, and two very close frames still count as
        // 1/240 s, so dt is never zero.
        frame(std::clamp(dt, 1.0f / 240.0f, 0.1f));
        render();
        present();
    }
}

// Belongs between render() and present(), since readPixels() wants the frame before it is swapped
// away. The rows are already top first and w * 4 bytes apart, as the PNG writer is told.
bool GameWindow::screenshot(const std::string& path, std::string* error) {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    if (!window_.readPixels(px, w, h)) {
        if (error) *error = "nothing to capture";
        return false;
    }
    if (!stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4)) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace bl
