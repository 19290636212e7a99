// Upgrade buttons: the three keys, the progression of a new capacity button, the unclamped
// value, the tint that decides a press, and the capacity button's swelling of the bus.
#include <gtest/gtest.h>

#include "bus/InflateBus.h"
#include "bus/PlayerController.h"
#include "economy/UpgradeButton.h"
#include "platform/Engine.h"
#include "platform/render/CylinderModifier.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"

namespace bl {
namespace {

// Adds a component by its static type and returns it as that type. The cast is unchecked and
// relies on StaticType naming T itself.
template <class T>
T* Add(Engine& e, GameObject* o) {
    return static_cast<T*>(e.AddComponent(o, T::StaticType()));
}

// A capacity button built by hand without a scene: the button component on the parent, the
// pressable image on a child, and labels for price, level and cash.
struct Panel {
    Engine eng{EngineConfig{.assetsDir = BUSLOAD_ASSETS_DIR, .seed = 1, .quietErrors = true}};
    GameObject* obj = eng.CreateObject("CapacityUpgrade");
    GameObject* pressable = eng.CreateObject("Button", obj);
    UpgradeButton* button = nullptr;
    TextLabel *price = nullptr, *level = nullptr, *money = nullptr;

    // The cash is stored and the references are filled in before the caller runs the first frame,
    // in which the button writes its missing values, labels and tint.
    explicit Panel(float cash) {
        eng.prefs().SetFloat("Cash", cash);
        Add<Image>(eng, pressable);
        price = Add<TextLabel>(eng, eng.CreateObject("Price", obj));
        level = Add<TextLabel>(eng, eng.CreateObject("Level", obj));
        money = Add<TextLabel>(eng, eng.CreateObject("Cash"));
        button = Add<UpgradeButton>(eng, obj);
        button->ActualButton = pressable;
        button->PriceText = price;
        button->LevelText = level;
        button->MoneyTotal = money;
    }
    float pref(const std::string& k) { return eng.prefs().GetFloat(k); }
    Color tint() const { return pressable->GetComponent<Image>()->color; }
};

TEST(Upgrade, NewCapacityButtonProgression) {
    Panel p(1000);
    // Nothing but cash is stored yet, so this frame writes the starting value 15, price 50 and
    // level 1.
    p.eng.Frame(0.02f);
    EXPECT_EQ(p.pref("Capacity"), 15);
    EXPECT_EQ(p.pref("CapacityCurrentPrice"), 50);
    EXPECT_EQ(p.pref("CapacityUpgradeLevel"), 1);
    EXPECT_EQ(p.price->text, "50");
    EXPECT_EQ(p.level->text, "Lv.1");
    EXPECT_EQ(p.money->text, "1000");

    struct Step {
        float cash, value, price, level;
    };
    // The first purchase takes 50 from 1000 and leaves 950, with value 15 + 5 and price 50 + 25.
    // The second takes 75 and leaves 875.
    for (Step s : {Step{950, 20, 75, 2}, Step{875, 25, 100, 3}}) {
        // Refreshes the tint against the new price and cash, because a press goes by the tint of
        // the last frame.
        p.eng.Frame(0.02f);
        p.button->UpgradeThisButton();
        EXPECT_EQ(p.pref("Cash"), s.cash);
        EXPECT_EQ(p.pref("Capacity"), s.value);
        EXPECT_EQ(p.pref("CapacityCurrentPrice"), s.price);
        EXPECT_EQ(p.pref("CapacityUpgradeLevel"), s.level);
    }
    EXPECT_EQ(p.price->text, "100");
    EXPECT_EQ(p.level->text, "Lv.3");
    EXPECT_EQ(p.money->text, "875");
    EXPECT_EQ(p.eng.events().count("haptic"), 2u);
}

TEST(Upgrade, StoredValuesAreKeptAndTheValueIsNotClamped) {
    Panel p(10000);
    p.eng.prefs().SetFloat("Capacity", 98);  // written earlier by the level start or a purchase
    p.eng.Frame(0.02f);
    EXPECT_EQ(p.pref("Capacity"), 98) << "StartValue only replaces a missing value";
    p.eng.Frame(0.02f);
    p.button->UpgradeThisButton();
    // The maximum is compared before the step is added. 98 is still below it, so the full 5 are
    // added and the result is not cut back.
    EXPECT_EQ(p.pref("Capacity"), 103);
    p.eng.Frame(0.02f);
    p.button->UpgradeThisButton();
    EXPECT_EQ(p.pref("Capacity"), 103) << "at or above the maximum the value stays";
    // Two purchases raise the price from 50 over 75 to 100, although the second added nothing to
    // the capacity.
    EXPECT_EQ(p.pref("CapacityCurrentPrice"), 100) << "price and level still rise";
    EXPECT_EQ(p.pref("CapacityUpgradeLevel"), 3);
}

TEST(Upgrade, TheTintDecidesAndAGreyButtonIgnoresPresses) {
    // One less than the first price of 50, so the button turns grey.
    Panel p(49);
    p.eng.Frame(0.02f);
    EXPECT_TRUE(ColorEquals(p.tint(), p.button->ButtonOffCol));
    p.button->UpgradeThisButton();
    EXPECT_EQ(p.pref("Cash"), 49);
    EXPECT_EQ(p.pref("CapacityUpgradeLevel"), 1);
    EXPECT_EQ(p.eng.events().count("haptic"), 0u);

    // Enough cash now, but the tint is last frame's grey.
    p.eng.prefs().SetFloat("Cash", 50);
    // The press must be refused although the cash suffices, since no frame has recoloured the
    // button.
    p.button->UpgradeThisButton();
    EXPECT_EQ(p.pref("Cash"), 50);
    p.eng.Frame(0.02f);
    EXPECT_TRUE(ColorEquals(p.tint(), p.button->ButtonOnCol)) << "cash equal to the price is green";
    p.button->UpgradeThisButton();
    EXPECT_EQ(p.pref("Cash"), 0);
    // Still green from the last frame, but the cash is gone: a second press in the same frame
    // does nothing.
    p.button->UpgradeThisButton();
    EXPECT_EQ(p.pref("Cash"), 0);
    // One purchase went through, from level 1 to 2. The tint alone would have let the second press
    // pass, so the cash is checked too.
    EXPECT_EQ(p.pref("CapacityUpgradeLevel"), 2);
}

TEST(Upgrade, MultiplierButtonShowsItsValue) {
    struct Case {
        float value;
        const char* text;
    };
    // The label drops needless decimals: 1.5 keeps its fraction, while 2 appears as X2 and not
    // X2.0.
    for (Case c : {Case{1, "X1"}, Case{1.5f, "X1.5"}, Case{2, "X2"}}) {
        Panel p(0);
        // Set before the first frame, because the name is the stem of the three store keys, here
        // Earnings, EarningsCurrentPrice and EarningsUpgradeLevel.
        p.button->PlayerPrefName = "Earnings";
        p.button->AltLevelTextCash = true;
        p.eng.prefs().SetFloat("Earnings", c.value);
        p.eng.Frame(0.02f);
        EXPECT_EQ(p.level->text, c.text);
        EXPECT_EQ(p.pref("EarningsCurrentPrice"), 50);
    }
}

TEST(Upgrade, CapacityButtonSwellsThePlayersBusAtOnce) {
    Panel p(1000);
    p.button->isCapacity = true;
    GameObject* bus = p.eng.CreateObject("PlayerBus");
    GameObject* body = p.eng.CreateObject("Body", bus);
    auto* mod = Add<CylinderModifier>(p.eng, body);
    auto* inflate = Add<InflateBus>(p.eng, body);
    inflate->isPlayer = true;
    inflate->CylindifyObj = body;
    inflate->InflateStartPassenger = 2;  // so the second count swells
    // Links the bus to its swelling body, which carries both the modifier and the inflate
    // component.
    Add<PlayerController>(p.eng, bus)->AnimatedChild = body;
    p.eng.prefs().SetFloat("Capacity", 16);
    p.eng.Frame(0.02f);
    // Taken after the first frame, so the count made at the start is already included and the
    // difference below belongs to the upgrade.
    const float before = mod->radius;
    p.eng.Frame(0.02f);
    p.button->UpgradeThisButton();
    EXPECT_EQ(inflate->PlayerStartInflate, 6) << "reads the new capacity 21";
    // One count from the start and two from the purchase. Counts 2 and 3 reach the threshold of 2
    // set above, and the radius grows by 2 in all.
    EXPECT_EQ(inflate->preInflateCounbt, 3);
    EXPECT_FLOAT_EQ(mod->radius, before + 2);
}

}  // namespace
}  // namespace bl
