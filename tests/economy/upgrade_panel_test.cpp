// The upgrade panel of a world scene: its three buttons buy with the economy's prices, and the
// capacity button enlarges the bus on the spot.
#include <gtest/gtest.h>

#include "platform/Scenario.h"

namespace bl {
namespace {

// Finds a component in a dump. Objects sharing the name are searched until one has the type;
// without a match the result is null. The pointer leads into the dump, which must outlive it.
const Json* Component(const Json& dump, const std::string& object, const std::string& type) {
    for (const Json& o : dump["objects"])
        if (o["name"] == object)
            for (const Json& c : o["components"])
                if (c["type"] == type) return &c;
    return nullptr;
}

TEST(UpgradePanel, EachButtonBuysItsValue) {
    Json script = {{"scene", "World1"}, {"seed", 1}};
    script["prefs"] = {{"floats", {{"Cash", 1000}}}};
    // The panel gets 30 frames after the call before the first press. Two frames follow each
    // purchase, so the next button can take its tint from the reduced cash.
    script["steps"] = Json::array({{{"frames", 10}},
                                   {{"call", "E3Panels.ShowUpgradePanel"}, {"frames", 30}},
                                   {{"press", "UpgradeCapacity"}, {"frames", 2}},
                                   {{"press", "UpgradeSpeed"}, {"frames", 2}},
                                   {{"press", "UpgradeEarnings"}, {"frames", 2}}});
    ScenarioResult r = RunScenario(script, BUSLOAD_ASSETS_DIR);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.dump["notes"].empty()) << r.dump["notes"].dump();
    const Json& f = r.dump["prefs"]["floats"];
    EXPECT_EQ(f["Capacity"], 20);
    // 10.5 and 1.25 are exact in binary floating point, so plain equality is enough.
    EXPECT_EQ(f["BusSpeed"], 10.5);
    EXPECT_EQ(f["Earnings"], 1.25);
    // The three purchases cost 150, 200 and 250, which leaves 400.
    EXPECT_EQ(f["Cash"], 1000 - 150 - 200 - 250);
    EXPECT_EQ(f["CapacityCurrentPrice"], 225);
    EXPECT_EQ(f["EarningsUpgradeLevel"], 2);
    const Json* inflate = Component(r.dump, "Body", "InflateBus");
    ASSERT_NE(inflate, nullptr);
    EXPECT_EQ(inflate->at("fields")["preInflateCounbt"], 3) << "one count at the start, two for the upgrade";
    EXPECT_EQ(inflate->at("fields")["PlayerStartInflate"], 5);
}

}  // namespace
}  // namespace bl
