#pragma once
// The result and upgrade panels of a world scene. When a level ends, the win or lose panel opens
// after a delay: the reward text, the publisher SDK's level-completed or level-failed notice, the
// advance of the saved progress after a win, and after a loss the forfeit of the level's earnings
// with a consolation of 100. The operations are class-wide and act on the current scene's panels.
#include <string>

#include "platform/Component.h"

namespace bl {

class GameObject;
class TextLabel;

class E3Panels : public Component {
public:
    int HowManyWorlds = 6;  // private: after the last world the game loops to world 1
    Ref<GameObject> WinPanel;
    Ref<GameObject> LosePanel;
    Ref<GameObject> WinPanelBottom;
    Ref<GameObject> LosePanelBottom;
    Ref<GameObject> UpgradesPanel;  // carries the animator that the closing step enables
    static Ref<E3Panels> instance;  // the current scene's panels, set by the creation hook
    Ref<TextLabel> CurrentHave;          // the cash as it stood before this level's deliveries
    Ref<TextLabel> AmountToGetTextWin;
    Ref<TextLabel> AmountToGetTextLose;

    void OnCreate() override;

    // Class-wide operations: each starts a routine by name on `instance` (nothing when there is
    // none). Every call starts a new routine.
    static void ShowWinPanel(float delayTime);
    static void ShowLosePanel(float delayTime);
    static void ShowUpgradePanel();
    static void CloseUpgradePanel();

    Routine DisplayWinPanel(float delayAmount);
    Routine DisplayLosePanel(float delayAmount);
    Routine UpgradesShow();
    Routine UpgradesHide();

    BL_COMPONENT(E3Panels)

private:
    // What controls and scripts call by name; they forward to the class-wide operations.
    void ShowWinPanelOp(float delayTime) { ShowWinPanel(delayTime); }
    void ShowLosePanelOp(float delayTime) { ShowLosePanel(delayTime); }
    void ShowUpgradePanelOp() { ShowUpgradePanel(); }
    void CloseUpgradePanelOp() { CloseUpgradePanel(); }
    // The level's earnings: "Cash" minus the whole number shown by CurrentHave, in single
    // precision. A label that does not hold a whole number is logged once and counts as no
    // earnings, so nothing is forfeited.
    float LevelEarnings(const char* routine);
};

}  // namespace bl
