#pragma once
// The player's bus paint: the car wash repaints the body with the next paint in turn and shakes
// off the police (wanted level and police counters back to 0, every chaser and officer removed);
// a wrecked bus gets the wreck material once.
#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"

namespace bl {

class GameObject;
class Material;

class ColorChange : public Component {
public:
    Ref<GameObject> Bus;                             // the body whose mesh renderer is painted
    std::vector<std::shared_ptr<Material>> MatCols;  // the paints, in turn; 0 is the body's own
    int CurrentColor = 0;                            // private: the paint applied last
    std::shared_ptr<Material> ExplodedMat;           // the wreck material
    int EndExplodeOnce = 0;                          // private: 1 once the wreck paint is on

    void OnFrame() override;

    void SwitchColors();
    // Destroys every active object tagged WithTagOf.
    void DestroyObjects(const std::string& WithTagOf);

    BL_COMPONENT(ColorChange)

private:
    void Paint(const std::shared_ptr<Material>& m);
    bool loggedEmptyPaints_ = false;  // the empty-paints fault is logged once a level
};

}  // namespace bl
