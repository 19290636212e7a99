// The roof's load label: its seat icon goes with its text (gone when the label empties at the
// end of a level, so a lost level's wreck keeps no lone seat over it), and the label draws over
// whatever stands between it and the camera (a tree burst, an emoji).
#include <filesystem>

#include "platform/Scenario.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PrimitiveFactory.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/TextLabel.h"
#include "render/render_fixture.h"

namespace bl::test {
namespace {

class LabelIconTest : public WindowTest {
protected:
    // Level 1 in the window, started, a few frames in.
    void startLevelOne() {
        loadLevel(1, 1);
        open();
        steps(10);
        ASSERT_TRUE(engine->CallOperation("GameManager.StartTheGame"));
        steps(5);
    }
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
    ASSERT_NO_FATAL_FAILURE(startLevelOne());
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

TEST_F(LabelIconTest, TheRoofLabelDrawsOverWhatStandsBeforeIt) {
    if (!std::filesystem::exists(std::string(BUSLOAD_ASSETS_DIR) + "/scenes/World1.json")) GTEST_SKIP();
    ASSERT_NO_FATAL_FAILURE(startLevelOne());
    GameObject* labelObject = engine->Find("CapacityLabel");
    ASSERT_NE(labelObject, nullptr);
    auto* label = labelObject->GetComponent<TextLabel>();
    // A solid block halfway between the camera and the label, wide enough to hide all of it (the
    // cut-away, which would open it around the bus, off).
    window->scene().options.cutAways = false;
    const Vec3 cam = Camera::Main(*engine)->gameObject()->position(), at = labelObject->position();
    GameObject* block = PrimitiveFactory::CreatePrimitive(*engine, PrimitiveType::Cube);
    block->setPosition(at + (cam - at) * 0.5f);
    block->localScale = {8, 8, 8};
    block->GetComponent<MeshRenderer>()->setMaterial(std::make_shared<Material>("unlit", Color{0.2f, 0.6f, 0.2f, 1}));
    steps(1);
    const std::string text = label->text;
    ASSERT_FALSE(text.empty());
    capture();
    const std::vector<uint8_t> with = pixels;
    label->text.clear();
    capture();
    label->text = text;
    int n = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        n += pixels[i] != with[i] || pixels[i + 1] != with[i + 1] || pixels[i + 2] != with[i + 2];
    EXPECT_GT(n, 200) << "the label's pixels show over the block";
    // Amber, not the interface counter's white: among the label's own pixels, amber ones and
    // no white ones.
    int amber = 0, white = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        if (pixels[i] == with[i] && pixels[i + 1] == with[i + 1] && pixels[i + 2] == with[i + 2]) continue;
        amber += with[i] > 220 && with[i + 1] > 170 && with[i + 1] < 225 && with[i + 2] < 110;
        white += with[i] > 235 && with[i + 1] > 235 && with[i + 2] > 235;
    }
    EXPECT_GT(amber, 100);
    EXPECT_EQ(white, 0);
}

}  // namespace
}  // namespace bl::test
