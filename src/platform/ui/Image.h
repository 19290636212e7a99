#pragma once
// A picture in the user interface, drawn over its object's rectangle in `color` (multiplied with
// the sprite; a plain rectangle without one). With a fill method only part of it is drawn:
//   horizontal  fillOrigin 0 fills from the left, 1 from the right
//   vertical    fillOrigin 0 fills from the bottom, 1 from the top
//   radial360   a sweep about the centre starting at fillOrigin 0 bottom, 1 right, 2 top, 3 left,
//               clockwise unless fillClockwise is off
// A point is covered when its distance along the fill (a fraction of the rectangle, or of the
// full turn) is at most fillAmount; fillAmount 0 covers nothing and 1 everything. fillAmount is
// kept in [0, 1]. Without a fill method the whole rectangle is drawn whatever fillAmount says.
// raycastTarget images take presses: they stop a press from reaching buttons beneath them.
#include <memory>
#include <string>

#include "platform/Component.h"
#include "platform/FieldCodec.h"
#include "platform/Math.h"
#include "platform/render/Sprite.h"

namespace bl {

enum class FillMethod { None, Horizontal, Vertical, Radial360 };
const char* FillMethodName(FillMethod m);
bool FillMethodFromName(const std::string& s, FillMethod& out);

template <>
struct FieldCodec<FillMethod> {
    static const char* kind() { return "fill method"; }
    static void read(FillMethod& v, const Json& j, LoadCtx&) {
        if (!j.is_string() || !FillMethodFromName(j.get<std::string>(), v))
            detail::badType("a fill method (none, horizontal, vertical, radial360)", j);
    }
    static Json write(const FillMethod& v, DumpCtx&) { return FillMethodName(v); }
    static void copy(const FillMethod& s, FillMethod& d, const Remap&) { d = s; }
};

class Image : public Component {
public:
    Color color = Color::white();
    std::shared_ptr<Sprite> sprite;
    FillMethod fillMethod = FillMethod::None;
    int fillOrigin = 0;
    float fillAmount = 1;
    bool fillClockwise = true;
    bool raycastTarget = true;

    // Sets fillAmount, kept in [0, 1] (the game writes ratios such as a health of -1.8e-7).
    void setFillAmount(float v) { fillAmount = Clamp01(v); }
    // Whether the point (u, v), as fractions of the rectangle from its bottom-left corner, is drawn.
    bool FillCovers(float u, float v) const;
    static bool FillCovers(FillMethod method, int origin, bool clockwise, float amount, float u, float v);
    // Whether a screen pixel lies on the drawn part of the image.
    bool CoversScreenPoint(float x, float y) const;

    BL_COMPONENT(Image)
};

}  // namespace bl
