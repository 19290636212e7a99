#pragma once
// Switches on the saved stage of a world scene and fills the world-progress strip of the
// pre-start screen (this world's picture, the next world's, four stage dots, the new-world
// message on the last stage). Its developer switches force the level number, the stage or extra
// cash at every scene start while they are set.
#include <memory>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace bl {

class GameObject;
class Image;
class Sprite;

class LevelsManager : public Component {
public:
    bool CheatLevelLoad = false;
    int StartOnWhichLevel = 1;
    bool AddCheatCoins = false;
    float CheatCoinsAmount = 0;
    bool AdjustLevelNumber = false;
    int AdjustedLevelNumber = 1;
    std::vector<Ref<GameObject>> ThisWorldLevels;  // by stage number; entry 0 only by an override of 0
    Ref<Image> StartWorldImage;
    Ref<Image> EndWorldImage;
    std::vector<std::shared_ptr<Sprite>> WorldImages;  // by world number
    Ref<Image> SubStageDot1;
    Ref<Image> SubStageDot2;
    Ref<Image> SubStageDot3;
    Ref<Image> SubStageDot4;
    Color PassedSubColor = Color::white();
    Ref<GameObject> NewWorldMessage;

    void OnStart() override;
    void SortWInProgUI();

    static constexpr int kStages = 4;  // stages per world

    BL_COMPONENT(LevelsManager)
};

}  // namespace bl
