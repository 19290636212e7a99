/*
 * Runs four missions through one set of code: the fixed rules sit in a table, and a bundle of
 * references joins a row of it to that mission's counters, flag, reward and scene objects.
 * StartSetUp loads requirements, counts and flags from the preference store into the class-wide
 * fields before OnStart looks at the flags. From then on each frame compares counts with
 * requirements, raises the flag of a newly completed mission and redraws texts, alert and bars.
 * Collect pays the reward, then starts the next round in memory and in the store. Count and
 * Collect write both places, so a later StartSetUp reads back the same state.
 */
#include "economy/MissionsManager.h"

#include <string>

#include "level/GameManager.h"
#include "level/SavedValues.h"
#include "platform/Engine.h"
#include "platform/Format.h"
#include "platform/GameObject.h"
#include "platform/anim/Animator.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"

namespace bl {

// These are the working copies of the stored values. The requirements stay 0 until StartSetUp has
// run, and a count of 0 already satisfies a requirement of 0, so the frame update relies on that
// set-up having come first.
int MissionsManager::TreesMissionCount = 0;
int MissionsManager::TreesRequired = 0;
bool MissionsManager::MissionPopUpShow1 = false;
int MissionsManager::CopsMissionCount = 0;
int MissionsManager::CopsRequired = 0;
bool MissionsManager::MissionPopUpShow2 = false;
int MissionsManager::WashMissionCount = 0;
int MissionsManager::WashRequired = 0;
bool MissionsManager::MissionPopUpShow3 = false;
int MissionsManager::BananaMissionCount = 0;
int MissionsManager::BananaRequired = 0;
bool MissionsManager::MissionPopUpShow4 = false;

namespace {

// Counts never wrap: a count at the top of the int range stays there.
void Count(Engine& e, int& counter, const char* key) {
    // Memory and store are raised separately, each from its own value. An event counted before
    // StartSetUp is therefore not lost when the stored count replaces the one in memory.
    counter = SavedValues::AddSaturating(counter, 1);
    e.prefs().SetInt(key, SavedValues::AddSaturating(e.prefs().GetInt(key), 1));
}

// A saved mission value below 0 (a damaged or hand-edited store) would never complete: it is read
// as its default and written back, with one line in the log.
int SavedMissionValue(Engine& e, const char* key, int fallback) {
    // A value of 0 passes through unchanged, because StartSetUp gives it a meaning of its own. A
    // stored requirement of -3 for the trees comes back as 10, so that mission counts as set up
    // and its stored count is loaded too.
    const int v = e.prefs().GetInt(key);
    if (v >= 0) return v;
    e.log().error(std::string("saved \"") + key + "\" " + std::to_string(v) + " is below 0; set back to " +
                  std::to_string(fallback));
    e.prefs().SetInt(key, fallback);
    return fallback;
}

// The fixed rules of one mission.
struct Rules {
    // The three keys under which the count, the requirement and the announced flag are stored; the
    // flag is stored as 1 or 0.
    const char* countKey;
    const char* requiredKey;
    const char* flagKey;
    // The requirement of the first round; each collection adds the increment below to it. For the
    // trees that gives 10, 30, 50 and so on.
    int firstRequired;
    int increment;
    int rewardPer;   // cash per required event
    const char* textBefore;
    const char* textAfter;
};

// The row order must match the switch in mission(), which pairs row 0 with mission 1. With the
// tree row, the first round asks for 10 and pays 10 * 40 = 400, the second asks for 30 and pays
// 1200.
constexpr Rules kRules[4] = {
    {"MissionCountTrees", "RequiredTrees", "MissionPopUpShow1", 10, 20, 40, "DESTROY ", " TREES"},
    {"MissionCountCops", "RequiredCops", "MissionPopUpShow2", 5, 5, 60, "EXPLODE ", " COP CARS"},
    {"MissionCountWash", "RequiredWash", "MissionPopUpShow3", 20, 20, 20, "USE CAR WASH ", " TIMES"},
    {"MissionCountBanana", "RequiredBanana", "MissionPopUpShow4", 20, 20, 15, "FIND ", " BANANAS"},
};

// Writing the text a label already shows changes nothing and allocates nothing.
void SetText(const Ref<TextLabel>& l, const std::string& s) {
    // An unset label is skipped, so callers need no check of their own.
    if (TextLabel* t = l.get())
        if (t->text != s) t->text = s;
}

}  // namespace

void MissionsManager::CountTree(Engine& e) { Count(e, TreesMissionCount, "MissionCountTrees"); }
void MissionsManager::CountCopCar(Engine& e) { Count(e, CopsMissionCount, "MissionCountCops"); }
void MissionsManager::CountWash(Engine& e) { Count(e, WashMissionCount, "MissionCountWash"); }
void MissionsManager::CountBanana(Engine& e) { Count(e, BananaMissionCount, "MissionCountBanana"); }

// One mission's class-wide state and scene objects, by reference, numbered 1 to 4.
struct MissionsManager::Mission {
    // All members are references: assigning through a Mission changes the class-wide counters and
    // this component's own fields directly. It is built on the spot for each use and must not
    // outlive the component.
    const Rules& rules;
    int& count;
    int& required;
    bool& announced;
    int& reward;
    Ref<GameObject>& button;
    Ref<TextLabel>& rewardText;
    Ref<TextLabel>& missionText;
    Ref<TextLabel>& cashText;
    Ref<Image>& bar;
};

// Pairs a mission number with its table row and fields. Any number other than 1, 2 or 3 selects
// the fourth mission, so callers have to stay within 1 to 4.
MissionsManager::Mission MissionsManager::mission(int which) {
    switch (which) {
        case 1:
            return {kRules[0], TreesMissionCount, TreesRequired, MissionPopUpShow1, CalWin, MissionCollectBUtton1,
                    RewardTextMission1, MissionTextMission1, CashTextMission1, ProgBar1};
        case 2:
            return {kRules[1], CopsMissionCount, CopsRequired, MissionPopUpShow2, CalWin2, MissionCollectBUtton2,
                    RewardTextMission2, MissionTextMission2, CashTextMission2, ProgBar2};
        case 3:
            return {kRules[2], WashMissionCount, WashRequired, MissionPopUpShow3, CalWin3, MissionCollectBUtton3,
                    RewardTextMission3, MissionTextMission3, CashTextMission3, ProgBar3};
        default:
            return {kRules[3], BananaMissionCount, BananaRequired, MissionPopUpShow4, CalWin4, MissionCollectBUtton4,
                    RewardTextMission4, MissionTextMission4, CashTextMission4, ProgBar4};
    }
}

// Reads the announced flags rather than comparing counts, so a mission completed a moment ago
// shows up here only after AlwaysUpdateTexts has noticed it.
bool MissionsManager::AnyRewardWaiting() {
    return MissionPopUpShow1 || MissionPopUpShow2 || MissionPopUpShow3 || MissionPopUpShow4;
}

void MissionsManager::StartSetUp() {
    PrefsStore& prefs = engine().prefs();
    for (int i = 1; i <= 4; ++i) {
        Mission m = mission(i);
        // A requirement key reading 0 means the mission was never set up: its stored count is
        // ignored and the class-wide counter kept.
        const int stored = SavedMissionValue(engine(), m.rules.requiredKey, m.rules.firstRequired);
        if (stored != 0) {
            m.required = stored;
            m.count = SavedMissionValue(engine(), m.rules.countKey, 0);
        } else {
            // Storing the first requirement marks the mission as set up, so from the next
            // StartSetUp on the stored count is the one that is used.
            m.required = m.rules.firstRequired;
            prefs.SetInt(m.rules.requiredKey, m.rules.firstRequired);
        }
    }
    for (int i = 1; i <= 4; ++i) {
        Mission m = mission(i);
        // The stored flag can only switch the class-wide one on. Clearing it is left to Collect,
        // which resets both together.
        if (prefs.GetInt(m.rules.flagKey) == 1) m.announced = true;
    }
}

void MissionsManager::OnStart() {
    if (AnyRewardWaiting())
        if (GameObject* p = MissionPanel.get()) p->SetActive(true);
}

void MissionsManager::OnFrame() {
    // The order matters: this call sets the flag of a mission that has just been completed, and
    // AlertCheck reads the flags, so the alert starts in the same frame.
    AlwaysUpdateTexts();
    AlertCheck();
    ProgbarUpdates();
    if (GameObject* b = MissionAccessButtonInGame.get())
        b->SetActive(GameManager::GameStarted && !GameManager::LevelPassed && !GameManager::LevelFailed);
}

void MissionsManager::AlwaysUpdateTexts() {
    // The texts are composed in one kept buffer: every frame writes them, mostly unchanged.
    std::string& s = textBuffer_;
    for (int i = 1; i <= 4; ++i) {
        Mission m = mission(i);
        // assign replaces the previous text while the appends build on it, giving for example
        // "DESTROY 10 TREES".
        s.assign(m.rules.textBefore);
        s += FormatInt(m.required);
        s += m.rules.textAfter;
        SetText(m.missionText, s);
    }
    for (int i = 1; i <= 4; ++i) {
        Mission m = mission(i);
        // Kept in the component's field because Collect pays out this figure. The product
        // saturates, so a huge requirement cannot turn the reward negative.
        m.reward = SavedValues::MultiplySaturating(m.required, m.rules.rewardPer);
        s.assign("$");
        s += FormatWhole(m.reward);
        SetText(m.cashText, s);
    }
    for (int i = 1; i <= 4; ++i) {
        Mission m = mission(i);
        GameObject* button = m.button.get();
        // Less-than, not inequality: events keep counting after completion, so 12 of 10 is still
        // complete.
        if (m.count < m.required) {
            SetText(m.rewardText, "REWARD");
            if (button) button->SetActive(false);
            continue;
        }
        SetText(m.rewardText, "COLLECT");
        if (button) button->SetActive(true);
        // The flag limits the announcement to once per round. It is stored as well, so a reward
        // left uncollected is not announced again after a restart.
        if (m.announced) continue;
        m.announced = true;
        engine().prefs().SetInt(m.rules.flagKey, 1);
        // Off and on again restarts the slide-in animation.
        if (GameObject* slide = ShowMissionSlideIn.get()) {
            slide->SetActive(false);
            slide->SetActive(true);
        }
        if (TextLabel* msg = SlideInMessage.get()) {
            TextLabel* text = m.missionText.get();
            // The text was written by the first loop of this call, so it already shows the current
            // requirement. If two missions complete in the same frame, the message of the
            // higher-numbered one remains.
            msg->text = text ? text->text : std::string();
        }
    }
}

void MissionsManager::AlertCheck() {
    // Button, animator and icon are each optional; whichever is unset is passed over.
    GameObject* button = MissionAccessButton.get();
    Animator* anim = button ? button->GetComponent<Animator>() : nullptr;
    GameObject* icon = MissionAlertIcon.get();
    if (AnyRewardWaiting()) {
        if (anim) anim->setEnabled(true);
        if (icon) icon->SetActive(true);
    } else {
        if (anim) anim->setEnabled(false);
        if (icon) icon->SetActive(false);
        // Never left frozen in mid-pulse.
        if (button) button->localScale = {1, 1, 1};
    }
}

void MissionsManager::ProgbarUpdates() {
    for (int i = 1; i <= 4; ++i) {
        Mission m = mission(i);
        Image* bar = m.bar.get();
        if (!bar) continue;
        // A requirement of 0 or below (a hand-edited store) shows a full bar instead of dividing by zero.
        const float fill = m.required > 0 ? static_cast<float>(m.count) / static_cast<float>(m.required) : 1.0f;
        // Caps the bar when the count has passed the requirement: 5 of 10 gives 0.5, while 12 of
        // 10 gives 1.2 and is shown as 1.
        bar->setFillAmount(fill < 1 ? fill : 1);
    }
}

// Pays one completed round and opens the next. With 12 of 10 trees it adds 400 to the cash, drops
// the surplus 2, and sets the count to 0 and the requirement to 30.
void MissionsManager::Collect(int which) {
    Mission m = mission(which);
    // Only a completed mission pays. The collect button shows only then, but it stays up until
    // the next frame's update: a second press in the same frame must not pay again.
    if (m.count < m.required) return;
    PrefsStore& prefs = engine().prefs();
    // The reward of the last frame, from the requirement before this collection.
    prefs.SetFloat("Cash", prefs.GetFloat("Cash") + static_cast<float>(m.reward));
    // The zero count and the raised requirement are what make the check above turn away a second
    // press.
    m.count = 0;
    m.required = SavedValues::AddSaturating(m.required, m.rules.increment);
    // The new round is stored at once; otherwise the next StartSetUp would bring back the finished
    // one.
    prefs.SetInt(m.rules.requiredKey, m.required);
    prefs.SetInt(m.rules.countKey, 0);
    prefs.SetInt(m.rules.flagKey, 0);
    // Ends this mission's share of the alert and lets its next completion be announced.
    m.announced = false;
    UpdateCashDisplay();
}

void MissionsManager::CollectMission1() { Collect(1); }
void MissionsManager::CollectMission2() { Collect(2); }
void MissionsManager::CollectMission3() { Collect(3); }
void MissionsManager::CollectMission4() { Collect(4); }

// The frame update does not touch this label; Collect refreshes it after a payment.
void MissionsManager::UpdateCashDisplay() { SetText(MoneyTotal, FormatWhole(engine().prefs().GetFloat("Cash"))); }

void MissionsManager::Describe(TypeBuilder<MissionsManager>& t) {
    // Static members have no instance to point into, so they are registered separately from the
    // fields of the component.
    t.classField("TreesMissionCount", &MissionsManager::TreesMissionCount)
        .classField("TreesRequired", &MissionsManager::TreesRequired)
        .classField("MissionPopUpShow1", &MissionsManager::MissionPopUpShow1)
        .classField("CopsMissionCount", &MissionsManager::CopsMissionCount)
        .classField("CopsRequired", &MissionsManager::CopsRequired)
        .classField("MissionPopUpShow2", &MissionsManager::MissionPopUpShow2)
        .classField("WashMissionCount", &MissionsManager::WashMissionCount)
        .classField("WashRequired", &MissionsManager::WashRequired)
        .classField("MissionPopUpShow3", &MissionsManager::MissionPopUpShow3)
        .classField("BananaMissionCount", &MissionsManager::BananaMissionCount)
        .classField("BananaRequired", &MissionsManager::BananaRequired)
        .classField("MissionPopUpShow4", &MissionsManager::MissionPopUpShow4);
    // The four rewards are registered as hidden: they are results that the frame update
    // overwrites. Collect takes a number and is not registered itself; the four CollectMission
    // operations stand in for it.
    t.field("ShowMissionSlideIn", &MissionsManager::ShowMissionSlideIn)
        .field("SlideInMessage", &MissionsManager::SlideInMessage)
        .field("MissionCollectBUtton1", &MissionsManager::MissionCollectBUtton1)
        .field("RewardTextMission1", &MissionsManager::RewardTextMission1)
        .field("MissionTextMission1", &MissionsManager::MissionTextMission1)
        .field("CashTextMission1", &MissionsManager::CashTextMission1)
        .field("MissionCollectBUtton2", &MissionsManager::MissionCollectBUtton2)
        .field("RewardTextMission2", &MissionsManager::RewardTextMission2)
        .field("MissionTextMission2", &MissionsManager::MissionTextMission2)
        .field("CashTextMission2", &MissionsManager::CashTextMission2)
        .field("MissionCollectBUtton3", &MissionsManager::MissionCollectBUtton3)
        .field("RewardTextMission3", &MissionsManager::RewardTextMission3)
        .field("MissionTextMission3", &MissionsManager::MissionTextMission3)
        .field("CashTextMission3", &MissionsManager::CashTextMission3)
        .field("MissionCollectBUtton4", &MissionsManager::MissionCollectBUtton4)
        .field("RewardTextMission4", &MissionsManager::RewardTextMission4)
        .field("MissionTextMission4", &MissionsManager::MissionTextMission4)
        .field("CashTextMission4", &MissionsManager::CashTextMission4)
        .hidden("CalWin", &MissionsManager::CalWin)
        .hidden("CalWin2", &MissionsManager::CalWin2)
        .hidden("CalWin3", &MissionsManager::CalWin3)
        .hidden("CalWin4", &MissionsManager::CalWin4)
        .field("MissionAccessButton", &MissionsManager::MissionAccessButton)
        .field("MissionAlertIcon", &MissionsManager::MissionAlertIcon)
        .field("MissionPanel", &MissionsManager::MissionPanel)
        .field("MissionAccessButtonInGame", &MissionsManager::MissionAccessButtonInGame)
        .field("ProgBar1", &MissionsManager::ProgBar1)
        .field("ProgBar2", &MissionsManager::ProgBar2)
        .field("ProgBar3", &MissionsManager::ProgBar3)
        .field("ProgBar4", &MissionsManager::ProgBar4)
        .field("MoneyTotal", &MissionsManager::MoneyTotal)
        .op("StartSetUp", &MissionsManager::StartSetUp)
        .op("AlwaysUpdateTexts", &MissionsManager::AlwaysUpdateTexts)
        .op("AlertCheck", &MissionsManager::AlertCheck)
        .op("ProgbarUpdates", &MissionsManager::ProgbarUpdates)
        .op("CollectMission1", &MissionsManager::CollectMission1)
        .op("CollectMission2", &MissionsManager::CollectMission2)
        .op("CollectMission3", &MissionsManager::CollectMission3)
        .op("CollectMission4", &MissionsManager::CollectMission4)
        .op("UpdateCashDisplay", &MissionsManager::UpdateCashDisplay);
}

BL_REGISTER(MissionsManager)

}  // namespace bl
