/*
 * Converts text alignments to and from their scene names and exposes the label's settings as
 * fields.
 */
#include "platform/ui/TextLabel.h"

namespace bl {

namespace {
// Indexed by the TextAlignment value, so both orders must match: 5 is "right".
const char* const kAlignNames[] = {"topLeft", "top",        "topRight", "left",       "center",
                                   "right",   "bottomLeft", "bottom",   "bottomRight"};
}

const char* TextAlignmentName(TextAlignment a) { return kAlignNames[static_cast<int>(a)]; }

// Matching is exact and case-sensitive; an unknown name returns false and leaves out unchanged.
bool TextAlignmentFromName(const std::string& s, TextAlignment& out) {
    for (int i = 0; i < 9; ++i)
        if (s == kAlignNames[i]) {
            out = static_cast<TextAlignment>(i);
            return true;
        }
    return false;
}

void TextLabel::Describe(TypeBuilder<TextLabel>& t) {
    t.field("text", &TextLabel::text)
        .field("fontSize", &TextLabel::fontSize)
        .field("color", &TextLabel::color)
        .field("alignment", &TextLabel::alignment)
        .field("bold", &TextLabel::bold)
        .field("faceCamera", &TextLabel::faceCamera);
}

BL_REGISTER(TextLabel)

}  // namespace bl
