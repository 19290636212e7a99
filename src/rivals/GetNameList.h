#pragma once
// Loads the rivals' word list once per level (on the rivals' group object) for the name tags.
// The text is split at every whitespace character, keeping empty entries (two whitespace
// characters in a row give an empty name between them; a final line break gives an empty last
// entry), and each two-character backslash-n in a name becomes a space ("Big\nBus" is
// "Big Bus").
#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"

namespace bl {

class TextAsset;

class GetNameList : public Component {
public:
    std::shared_ptr<TextAsset> assetNames;  // the word list
    std::vector<std::string> wordList;      // the names, in file order

    void OnStart() override;

    // The split and the backslash-n rule on their own.
    static std::vector<std::string> SplitNames(const std::string& text);

    BL_COMPONENT(GetNameList)
};

}  // namespace bl
