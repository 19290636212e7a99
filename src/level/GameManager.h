#pragma once
// The level loop of a world scene and the class-wide game state every subsystem reads and
// writes: the level start, the start tap, the delivery counter and the win, the wanted level
// shown as one to five flashing stars (the fifth loses the level), the one-time wanted
// tutorial, and the loads of the next scene.
#include <vector>

#include "platform/Component.h"

namespace bl {

class GameObject;
class TextLabel;
class Image;

class GameManager : public Component {
public:
    // ---- Class-wide game state (one copy for the program; outlives scene loads) ----
    static bool GameStarted;
    static float WantedLevel;           // never clamped; stars from 0.185, the fifth at 1.0
    static float wantedIncreaseAmount;  // what one offence adds to WantedLevel
    static bool LevelPassed;
    static bool LevelFailed;
    static bool ExplodedFail;
    static int MenWeGotSafe;            // deliveries outside rival mode
    static bool IOMode;                 // rival mode; nothing writes it
    static int TotalMenCollectedIO;     // deliveries in rival mode
    static Ref<GameObject> EmojiCop;
    static Ref<GameObject> EmojiAngry;

    // ---- Scene fields, in declaration order ----
    Ref<GameObject> BottomPanel;
    Ref<GameObject> StartGameButton;
    Ref<TextLabel> MoneyTotal;
    Ref<Image> ProgressBar;
    Ref<Image> WantedLevelBar;
    Ref<GameObject> WantedPanel;  // the star display: audio source and animator with "StarsFlash"
    Ref<TextLabel> MenToGet;
    Ref<GameObject> TutPanel;
    Ref<GameObject> WantedPanelTut;
    Ref<TextLabel> LevelNumberProg;
    Ref<GameObject> TapStartPanel;
    Ref<GameObject> TopLeftPanel;
    Ref<TextLabel> CapacityOnButton;
    float StartingPassengers = 0;  // private: the level target
    int WantedCount = 0;           // private: stars shown, 0 to 5
    int EndOnce = 0;               // private: 1 once the win is handled
    Ref<GameObject> Confetti;
    std::vector<Ref<GameObject>> MapPolice;  // switched on at stars 1, 3 and 4
    bool isTest = false;
    float Testwantedlevel = 0.8f;
    bool stop5StarPolice = false;
    float IORequiredAmount = 100;
    Ref<GameObject> TutUpgradePanel;
    Ref<GameObject> TutHand;
    Ref<GameObject> CopEmoji;
    Ref<GameObject> AngryEmoji;

    // Rival-mode target for a level number; 0 or below: none (the scene value stays).
    static float RequiredForLevel(int level);

    void OnStart() override;
    void OnFrame() override;

    // Controls of the user interface.
    void StartTheGame();
    void NextLevel();
    void RestartGame();
    void RemoveWantedTutScreen();
    void RemovePanelAndHand();

    void SetUpPrefs();
    void WantedFlash();  // at most one star per call
    Routine DelayGetStarting();
    Routine DelayLoad();

    BL_COMPONENT(GameManager)

private:
    void FlashStars(bool withSound);
    void ActivatePolice(size_t index);
};

}  // namespace bl
