/*
 * Lays out, handles and draws the window's own controls over the game: the settings gear with its
 * panel, the pause control, the joystick, a hint line and the paused screen. layout() computes the
 * rectangles that both press() and the drawing use, so it must run first and again whenever the
 * size or replayOffered changes. Coordinates have y growing upwards, so the top of the screen is
 * at the height.
 */
#include "render/shell/WindowOverlay.h"

#include <algorithm>
#include <utility>

#include "platform/input/Joystick.h"
#include "platform/render/Sprite.h"
#include "render/draw/Font.h"
#include "render/draw/SpriteImages.h"
#include "render/draw/UiRenderer.h"
#include "render/shell/Settings.h"

namespace bl {

namespace {
std::unique_ptr<Sprite> shape(const char* s, int w, int h) {
    auto sp = std::make_unique<Sprite>();
    sp->shape = s;
    sp->width = w;
    sp->height = h;
    return sp;
}
}  // namespace

// The two sprites are made once and reused for all discs and rings; the drawing methods tint and
// scale them.
WindowOverlay::WindowOverlay()
    : circle_(shape("circle", 256, 256)), ring_(shape("ring", 256, 256)) {}

// Defined here, where Sprite is a complete type, as deleting the held sprites requires.
WindowOverlay::~WindowOverlay() = default;

void WindowOverlay::layout(int w, int h, float point, float minTouch) {
    width_ = w;
    height_ = h;
    // The floor keeps controls and text from shrinking to nothing when the point size is tiny or
    // zero.
    unit_ = std::max(0.25f, point);
    // Touch targets keep a fingertip's size: the gear, the pause control and the rows.
    const float touch = std::max(minTouch, 0.0f);
    const float s = std::max(44 * unit_, touch), m = 8 * unit_;
    gear = {static_cast<float>(w) - s, static_cast<float>(h) - s, s, s};  // the area's corner
    pause = {gear.x, gear.y - 6 * unit_ - s, s, s};                        // right under it
    const float pw = std::max(230 * unit_, 4 * touch), rh = std::max(44 * unit_, touch);
    const float rows = replayOffered ? 5.0f : 4.0f;
    // Height is the rows plus a margin above, below and between them. With unit 1, no touch
    // minimum, a 540 x 960 area and four rows: 4 * 44 + 5 * 8 = 216, so the panel starts at y 692
    // and ends at 908, 8 below the gear.
    panel = {static_cast<float>(w) - pw, gear.y - m - rh * rows - (rows + 1) * m, pw, rh * rows + (rows + 1) * m};
    // From the top: sound, music, haptics, shapes, then "Save replay" where replays are saved.
    replayRow = replayOffered ? Rect{panel.x + m, panel.y + m, pw - 2 * m, rh} : Rect{panel.x + m, panel.y, pw - 2 * m, 0};
    shapesRow = {panel.x + m, replayRow.yMax() + m, pw - 2 * m, rh};
    hapticsRow = {panel.x + m, shapesRow.yMax() + m, pw - 2 * m, rh};
    musicRow = {panel.x + m, hapticsRow.yMax() + m, pw - 2 * m, rh};
    soundRow = {panel.x + m, musicRow.yMax() + m, pw - 2 * m, rh};
}

// Returns true when the press was used up here and must not reach the game; changed is true only
// when a setting was flipped, which tells the caller there is something to apply or save. The
// pause rectangle is not tested here.
bool WindowOverlay::press(float x, float y, Settings& st, bool& changed) {
    changed = false;
    // Tested before the panel, so the gear both opens and closes it.
    if (gear.Contains(x, y)) {
        panelOpen = !panelOpen;
        return true;
    }
    if (!panelOpen) return false;
    if (replayOffered && replayRow.Contains(x, y)) {  // saved by the window before the next frame
        replayAsked = true;
        panelOpen = false;
        return true;
    }
    // Each row switches its setting.
    const std::pair<const Rect*, bool*> rows[] = {
        {&soundRow, &st.sound}, {&hapticsRow, &st.haptics}, {&musicRow, &st.music}, {&shapesRow, &st.shapes}};
    // The pointers lead into the caller's Settings, so the flip takes effect there directly. The
    // panel stays open for further switches.
    for (const auto& [row, on] : rows)
        if (row->Contains(x, y)) {
            *on = !*on;
            changed = true;
            return true;
        }
    // A press anywhere else closes the panel and is not passed on.
    panelOpen = false;
    return true;
}

// Draws a faint disc, its ring and the knob, each as a square around its centre, hence the corner
// at centre minus radius. A radius of zero or less is drawn as 1.
void WindowOverlay::drawJoystick(UiRenderer& ui, const Joystick& stick) const {
    if (!stick.active()) return;
    float r = stick.radius > 0 ? stick.radius : 1;
    Vec2 o = stick.origin(), k = stick.knob();
    ui.quad({o.x - r, o.y - r, 2 * r, 2 * r}, Color{0, 0, 0, 0.16f}, ui.texture(circle_.get()));
    ui.quad({o.x - r, o.y - r, 2 * r, 2 * r}, Color{1, 1, 1, 0.6f}, ui.texture(ring_.get()));
    // The knob is 0.42 of the stick's radius: 42 for a radius of 100, so a square 84 wide.
    float kr = r * 0.42f;
    ui.quad({k.x - kr, k.y - kr, 2 * kr, 2 * kr}, Color{1, 1, 1, 0.8f}, ui.texture(circle_.get()));
}

void WindowOverlay::drawSettings(UiRenderer& ui, Font& font, Font& bold, const Settings& st) const {
    const Color disc{0, 0, 0, 0.45f};
    ui.quad(gear, disc, ui.texture(circle_.get()));
    ui.text("\u2699", gear, gear.height * 0.62f, Color{1, 1, 1, 0.95f}, TextAlignment::Center, font, false, {disc});
    // The pause control: two bars on the same dark disc.
    ui.quad(pause, disc, ui.texture(circle_.get()));
    const float bw = pause.width * 0.12f, bh = pause.height * 0.38f, c = pause.center().x;
    const float by = pause.center().y - bh * 0.5f;
    // The bars run from 1.6 to 0.6 bar widths left of the centre and from 0.6 to 1.6 right of it,
    // which leaves an even gap of 1.2 widths.
    ui.rounded({c - bw * 1.6f, by, bw, bh}, Color{1, 1, 1, 0.95f}, bw * 0.3f);
    ui.rounded({c + bw * 0.6f, by, bw, bh}, Color{1, 1, 1, 0.95f}, bw * 0.3f);
    if (!panelOpen) return;
    const Color back{0.08f, 0.1f, 0.14f, 0.94f};
    ui.rounded(panel, back, 8 * unit_);
    auto row = [&](const Rect& r, const char* label, bool on) {
        // The label gives up 64 units on the right and starts 6 in, so it ends 6 units short of
        // the pill, which begins 52 from the row's right edge.
        Rect text{r.x + 6 * unit_, r.y, r.width - 64 * unit_, r.height};
        ui.text(label, text, 14 * unit_, Color::white(), TextAlignment::Left, font, false, {back});
        // Pills dark enough for white text (4.5:1 and more).
        Rect pill{r.xMax() - 52 * unit_, r.y + (r.height - 28 * unit_) * 0.5f, 50 * unit_, 28 * unit_};
        const Color fill = on ? Color{0.09f, 0.45f, 0.2f, 1} : Color{0.33f, 0.34f, 0.38f, 1};
        ui.rounded(pill, fill, pill.height * 0.5f);
        ui.text(on ? "ON" : "OFF", pill, 13 * unit_, Color::white(), TextAlignment::Center, bold, false, {fill});
    };
    row(soundRow, "Sound", st.sound);
    row(hapticsRow, "Haptics", st.haptics);
    row(musicRow, "Music", st.music);
    row(shapesRow, "Colour-blind shapes", st.shapes);
    if (replayOffered)
        ui.text("Save replay", {replayRow.x + 6 * unit_, replayRow.y, replayRow.width, replayRow.height}, 14 * unit_, Color::white(),
                TextAlignment::Left, font, false, {back});
}

void WindowOverlay::drawHint(UiRenderer& ui, Font& bold, const char* text) const {
    const float w = static_cast<float>(width_), h = static_cast<float>(height_);
    // Low on the screen, under the band the car wash's badge keeps to and clear of the counters.
    const Rect at{0, h * 0.04f, w, 30 * unit_};
    const float px = 15 * unit_, pad = 5 * unit_;
    // Measured with the same text, area, size and font as the drawing below, so that the plate
    // fits the words. It is then widened by one pad on each side and half a pad above and below.
    const Rect box = UiRenderer::TextBox(text, at, px, TextAlignment::Center, bold, false);
    const Color plate = UiRenderer::PlateColor();
    ui.rounded({box.x - pad, box.y - pad * 0.5f, box.width + 2 * pad, box.height + pad}, plate, pad * 1.5f);
    ui.text(text, at, px, Color{1, 0.85f, 0.2f, 1}, TextAlignment::Center, bold, false, {plate});
}

void WindowOverlay::drawPaused(UiRenderer& ui, Font& font, Font& bold) const {
    const float w = static_cast<float>(width_), h = static_cast<float>(height_);
    const Color dim{0, 0, 0, 0.6f};
    // Comes first so that it darkens the game but not the words drawn after it.
    ui.quad({0, 0, w, h}, dim);
    ui.text("Paused", {0, h * 0.5f, w, 56 * unit_}, 40 * unit_, Color::white(), TextAlignment::Center, bold, false, {dim});
    // This band starts 36 units below the middle and is 30 high, so it ends 6 units under the
    // title's band.
    ui.text(resumeHint(), {0, h * 0.5f - 36 * unit_, w, 30 * unit_}, 16 * unit_, Color::white(),
            TextAlignment::Center, font, false, {dim});
}

}  // namespace bl
