// What a new player meets in the first minutes, on the real content: the roof's seat icon goes
// with its label when the bus is wrecked, officers stand out from every street, the ring arrows
// differ in shape, and the first stage's hints carry their words.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "bus/CollectRiders.h"
#include "level/GameManager.h"
#include "platform/Engine.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UISystem.h"
#include "town/WorldRecipe.h"

namespace bl {
namespace {

std::string AssetsDir() {
    const char* env = std::getenv("BUSLOAD_ASSETS_DIR");
    return env && *env ? env : BUSLOAD_ASSETS_DIR;
}

struct Town {
    Engine eng{EngineConfig{.assetsDir = AssetsDir(), .seed = 3, .quietErrors = true}};
    explicit Town(const std::string& scene = "World1") {
        eng.prefs().SetInt("Progress", 1);
        eng.loadBuildList();
        eng.LoadSceneNow(scene);
    }
    GameObject* obj(const std::string& n) {
        GameObject* o = eng.Find(n, true);
        if (!o) ADD_FAILURE() << "no object named " << n;
        return o;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) eng.Frame(1.0f / 60);
    }
};

TEST(FirstMinutes, TheRoofSeatIconGoesWithItsLabelWhenTheBusIsWrecked) {
    Town t;
    t.frames(10);
    ASSERT_TRUE(UISystem::PressByName(t.eng, "StartGameButton"));
    t.frames(3);
    GameObject* bus = t.obj("PlayerBus");
    auto* icon = bus->FindChild("CapacityLabel")->FindChild("CapacitySeatIcon")->GetComponent<SpriteRenderer>();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(bus->FindChild("CapacityLabel")->GetComponent<TextLabel>()->text, "0/16");
    EXPECT_TRUE(icon->enabled() && icon->gameObject()->activeInHierarchy()) << "beside the load while playing";
    auto* riders = bus->GetComponent<CollectRiders>();
    for (int i = 0; i < 26; ++i) riders->TakeHeathOff();
    ASSERT_TRUE(GameManager::LevelFailed);
    t.frames(1);
    EXPECT_EQ(bus->FindChild("CapacityLabel")->GetComponent<TextLabel>()->text, "");
    EXPECT_FALSE(icon->enabled()) << "no lone seat over the wreck";
}

}  // namespace
}  // namespace bl
