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

WindowOverlay::WindowOverlay()
    : circle_(shape("circle", 256, 256)), ring_(shape("ring", 256, 256)) {}

WindowOverlay::~WindowOverlay() = default;

void WindowOverlay::layout(int w, int h, float minTouch) {
    width_ = w;
    height_ = h;
    unit_ = std::max(0.25f, std::min(static_cast<float>(w) / 540.0f, static_cast<float>(h) / 960.0f));
    // Touch targets keep a fingertip's size however small the area: the gear and the rows.
    const float touch = std::max(minTouch, 0.0f);
    const float s = std::max(44 * unit_, touch), m = 10 * unit_;
    gear = {static_cast<float>(w) - s, static_cast<float>(h) - s, s, s};  // the area's corner
    // Wide enough for the longest label ("Colour-blind shapes") on one line beside its pill.
    const float pw = std::max(340 * unit_, 4 * touch), rh = std::max(46 * unit_, touch);
    const float rows = replayOffered ? 5.0f : 4.0f;
    panel = {static_cast<float>(w) - m - pw, gear.y - m - rh * rows - (rows + 1) * m, pw, rh * rows + (rows + 1) * m};
    // From the top: sound, music, haptics, shapes, then "Save replay" where replays are saved.
    replayRow = replayOffered ? Rect{panel.x + m, panel.y + m, pw - 2 * m, rh} : Rect{panel.x + m, panel.y, pw - 2 * m, 0};
    shapesRow = {panel.x + m, replayRow.yMax() + m, pw - 2 * m, rh};
    hapticsRow = {panel.x + m, shapesRow.yMax() + m, pw - 2 * m, rh};
    musicRow = {panel.x + m, hapticsRow.yMax() + m, pw - 2 * m, rh};
    soundRow = {panel.x + m, musicRow.yMax() + m, pw - 2 * m, rh};
}

bool WindowOverlay::press(float x, float y, Settings& st, bool& changed) {
    changed = false;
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

void WindowOverlay::drawJoystick(UiRenderer& ui, const Joystick& stick) const {
    if (!stick.active()) return;
    float r = stick.radius > 0 ? stick.radius : 1;
    Vec2 o = stick.origin(), k = stick.knob();
    ui.quad({o.x - r, o.y - r, 2 * r, 2 * r}, Color{0, 0, 0, 0.16f}, ui.texture(circle_.get()));
    ui.quad({o.x - r, o.y - r, 2 * r, 2 * r}, Color{1, 1, 1, 0.6f}, ui.texture(ring_.get()));
    float kr = r * 0.42f;
    ui.quad({k.x - kr, k.y - kr, 2 * kr, 2 * kr}, Color{1, 1, 1, 0.8f}, ui.texture(circle_.get()));
}

void WindowOverlay::drawSettings(UiRenderer& ui, Font& font, Font& bold, const Settings& st) const {
    ui.quad(gear, Color{0, 0, 0, 0.35f}, ui.texture(circle_.get()));
    ui.text("\u2699", gear, gear.height * 0.62f, Color{1, 1, 1, 0.95f}, TextAlignment::Center, font, false);
    if (!panelOpen) return;
    ui.rounded(panel, Color{0.08f, 0.1f, 0.14f, 0.88f}, 12 * unit_);
    auto row = [&](const Rect& r, const char* label, bool on) {
        Rect text{r.x + 8 * unit_, r.y, r.width - 90 * unit_, r.height};  // up to the pill
        ui.text(label, text, 22 * unit_, Color::white(), TextAlignment::Left, font, false);
        Rect pill{r.xMax() - 74 * unit_, r.y + 7 * unit_, 70 * unit_, r.height - 14 * unit_};
        ui.rounded(pill, on ? Color{0.2f, 0.75f, 0.35f, 1} : Color{0.45f, 0.45f, 0.5f, 1}, pill.height * 0.5f);
        ui.text(on ? "ON" : "OFF", pill, 18 * unit_, Color::white(), TextAlignment::Center, bold, false);
    };
    row(soundRow, "Sound", st.sound);
    row(hapticsRow, "Haptics", st.haptics);
    row(musicRow, "Music", st.music);
    row(shapesRow, "Colour-blind shapes", st.shapes);
    if (replayOffered)
        ui.text("Save replay", {replayRow.x + 8 * unit_, replayRow.y, replayRow.width, replayRow.height}, 22 * unit_, Color::white(),
                TextAlignment::Left, font, false);
}

void WindowOverlay::drawPaused(UiRenderer& ui, Font& font, Font& bold) const {
    const float w = static_cast<float>(width_), h = static_cast<float>(height_);
    ui.quad({0, 0, w, h}, Color{0, 0, 0, 0.55f});
    ui.text("Paused", {0, h * 0.5f, w, 90 * unit_}, 64 * unit_, Color::white(), TextAlignment::Center, bold, false);
    ui.text("Tap or press Esc to resume", {0, h * 0.5f - 60 * unit_, w, 50 * unit_}, 26 * unit_,
            Color{1, 1, 1, 0.85f}, TextAlignment::Center, font, false);
}

}  // namespace bl
