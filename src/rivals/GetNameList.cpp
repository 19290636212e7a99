#include "rivals/GetNameList.h"

#include <cstdint>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/services/TextAsset.h"

namespace bl {

namespace {

// Unicode's White_Space characters: tab to carriage return, space, next line, no-break space,
// ogham space mark, the spaces from en quad to hair space, line and paragraph separators,
// narrow no-break space, medium mathematical space and ideographic space. (U+200B, the
// zero-width space, is not one of them.)
bool IsWhiteSpace(uint32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

// The length in bytes of the UTF-8 sequence at text[i] and its code point. The text is valid
// UTF-8 (the file reader replaces anything else); a stray byte is taken as one character that
// is not a space, so nothing is dropped.
size_t NextCodePoint(const std::string& text, size_t i, uint32_t* cp) {
    const auto byte = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(text[k])); };
    const uint32_t b0 = byte(i);
    size_t len = 1;
    uint32_t value = b0;
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        value = b0 & 0x07u;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        value = b0 & 0x0Fu;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        value = b0 & 0x1Fu;
    }
    if (len > 1) {
        if (i + len > text.size()) len = 1;
        for (size_t k = 1; k < len; ++k) {
            if ((byte(i + k) & 0xC0u) != 0x80u) {
                len = 1;
                break;
            }
            value = (value << 6) | (byte(i + k) & 0x3Fu);
        }
    }
    *cp = len == 1 ? b0 : value;
    return len;
}

}  // namespace

std::vector<std::string> GetNameList::SplitNames(const std::string& text) {
    std::vector<std::string> out;
    std::string cur;
    auto finish = [&] {
        std::string name;
        name.reserve(cur.size());
        for (size_t i = 0; i < cur.size(); ++i) {
            if (cur[i] == '\\' && i + 1 < cur.size() && cur[i + 1] == 'n') {
                name += ' ';
                ++i;
            } else {
                name += cur[i];
            }
        }
        out.push_back(std::move(name));
        cur.clear();
    };
    // One entry ends at every white-space character, so two in a row (a CR LF pair too) give
    // an empty entry between them.
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = 0;
        const size_t len = NextCodePoint(text, i, &cp);
        if (IsWhiteSpace(cp)) finish();
        else cur.append(text, i, len);
        i += len;
    }
    finish();
    return out;
}

void GetNameList::OnStart() {
    if (!assetNames) {
        engine().log().error("GetNameList on \"" + gameObject()->name() + "\": assetNames is not set; the name tags stay blank");
        wordList.clear();
        return;
    }
    wordList = SplitNames(assetNames->text);
}

void GetNameList::Describe(TypeBuilder<GetNameList>& t) {
    t.field("assetNames", &GetNameList::assetNames).field("wordList", &GetNameList::wordList);
}

BL_REGISTER(GetNameList)

}  // namespace bl
