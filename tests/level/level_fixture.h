#pragma once
// A throwaway assets folder for the level-flow tests: the generated level-flow and boot
// templates with their pictures, a build list of a boot scene, six small worlds and
// "Stage1Loop", each world holding the level-flow template, three map police objects and four
// stages, wired the way the world scenes wire them. World pictures the town content has not
// drawn yet are stood in for by plain shapes.
#include <map>
#include <string>

#include "level/E3Panels.h"
#include "level/GameManager.h"
#include "level/LevelsManager.h"
#include "platform/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"

namespace bl::test {

// The folder, built once per test program. Also points the user data directory (analytics log)
// into a temporary folder.
const std::string& LevelAssetsDir();

// An engine on the test assets, with a world scene loaded (creation hooks run, start hooks not
// yet: fields may still be changed before the first frame).
class World {
public:
    explicit World(const std::string& scene = "World1", const std::map<std::string, int>& ints = {},
                   const std::map<std::string, float>& floats = {});

    Engine eng;
    GameManager& gm();
    E3Panels& panels();
    LevelsManager& levels();
    GameObject* obj(const std::string& name);  // by name, inactive ones too; fails the test if missing
    TextLabel& label(const std::string& name);
    Image& image(const std::string& name);
    bool active(const std::string& name) { return obj(name)->activeInHierarchy(); }
    void frames(int n, float dt = 1.0f / 60.0f);
    // SDK notices recorded so far, as "level_started:3".
    std::vector<std::string> sdkNotices();
    // Makes the SDK ready and sets Boot.CanLoadNow, as the boot scene does.
    void sdkReady();
};

}  // namespace bl::test
