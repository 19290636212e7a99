#pragma once
#include <string>
// The four standing missions (trees, police cars, car washes, bananas) and the mission panel.
// Each mission counts events, has a requirement, and once the count reaches it offers a cash
// reward (a fixed amount per required event) that the player collects on the panel; collecting
// resets the count, drops any surplus and raises the requirement. A completed mission is
// announced once by the slide-in message; the access button pulses with its alert icon while
// any reward waits, and the panel opens by itself at the start of a scene while one waits.
// Counts, requirements and the announced-flags persist in the preference store.
//
// The counting behaviours report their events through CountTree / CountCopCar / CountWash /
// CountBanana, which add one to the class-wide counter and write the stored count plus one back
// to the mission's count key; they never touch requirements or flags.
#include "platform/Component.h"

namespace bl {

class Engine;
class GameObject;
class Image;
class TextLabel;

class MissionsManager : public Component {
public:
    // ---- Class-wide mission state (one copy for the program; outlives scene loads) ----
    static int TreesMissionCount;
    static int TreesRequired;
    static bool MissionPopUpShow1;
    static int CopsMissionCount;
    static int CopsRequired;
    static bool MissionPopUpShow2;
    static int WashMissionCount;
    static int WashRequired;
    static bool MissionPopUpShow3;
    static int BananaMissionCount;
    static int BananaRequired;
    static bool MissionPopUpShow4;

    // One counted event of a mission.
    static void CountTree(Engine& e);
    static void CountCopCar(Engine& e);
    static void CountWash(Engine& e);
    static void CountBanana(Engine& e);

    // ---- Scene fields, in declaration order ----
    Ref<GameObject> ShowMissionSlideIn;  // animates in when activated
    Ref<TextLabel> SlideInMessage;
    Ref<GameObject> MissionCollectBUtton1;
    Ref<TextLabel> RewardTextMission1;   // "REWARD" or "COLLECT"
    Ref<TextLabel> MissionTextMission1;
    Ref<TextLabel> CashTextMission1;     // "$400"
    Ref<GameObject> MissionCollectBUtton2;
    Ref<TextLabel> RewardTextMission2;
    Ref<TextLabel> MissionTextMission2;
    Ref<TextLabel> CashTextMission2;
    Ref<GameObject> MissionCollectBUtton3;
    Ref<TextLabel> RewardTextMission3;
    Ref<TextLabel> MissionTextMission3;
    Ref<TextLabel> CashTextMission3;
    Ref<GameObject> MissionCollectBUtton4;
    Ref<TextLabel> RewardTextMission4;
    Ref<TextLabel> MissionTextMission4;
    Ref<TextLabel> CashTextMission4;
    int CalWin = 0;   // private: current rewards, recomputed every frame
    int CalWin2 = 0;
    int CalWin3 = 0;
    int CalWin4 = 0;
    Ref<GameObject> MissionAccessButton;  // its animator pulses its scale while a reward waits
    Ref<GameObject> MissionAlertIcon;
    Ref<GameObject> MissionPanel;
    Ref<GameObject> MissionAccessButtonInGame;  // shown only while a level is played
    Ref<Image> ProgBar1;
    Ref<Image> ProgBar2;
    Ref<Image> ProgBar3;
    Ref<Image> ProgBar4;
    Ref<TextLabel> MoneyTotal;

    void OnCreate() override { StartSetUp(); }
    void OnStart() override;
    void OnFrame() override;

    void StartSetUp();
    void AlwaysUpdateTexts();
    void AlertCheck();
    void ProgbarUpdates();
    // Bound to the four collect buttons.
    void CollectMission1();
    void CollectMission2();
    void CollectMission3();
    void CollectMission4();
    void UpdateCashDisplay();

    // Whether any mission's reward waits (an announced-flag is set).
    static bool AnyRewardWaiting();

    BL_COMPONENT(MissionsManager)

private:
    struct Mission;
    Mission mission(int which);
    void Collect(int which);
    std::string textBuffer_;  // where the frame's texts are composed
};

}  // namespace bl
