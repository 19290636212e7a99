/*
 * Sells one upgrade whose value, price and level are kept in the preference store. OnStart fills
 * in missing entries, and OnFrame tints the button by whether the cash covers the price.
 * UpgradeThisButton takes that tint as its first condition, then checks the cash itself, charges
 * and raises the stored values. The labels are not refreshed each frame, so UpdatePriceEtc has to
 * follow a change to the store.
 */
#include "economy/UpgradeButton.h"

#include "bus/InflateBus.h"
#include "bus/PlayerController.h"
#include "platform/Engine.h"
#include "platform/Format.h"
#include "platform/GameObject.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"

namespace bl {

namespace {
// Gives null both for an unset button and for one without an Image; the callers treat the two
// alike.
Image* ImageOf(const Ref<GameObject>& button) {
    GameObject* o = button.get();
    return o ? o->GetComponent<Image>() : nullptr;
}
}  // namespace

void UpgradeButton::OnStart() {
    PrefsStore& prefs = engine().prefs();
    // For all three entries 0 means not stored yet, so existing progress is kept and a stored 0 is
    // filled in again.
    if (prefs.GetFloat(PlayerPrefName) == 0) prefs.SetFloat(PlayerPrefName, StartValue);
    if (prefs.GetFloat(PriceKey()) == 0) prefs.SetFloat(PriceKey(), StartPrice);
    if (prefs.GetFloat(LevelKey()) == 0) prefs.SetFloat(LevelKey(), 1);
    UpdatePriceEtc();
}

void UpgradeButton::UpdatePriceEtc() {
    PrefsStore& prefs = engine().prefs();
    if (TextLabel* t = PriceText.get()) t->text = FormatWhole(prefs.GetFloat(PriceKey()));
    if (TextLabel* t = LevelText.get())
        t->text = AltLevelTextCash ? "X" + FormatGeneral(prefs.GetFloat(PlayerPrefName))
                                   : "Lv." + FormatWhole(prefs.GetFloat(LevelKey()));
    if (TextLabel* t = MoneyTotal.get()) t->text = FormatWhole(prefs.GetFloat("Cash"));
}

void UpgradeButton::OnFrame() {
    PrefsStore& prefs = engine().prefs();
    // Cash equal to the price is enough to switch the button on.
    if (Image* img = ImageOf(ActualButton))
        img->color = prefs.GetFloat("Cash") >= prefs.GetFloat(PriceKey()) ? ButtonOnCol : ButtonOffCol;
}

void UpgradeButton::UpgradeThisButton() {
    Image* img = ImageOf(ActualButton);
    // A button without an Image cannot be bought from, nor can one that does not have the on
    // colour yet.
    if (!img || !ColorEquals(img->color, ButtonOnCol)) return;
    Engine& e = engine();
    PrefsStore& prefs = e.prefs();
    const float cash = prefs.GetFloat("Cash");
    const float price = prefs.GetFloat(PriceKey());
    // The tint is last frame's; two presses in one frame must not take the cash below zero.
    if (cash < price) return;
    e.haptics().Impact(HapticStyle::Medium);
    if (AudioSource* sound = GetComponent<AudioSource>()) sound->Play();
    // With cash 120, price 50 and an increment of 25 this leaves cash 70 and price 75, so a second
    // press in the same frame fails the check above.
    prefs.SetFloat("Cash", cash - price);
    prefs.SetFloat(PriceKey(), price + PriceIncrement);
    prefs.SetFloat(LevelKey(), prefs.GetFloat(LevelKey()) + 1);
    const float value = prefs.GetFloat(PlayerPrefName);
    // The limit is tested before the step is added: with a limit of 10 and a step of 1, 9 becomes
    // 10 and then stays there.
    if (value < MaxValue) prefs.SetFloat(PlayerPrefName, value + ValueIncrement);
    // The bus in the scene grows at once. If any link from the bus object to its InflateBus is
    // missing, the growth is skipped and the purchase still stands.
    if (isCapacity) {
        GameObject* bus = e.Find("PlayerBus");
        PlayerController* driver = bus ? bus->GetComponent<PlayerController>() : nullptr;
        GameObject* body = driver ? driver->AnimatedChild.get() : nullptr;
        if (InflateBus* inflate = body ? body->GetComponent<InflateBus>() : nullptr) inflate->IncreaseMyBus();
    }
    // Comes last so that the labels show the new price, level and cash together.
    UpdatePriceEtc();
}

void UpgradeButton::Describe(TypeBuilder<UpgradeButton>& t) {
    t.field("PlayerPrefName", &UpgradeButton::PlayerPrefName)
        .field("StartPrice", &UpgradeButton::StartPrice)
        .field("PriceIncrement", &UpgradeButton::PriceIncrement)
        .field("StartValue", &UpgradeButton::StartValue)
        .field("MaxValue", &UpgradeButton::MaxValue)
        .field("ValueIncrement", &UpgradeButton::ValueIncrement)
        .field("ButtonOnCol", &UpgradeButton::ButtonOnCol)
        .field("ButtonOffCol", &UpgradeButton::ButtonOffCol)
        .field("ActualButton", &UpgradeButton::ActualButton)
        .field("PriceText", &UpgradeButton::PriceText)
        .field("LevelText", &UpgradeButton::LevelText)
        .field("AltLevelTextCash", &UpgradeButton::AltLevelTextCash)
        .field("MoneyTotal", &UpgradeButton::MoneyTotal)
        .field("isCapacity", &UpgradeButton::isCapacity)
        .op("UpgradeThisButton", &UpgradeButton::UpgradeThisButton)
        .op("UpdatePriceEtc", &UpgradeButton::UpdatePriceEtc);
}

BL_REGISTER(UpgradeButton)

}  // namespace bl
