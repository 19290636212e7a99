#include "render/gl/Layout.h"

#include <algorithm>
#include <cmath>

#include "platform/Math.h"
#include "render/gl/SafeArea.h"

namespace bl {

namespace {
constexpr float kTallBelow = 0.97f;  // screens narrower than this share of 9:16 are tall phones
}  // namespace

ScreenLayout LayoutScreen(int width, int height, bool modal) {
    ScreenLayout l;
    const float w = static_cast<float>(std::max(width, 0)), h = static_cast<float>(std::max(height, 0));
    l.screen = {0, 0, w, h};
    l.margin = std::floor(kSafeMargin * std::min(w, h) + 0.5f);
    // The system's own edges (a notch, a home indicator) push the safe area in further.
    const SafeAreaInsets in = CurrentSafeAreaInsets();
    const auto edge = [&](float inset) { return std::max(l.margin, std::ceil(inset)); };
    const float left = edge(in.left), right = edge(in.right), bottom = edge(in.bottom), top = edge(in.top);
    l.safe = {left, bottom, std::max(w - left - right, 0.0f), std::max(h - bottom - top, 0.0f)};
    l.play = l.safe;
    if (w > h) {
        // Landscape: the whole safe area, or the centred square for a modal panel.
        if (modal && l.safe.width > l.safe.height) {
            l.play.x = l.safe.x + std::floor((l.safe.width - l.safe.height) * 0.5f);
            l.play.width = l.safe.height;
        }
    } else if (l.safe.height > 0 && l.safe.width > l.safe.height * kPlayAspect) {
        const float pw = std::floor(l.safe.height * kPlayAspect + 0.5f);
        l.play.x = l.safe.x + std::floor((l.safe.width - pw) * 0.5f);
        l.play.width = pw;
    } else if (l.safe.width > 0 && l.safe.height > l.safe.width / kPlayAspect) {
        // Taller than 9:16 (a 9:16 window's safe area is a little): 9:16, centred, or under the
        // top edge on a tall phone.
        const float ph = std::floor(l.safe.width / kPlayAspect + 0.5f);
        l.play.y = w < h * kPlayAspect * kTallBelow ? l.safe.yMax() - ph : l.safe.y + std::floor((l.safe.height - ph) * 0.5f);
        l.play.height = ph;
    }
    l.point = std::max(std::min(w, h) / kPointsOnShortSide, 0.25f);
    l.minTouch = kMinTouchPoints * l.point;
    l.minText = kMinTextPoints * l.point;
    return l;
}

void FitWindow(int& width, int& height, int usableWidth, int usableHeight, int frameWidth, int frameHeight) {
    const int roomW = usableWidth - frameWidth, roomH = usableHeight - frameHeight;
    if (usableWidth <= 0 || usableHeight <= 0 || roomW <= 0 || roomH <= 0 || width <= 0 || height <= 0) return;
    if (width <= roomW && height <= roomH) return;
    const double s = std::min(static_cast<double>(roomW) / width, static_cast<double>(roomH) / height);
    width = std::max(1, static_cast<int>(std::floor(width * s + 1e-6)));
    height = std::max(1, static_cast<int>(std::floor(height * s + 1e-6)));
}

float VerticalFieldOfView(float fieldOfView, float aspect) {
    const float fov = Clamp(fieldOfView, 1.0f, 179.0f);
    if (aspect <= 0 || aspect >= kPlayAspect) return fov;
    const float t = std::tan(fov * 0.5f * kDeg2Rad) * (kPlayAspect / aspect);
    return Clamp(2.0f * std::atan(t) / kDeg2Rad, 1.0f, 179.0f);
}

}  // namespace bl
