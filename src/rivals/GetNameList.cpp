/*
 * Turns the text of assetNames into wordList, from which the name tags draw. SplitNames works on
 * its argument alone; OnStart stores its result, or logs an error and leaves the list empty when
 * there is no text.
 */
#include "rivals/GetNameList.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/services/TextAsset.h"

namespace bl {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

std::vector<std::string> GetNameList::SplitNames(const std::string& text) {
    std::vector<std::string> out;
    std::string cur;
    // Stores the current name even when it is empty, which is how empty entries survive. The
    // backslash rule runs after the split, so the space it puts in cannot cut a name in two.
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
    for (char c : text) {
        if (IsSpace(c)) finish();
        else cur += c;
    }
    // No whitespace follows the last name, so it is closed here.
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
