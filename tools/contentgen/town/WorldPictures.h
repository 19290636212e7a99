#pragma once
// The seven world pictures of the progress strip (sprites "WorldPicture0".."WorldPicture6",
// entry 0 unused): each world's sky, ground, street, buildings and tree in its own palette,
// with its number on a badge.
#include <string>

#include "AssetWriter.h"
#include "town/Theme.h"

namespace contentgen {

class WorldPictures {
public:
    static constexpr int kSize = 256;
    static void Write(AssetWriter& w);
    // PNG bytes of one world's picture (0: the unused entry, a plain grey card).
    static std::string Draw(int world, const Theme* theme);
};

}  // namespace contentgen
