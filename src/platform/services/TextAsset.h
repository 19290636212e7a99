#pragma once
// A plain-text resource shipped with the game (the rival-name word list): the file's text,
// line breaks included; bytes that are not UTF-8 are replaced by U+FFFD and logged once. Named by file name under assets/text/ ("names" finds
// assets/text/names or assets/text/names.txt) or by a path relative to the assets folder.
#include <memory>
#include <string>

#include "platform/Resource.h"

namespace bl {

class TextAsset : public Resource {
public:
    static constexpr const char* kKind = "text";

    std::string text;

    static std::shared_ptr<Resource> Load(const std::string& name, Resources& all);
};

}  // namespace bl
