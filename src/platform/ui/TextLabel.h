#pragma once
// A text label. Under a canvas it is screen-space text laid out in its object's rectangle; on an
// object outside any canvas it is world-space text drawn at the object (a floating name tag),
// fontSize / 100 world units tall, facing along the object's forward (or, with faceCamera, turned
// to face the camera, keeping the object's scale: a floating name tag).
#include <string>

#include "platform/Component.h"
#include "platform/FieldCodec.h"
#include "platform/Math.h"

namespace bl {

enum class TextAlignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
const char* TextAlignmentName(TextAlignment a);
bool TextAlignmentFromName(const std::string& s, TextAlignment& out);

template <>
struct FieldCodec<TextAlignment> {
    static const char* kind() { return "alignment"; }
    static void read(TextAlignment& v, const Json& j, LoadCtx&) {
        if (!j.is_string() || !TextAlignmentFromName(j.get<std::string>(), v))
            detail::badType("an alignment (topLeft, top, topRight, left, center, right, bottomLeft, bottom, bottomRight)", j);
    }
    static Json write(const TextAlignment& v, DumpCtx&) { return TextAlignmentName(v); }
    static void copy(const TextAlignment& s, TextAlignment& d, const Remap&) { d = s; }
};

class TextLabel : public Component {
public:
    std::string text;
    int fontSize = 36;
    Color color = Color::black();
    TextAlignment alignment = TextAlignment::Center;
    bool bold = false;
    bool faceCamera = false;  // world-space text only

    BL_COMPONENT(TextLabel)
};

}  // namespace bl
