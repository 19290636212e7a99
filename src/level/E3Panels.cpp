/*
 * Opens the end-of-level and upgrade panels and settles the saved cash and progress that go with
 * them. The class-wide calls start a routine by name on the instance recorded in OnCreate, so with
 * no instance they do nothing. Both result routines work out the level's earnings before they
 * wait, then notify the SDK and show their panels. Only the win routine moves the saved level,
 * stage and world, and only the loss routine changes "Cash".
 */
#include "level/E3Panels.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "level/Boot.h"
#include "level/SavedValues.h"
#include "platform/Engine.h"
#include "platform/Format.h"
#include "platform/anim/Animator.h"
#include "platform/ui/TextLabel.h"

namespace bl {

Ref<E3Panels> E3Panels::instance;

void E3Panels::Describe(TypeBuilder<E3Panels>& t) {
    t.hidden("HowManyWorlds", &E3Panels::HowManyWorlds)
        .field("WinPanel", &E3Panels::WinPanel)
        .field("LosePanel", &E3Panels::LosePanel)
        .field("WinPanelBottom", &E3Panels::WinPanelBottom)
        .field("LosePanelBottom", &E3Panels::LosePanelBottom)
        .field("UpgradesPanel", &E3Panels::UpgradesPanel)
        .classField("instance", &E3Panels::instance)
        .field("CurrentHave", &E3Panels::CurrentHave)
        .field("AmountToGetTextWin", &E3Panels::AmountToGetTextWin)
        .field("AmountToGetTextLose", &E3Panels::AmountToGetTextLose);
    t.op("ShowWinPanel", &E3Panels::ShowWinPanelOp)
        .op("ShowLosePanel", &E3Panels::ShowLosePanelOp)
        .op("ShowUpgradePanel", &E3Panels::ShowUpgradePanelOp)
        .op("CloseUpgradePanel", &E3Panels::CloseUpgradePanelOp);
    // The class-wide calls below start routines by these strings, so a name changed here must
    // change there too.
    t.routine("DisplayWinPanel", &E3Panels::DisplayWinPanel)
        .routine("DisplayLosePanel", &E3Panels::DisplayLosePanel)
        .routine("UpgradesShow", &E3Panels::UpgradesShow)
        .routine("UpgradesHide", &E3Panels::UpgradesHide);
}
BL_REGISTER(E3Panels)

namespace {

void SetActive(const Ref<GameObject>& o, bool on) {
    if (o) o->SetActive(on);
}

// A 32-bit whole number as a label shows it: optional blanks around an optional sign and
// decimal digits. False for anything else, including a value out of range.
bool ParseWhole(const std::string& s, int& out) {
    // Blanks are trimmed at the two ends only: " 42 " gives 42, while "4 2" and "1,000" fail the
    // digit test.
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    size_t i = b;
    if (i < e && (s[i] == '+' || s[i] == '-')) ++i;
    // Nothing is left to read: an empty label, blanks alone or a lone sign.
    if (i == e) return false;
    for (size_t k = i; k < e; ++k)
        if (!std::isdigit(static_cast<unsigned char>(s[k]))) return false;
    // strtoll sets errno on overflow but does not clear it on success, so a stale ERANGE would
    // reject a good number. The int limits then catch what still fits a long long, such as
    // 3000000000.
    errno = 0;
    long long v = std::strtoll(s.substr(b, e - b).c_str(), nullptr, 10);
    if (errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

void E3Panels::OnCreate() { instance = this; }

void E3Panels::ShowWinPanel(float delayTime) {
    if (E3Panels* p = instance.get()) p->StartRoutine("DisplayWinPanel", delayTime);
}
void E3Panels::ShowLosePanel(float delayTime) {
    if (E3Panels* p = instance.get()) p->StartRoutine("DisplayLosePanel", delayTime);
}
void E3Panels::ShowUpgradePanel() {
    if (E3Panels* p = instance.get()) p->StartRoutine("UpgradesShow");
}
void E3Panels::CloseUpgradePanel() {
    if (E3Panels* p = instance.get()) p->StartRoutine("UpgradesHide");
}

// With "Cash" at 400 and a label showing 250 the result is 150. It reads the live store, so the
// loss routine must call it before it touches "Cash".
float E3Panels::LevelEarnings(const char* routine) {
    int shown = 0;
    std::string text = CurrentHave ? CurrentHave->text : std::string();
    if (!CurrentHave || !ParseWhole(text, shown)) {
        engine().log().error(std::string("E3Panels ") + routine + " on \"" + name() + "\": CurrentHave " +
                             (CurrentHave ? "shows \"" + text + "\", not a whole number" : "is not set") +
                             "; the level's earnings count as 0");
        return 0;
    }
    return engine().prefs().GetFloat("Cash") - static_cast<float>(shown);
}

Routine E3Panels::DisplayWinPanel(float delayAmount) {
    float earned = LevelEarnings("DisplayWinPanel");
    // The earnings are already part of "Cash", so a win only displays them and adds nothing to the
    // store.
    if (AmountToGetTextWin) AmountToGetTextWin->text = "+$" + FormatWhole(earned);
    co_await WaitSeconds{delayAmount};
    PrefsStore& prefs = engine().prefs();
    // Before the increment below: the SDK hears the number of the level just won.
    if (Boot::CanLoadNow) engine().sdk().NotifyLevelCompleted(static_cast<int64_t>(prefs.GetInt("Progress")));
    SetActive(WinPanel, true);
    SetActive(WinPanelBottom, true);
    // Saturating: a level number at the top of the int range (a hand-edited store) stays there.
    prefs.SetInt("Progress", SavedValues::AddSaturating(prefs.GetInt("Progress"), 1));
    // A win on stage 4 gives 5, which moves the player to the next world at stage 1.
    prefs.SetInt("SubProgress", SavedValues::AddSaturating(prefs.GetInt("SubProgress"), 1));
    if (prefs.GetInt("SubProgress") > 4) {
        prefs.SetInt("WorldProgress", prefs.GetInt("WorldProgress") + 1);
        prefs.SetInt("SubProgress", 1);
    }
    // With six worlds, a win on the last stage of world 6 gives 7, which wraps to 1. "LoopStarted"
    // then makes Boot::LoadSavedWorld choose the loop scene for world 1.
    if (prefs.GetInt("WorldProgress") > HowManyWorlds) {
        prefs.SetInt("WorldProgress", 1);
        prefs.SetInt("LoopStarted", 1);
    }
}

Routine E3Panels::DisplayLosePanel(float delayAmount) {
    float earned = LevelEarnings("DisplayLosePanel");
    PrefsStore& prefs = engine().prefs();
    // With 400 in "Cash" and 150 earned, 250 remains here and the next line makes it 350. Both
    // writes come before the wait, so the store is settled by the time the panel opens.
    prefs.SetFloat("Cash", prefs.GetFloat("Cash") - earned);  // back to the cash shown at level start
    prefs.SetFloat("Cash", prefs.GetFloat("Cash") + 100);     // the consolation
    if (AmountToGetTextLose) AmountToGetTextLose->text = "+$100";
    co_await WaitSeconds{delayAmount};
    // A loss leaves "Progress" alone, so this is the number of the level just lost.
    if (Boot::CanLoadNow) engine().sdk().NotifyLevelFailed(static_cast<int64_t>(prefs.GetInt("Progress")));
    SetActive(LosePanel, true);
    SetActive(LosePanelBottom, true);
}

Routine E3Panels::UpgradesShow() {
    co_await WaitSeconds{0};
    SetActive(UpgradesPanel, true);
}

// The panel is not switched off here: its closing animation does that at its end. A panel without
// an animator stays as it is.
Routine E3Panels::UpgradesHide() {
    co_await WaitSeconds{0};
    if (UpgradesPanel)
        if (auto* anim = UpgradesPanel->GetComponent<Animator>()) anim->setEnabled(true);
}

}  // namespace bl
