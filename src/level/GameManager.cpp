/*
 * Runs one level of a world scene from its start to the load of the next. OnStart resets the
 * class-wide state and fills in saved defaults, and a short routine then settles the target. From
 * there OnFrame polls the counters and the wanted level, which are public class-wide values, and
 * turns them into the progress bar, the win and the stars. The win is handed to E3Panels, which
 * advances the saved progress that RestartGame later uses to pick the scene.
 */
#include "level/GameManager.h"

#include "level/Boot.h"
#include "level/E3Panels.h"
#include "level/SavedValues.h"
#include "platform/Engine.h"
#include "platform/Format.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"

namespace bl {

// These outlive scene loads, so OnStart has to reset the ones that belong to a single level. The
// 0.02 below holds only until the first OnStart, which sets 0.04.
bool GameManager::GameStarted = false;
float GameManager::WantedLevel = 0;
float GameManager::wantedIncreaseAmount = 0.02f;
bool GameManager::LevelPassed = false;
bool GameManager::LevelFailed = false;
bool GameManager::ExplodedFail = false;
int GameManager::MenWeGotSafe = 0;
bool GameManager::IOMode = true;
int GameManager::TotalMenCollectedIO = 0;
Ref<GameObject> GameManager::EmojiCop;
Ref<GameObject> GameManager::EmojiAngry;

void GameManager::Describe(TypeBuilder<GameManager>& t) {
    t.classField("GameStarted", &GameManager::GameStarted)
        .classField("WantedLevel", &GameManager::WantedLevel)
        .classField("wantedIncreaseAmount", &GameManager::wantedIncreaseAmount)
        .classField("LevelPassed", &GameManager::LevelPassed)
        .classField("LevelFailed", &GameManager::LevelFailed)
        .classField("ExplodedFail", &GameManager::ExplodedFail)
        .classField("MenWeGotSafe", &GameManager::MenWeGotSafe)
        .classField("IOMode", &GameManager::IOMode)
        .classField("TotalMenCollectedIO", &GameManager::TotalMenCollectedIO)
        .classField("EmojiCop", &GameManager::EmojiCop)
        .classField("EmojiAngry", &GameManager::EmojiAngry);
    t.field("BottomPanel", &GameManager::BottomPanel)
        .field("StartGameButton", &GameManager::StartGameButton)
        .field("MoneyTotal", &GameManager::MoneyTotal)
        .field("ProgressBar", &GameManager::ProgressBar)
        .field("WantedLevelBar", &GameManager::WantedLevelBar)
        .field("WantedPanel", &GameManager::WantedPanel)
        .field("MenToGet", &GameManager::MenToGet)
        .field("TutPanel", &GameManager::TutPanel)
        .field("WantedPanelTut", &GameManager::WantedPanelTut)
        .field("LevelNumberProg", &GameManager::LevelNumberProg)
        .field("TapStartPanel", &GameManager::TapStartPanel)
        .field("TopLeftPanel", &GameManager::TopLeftPanel)
        .field("CapacityOnButton", &GameManager::CapacityOnButton)
        .hidden("StartingPassengers", &GameManager::StartingPassengers)
        .hidden("WantedCount", &GameManager::WantedCount)
        .hidden("EndOnce", &GameManager::EndOnce)
        .field("Confetti", &GameManager::Confetti)
        .field("MapPolice", &GameManager::MapPolice)
        .field("isTest", &GameManager::isTest)
        .field("Testwantedlevel", &GameManager::Testwantedlevel)
        .field("stop5StarPolice", &GameManager::stop5StarPolice)
        .field("IORequiredAmount", &GameManager::IORequiredAmount)
        .field("TutUpgradePanel", &GameManager::TutUpgradePanel)
        .field("TutHand", &GameManager::TutHand)
        .field("CopEmoji", &GameManager::CopEmoji)
        .field("AngryEmoji", &GameManager::AngryEmoji);
    t.op("StartTheGame", &GameManager::StartTheGame)
        .op("NextLevel", &GameManager::NextLevel)
        .op("RestartGame", &GameManager::RestartGame)
        .op("RemoveWantedTutScreen", &GameManager::RemoveWantedTutScreen)
        .op("RemovePanelAndHand", &GameManager::RemovePanelAndHand);
    // StartRoutine is given these same strings in OnStart and NextLevel.
    t.routine("DelayGetStarting", &GameManager::DelayGetStarting).routine("DelayLoad", &GameManager::DelayLoad);
}
BL_REGISTER(GameManager)

namespace {

// Scene references are the content's responsibility; a missing one is skipped.
void SetActive(const Ref<GameObject>& o, bool on) {
    if (o) o->SetActive(on);
}
void SetText(const Ref<TextLabel>& label, const std::string& s) {
    if (label) label->text = s;
}
void SetFill(const Ref<Image>& image, float fill) {
    if (image) image->setFillAmount(fill);
}

}  // namespace

float GameManager::RequiredForLevel(int level) {
    // Level 1 needs 16, level 3 needs 40, level 7 needs 80, and from level 8 on the target is 100.
    if (level <= 0) return 0;
    static const float kTable[] = {16, 32, 40, 50, 60, 70, 80};
    return level <= 7 ? kTable[level - 1] : 100;
}

void GameManager::OnStart() {
    Engine& e = engine();
    PrefsStore& prefs = e.prefs();
    // The wanted tutorial sets the time scale to 0, so a scene left while frozen would otherwise
    // hand the freeze to the next one.
    e.setTimeScale(1);
    e.setAudioVolume(0.7f);

    GameStarted = LevelPassed = LevelFailed = ExplodedFail = false;
    WantedLevel = 0;
    wantedIncreaseAmount = 0.04f;
    MenWeGotSafe = 0;
    TotalMenCollectedIO = 0;

    // A provisional target from the scene value; it is set again below once the level number is
    // known.
    if (IOMode) StartingPassengers = IORequiredAmount;
    SetUpPrefs();
    // The routine begins with its wait, so it reads IORequiredAmount after the lines below have
    // set it for this level.
    StartRoutine("DelayGetStarting");

    if (prefs.GetInt("Progress") == 0) prefs.SetInt("Progress", 1);
    // The upgrade hint belongs to level 2 alone and goes away through RemovePanelAndHand.
    if (prefs.GetInt("Progress") == 2) {
        SetActive(TutUpgradePanel, true);
        SetActive(TutHand, true);
    }
    if (prefs.GetInt("SubProgress") == 0) prefs.SetInt("SubProgress", 1);
    if (prefs.GetInt("WorldProgress") == 0) prefs.SetInt("WorldProgress", 1);

    int level = prefs.GetInt("Progress");
    SetText(LevelNumberProg, "LEVEL " + FormatInt(level));

    if (IOMode) {
        // A saved level below 1 has no table entry, so the scene's own amount stays in force.
        if (level > 0) IORequiredAmount = RequiredForLevel(level);
        StartingPassengers = IORequiredAmount;
    }
    // A test run starts with a wanted level already in place: at 0.8 the first four stars appear
    // over four frames. Outside a test the scene's stop5StarPolice is dropped, so the fifth star
    // fails the level.
    if (isTest) WantedLevel = Testwantedlevel;
    else stop5StarPolice = false;

    SetText(MoneyTotal, FormatWhole(prefs.GetFloat("Cash")));
    if (level == 1) SetActive(BottomPanel, false);

    // The class-wide references must be renewed in each scene, as the previous ones point at the
    // old scene's objects.
    EmojiCop = CopEmoji;
    EmojiAngry = AngryEmoji;
}

void GameManager::SetUpPrefs() {
    // The check comes first and repairs values that cannot be played, such as a capacity of -3. It
    // lets 0 pass, which the lines below take as never set and replace with the default.
    SavedValues::Check(engine());
    PrefsStore& prefs = engine().prefs();
    if (prefs.GetInt("Progress") == 0) prefs.SetInt("Progress", 1);
    if (prefs.GetFloat("Capacity") == 0) prefs.SetFloat("Capacity", 16);
    if (prefs.GetFloat("BusSpeed") == 0) prefs.SetFloat("BusSpeed", 10);
    if (prefs.GetFloat("Earnings") == 0) prefs.SetFloat("Earnings", 1);
}

Routine GameManager::DelayGetStarting() {
    co_await WaitSeconds{0.1f};
    // Outside rival mode the target is the number of tagged objects found at this moment, so ones
    // that appear later do not raise it.
    StartingPassengers = IOMode ? IORequiredAmount : static_cast<float>(engine().CountWithTag("WaitingMan"));
    SetText(MenToGet, "0/" + FormatGeneral(StartingPassengers));
}

void GameManager::StartTheGame() {
    // A target of 0 means the level is not ready or has nobody to collect, so the tap is ignored
    // and the start button stays.
    if (StartingPassengers == 0) return;
    SetActive(StartGameButton, false);
    SetActive(BottomPanel, false);
    SetActive(TapStartPanel, false);
    GameStarted = true;
    SetActive(TutPanel, true);
    if (Boot::CanLoadNow) engine().sdk().NotifyLevelStarted(static_cast<int64_t>(engine().prefs().GetInt("Progress")));
}

void GameManager::OnFrame() {
    Engine& e = engine();
    // Read from the store on each frame, so a changed capacity shows without any call to this
    // class.
    SetText(CapacityOnButton, "MAX: " + FormatWhole(e.prefs().GetFloat("Capacity")));

    bool reached;
    if (IOMode) {
        // Rival mode counts up: 10 delivered of 40 fills a quarter. The other mode counts who is
        // left: 30 waiting of 40 gives 1 - 0.75, also a quarter.
        SetFill(ProgressBar, static_cast<float>(TotalMenCollectedIO) / StartingPassengers);
        reached = static_cast<float>(TotalMenCollectedIO) >= StartingPassengers;
    } else {
        size_t waiting = e.CountWithTag("WaitingMan");
        SetFill(ProgressBar, 1.0f - static_cast<float>(waiting) / StartingPassengers);
        reached = waiting == 0;
    }
    // The goal stays reached on later frames, and each ShowWinPanel call starts another routine
    // that advances the saved progress. EndOnce keeps it to one call per level.
    if (reached && EndOnce == 0) {
        EndOnce = 1;
        LevelPassed = true;
        SetActive(Confetti, true);
        SetActive(WantedPanel, false);
        SetActive(TopLeftPanel, false);
        E3Panels::ShowWinPanel(1.5f);
    }

    // WantedLevel may pass 1, so only the bar's fill is capped.
    SetFill(WantedLevelBar, WantedLevel > 1 ? 1.0f : WantedLevel);
    WantedFlash();

    int delivered = IOMode ? TotalMenCollectedIO : MenWeGotSafe;
    SetText(MenToGet, FormatInt(delivered) + "/" + FormatGeneral(StartingPassengers));

    // The hint stays up until the player first presses after the start.
    if (TutPanel && TutPanel->activeInHierarchy() && GameStarted && e.input().pointerHeld) TutPanel->SetActive(false);

    // Only hides panels, on each frame while the flag is set. Opening the lose panel is left to a
    // call of E3Panels::ShowLosePanel.
    if (LevelFailed) {
        SetActive(WantedPanel, false);
        SetActive(TopLeftPanel, false);
    }
}

// Looks only at the next star, so a jump from 0 to 0.65 brings stars 1, 2 and 3 on three
// successive frames. WantedCount never goes down here, so a falling wanted level takes no star
// away.
void GameManager::WantedFlash() {
    int k = WantedCount + 1;
    // Stars 1 and 5 compare in single precision, 2 to 4 widened to double against double
    // constants; near the thresholds this differs from the police spawner's rounding.
    const double wide = static_cast<double>(WantedLevel);
    bool due = false;
    switch (k) {
        case 1: due = WantedLevel >= 0.185f; break;
        case 2: due = wide >= 0.385; break;
        case 3: due = wide >= 0.6; break;
        case 4: due = wide >= 0.8; break;
        case 5: due = WantedLevel >= 1.0f; break;
        default: return;  // all five shown
    }
    if (!due) return;

    // Stored before the effects, so each star is handled once however long the level stays above
    // its threshold.
    WantedCount = k;
    if (k == 5) {
        // With stop5StarPolice set, the fifth star still flashes but does not fail the level.
        if (!stop5StarPolice) {
            LevelFailed = true;
            SetActive(WantedPanel, true);
        }
        FlashStars(false);
        return;
    }

    SetActive(WantedPanel, true);
    FlashStars(true);
    if (k == 1) {
        PrefsStore& prefs = engine().prefs();
        // The flag is in the store, so the tutorial does not come back in later levels or runs.
        if (prefs.GetInt("WantedTutSeen") == 0) {
            SetActive(WantedPanelTut, true);
            prefs.SetInt("WantedTutSeen", 1);
            engine().setTimeScale(0);  // frozen until RemoveWantedTutScreen()
        }
        // Stars 1, 3 and 4 switch on entries 0, 1 and 2 of MapPolice; star 2 only flashes.
        ActivatePolice(0);
    } else if (k == 3) {
        ActivatePolice(1);
    } else if (k == 4) {
        ActivatePolice(2);
    }
}

// The sound and the animation are independent: a panel lacking one component still gets the other.
void GameManager::FlashStars(bool withSound) {
    if (!WantedPanel) return;
    if (withSound)
        if (auto* audio = WantedPanel->GetComponent<AudioSource>()) audio->Play();
    if (auto* anim = WantedPanel->GetComponent<Animator>()) {
        anim->setEnabled(true);
        anim->Play("StarsFlash", 0, 0.0f);
    }
}

void GameManager::ActivatePolice(size_t index) {
    // A scene may list fewer than three entries; a star without one adds no police.
    if (index < MapPolice.size()) SetActive(MapPolice[index], true);
}

void GameManager::RemoveWantedTutScreen() {
    engine().setTimeScale(1);
    SetActive(WantedPanelTut, false);
}

void GameManager::RemovePanelAndHand() {
    SetActive(TutUpgradePanel, false);
    SetActive(TutHand, false);
}

void GameManager::NextLevel() { StartRoutine("DelayLoad"); }

// The cash label is refreshed after 1.5 seconds and the scene loads 0.3 seconds later, which
// leaves the new sum in view for a moment.
Routine GameManager::DelayLoad() {
    co_await WaitSeconds{1.5f};
    SetText(MoneyTotal, FormatWhole(engine().prefs().GetFloat("Cash")));
    co_await WaitSeconds{0.3f};
    RestartGame();
}

// The store alone decides the scene. After a win it already holds the next stage, and after a loss
// it is unchanged, so the same stage is played again.
void GameManager::RestartGame() { Boot::LoadSavedWorld(engine()); }

}  // namespace bl
