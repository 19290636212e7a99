// A world label's icon goes with its text: the roof's seat icon beside the load label shows
// while the label has a text and is gone when the label empties at the end of a level (a lost
// level's wreck keeps no lone seat over it).
#include <filesystem>

#include "platform/Scenario.h"
#include "platform/render/SpriteRenderer.h"
#include "render/render_fixture.h"

namespace bl::test {
namespace {

class LabelIconTest : public WindowTest {
protected:
    // Pixels that change when the icon's renderer is switched off.
    int iconPixels(SpriteRenderer* icon) {
        capture();
        const std::vector<uint8_t> with = pixels;
        icon->setEnabled(false);
        capture();
        icon->setEnabled(true);
        int n = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            n += pixels[i] != with[i] || pixels[i + 1] != with[i + 1] || pixels[i + 2] != with[i + 2];
        return n;
    }
};

TEST_F(LabelIconTest, TheRoofsSeatIconGoesWithItsLabelsText) {
    if (!std::filesystem::exists(std::string(BUSLOAD_ASSETS_DIR) + "/scenes/World1.json")) GTEST_SKIP();
    loadLevel(1, 1);
    open();
    steps(10);
    ASSERT_TRUE(engine->CallOperation("GameManager.StartTheGame"));
    steps(5);
    GameObject* icon = engine->Find("CapacitySeatIcon");
    ASSERT_NE(icon, nullptr);
    auto* sprite = icon->GetComponent<SpriteRenderer>();
    ASSERT_NE(sprite, nullptr);
    EXPECT_GT(iconPixels(sprite), 20) << "the seat shows beside \"0/16\"";
    Json notes;
    RunSteps(*engine, Json::parse(R"([{"set": "GameManager.LevelFailed", "value": true}, {"frames": 1}])"), 1.0f / 60, {},
             notes);
    steps(1);
    ASSERT_TRUE(engine->Find("CapacityLabel")->GetComponent<TextLabel>()->text.empty());
    EXPECT_EQ(iconPixels(sprite), 0) << "no lone seat once the label is empty";
}

}  // namespace
}  // namespace bl::test
