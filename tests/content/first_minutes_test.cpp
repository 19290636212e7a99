// What a new player meets in the first minutes, on the real content: the roof's seat icon goes
// with its label when the bus is wrecked, officers stand out from every street, the ring arrows
// differ in shape, and the first stage's hints carry their words.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "bus/CollectRiders.h"
#include "level/GameManager.h"
#include "platform/Engine.h"
#include "platform/render/Material.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UISystem.h"
#include "town/WorldRecipe.h"

namespace bl {
namespace {

// Loads the real scenes into an engine and checks what they show: labels, icons, colours and hint
// texts. Each test builds its own Town, which sets the progress, loads a scene and then steps
// frames by hand, so nothing moves between two checks unless the test asks for it. The assets come
// from the environment variable when it is set and not empty, otherwise from the path compiled in.
// ToLab and DeltaE turn colours into distances close to what the eye sees, for the officers' test.
std::string AssetsDir() {
    const char* env = std::getenv("BUSLOAD_ASSETS_DIR");
    return env && *env ? env : BUSLOAD_ASSETS_DIR;
}

struct Town {
    Engine eng{EngineConfig{.assetsDir = AssetsDir(), .seed = 3, .quietErrors = true}};
    explicit Town(const std::string& scene = "World1") {
        // Progress counts four stages to a world, so 1 is the first stage of World1. It is set
        // before the scene loads, so that whatever reads it while loading finds it there.
        eng.prefs().SetInt("Progress", 1);
        eng.loadBuildList();
        eng.LoadSceneNow(scene);
    }
    GameObject* obj(const std::string& n) {
        GameObject* o = eng.Find(n, true);
        // This marks the test as failed but does not stop it, so a missing name still reaches the
        // caller as null.
        if (!o) ADD_FAILURE() << "no object named " << n;
        return o;
    }
    void frames(int n) {
        // Fixed steps of 1/60 s, whatever the real time taken: frames(10) is a sixth of a second
        // of play.
        for (int i = 0; i < n; ++i) eng.Frame(1.0f / 60);
    }
};

TEST(FirstMinutes, TheRoofSeatIconGoesWithItsLabelWhenTheBusIsWrecked) {
    Town t;
    t.frames(10);
    ASSERT_TRUE(UISystem::PressByName(t.eng, "StartGameButton"));
    t.frames(3);
    GameObject* bus = t.obj("PlayerBus");
    // The icon is a child of the label with a renderer of its own, so emptying the label's text
    // does not hide it; the test therefore follows both.
    auto* icon = bus->FindChild("CapacityLabel")->FindChild("CapacitySeatIcon")->GetComponent<SpriteRenderer>();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(bus->FindChild("CapacityLabel")->GetComponent<TextLabel>()->text, "0/16");
    EXPECT_TRUE(icon->enabled() && icon->gameObject()->activeInHierarchy()) << "beside the load while playing";
    auto* riders = bus->GetComponent<CollectRiders>();
    // No frame runs between the blows, so the calls themselves must bring the level to failure,
    // which the next line makes sure of.
    for (int i = 0; i < 26; ++i) riders->TakeHeathOff();
    ASSERT_TRUE(GameManager::LevelFailed);
    // One frame is allowed for the label and the icon to react to the wreck.
    t.frames(1);
    EXPECT_EQ(bus->FindChild("CapacityLabel")->GetComponent<TextLabel>()->text, "");
    EXPECT_FALSE(icon->enabled()) << "no lone seat over the wreck";
}

// CIE L*a*b* of an sRGB colour (D65).
struct Lab {
    float l, a, b;
};
// Undoes the sRGB curve, goes to XYZ relative to the white point, then to Lab; alpha is not read.
// White (1, 1, 1) gives y = 1 and so l = 100, with a and b close to 0.
Lab ToLab(Color c) {
    auto lin = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    const float r = lin(c.r), g = lin(c.g), b = lin(c.b);
    const float x = (0.4124f * r + 0.3576f * g + 0.1805f * b) / 0.95047f;
    const float y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
    const float z = (0.0193f * r + 0.1192f * g + 0.9505f * b) / 1.08883f;
    // The straight piece near zero keeps black at exactly l = 0: f(0) is 16/116, and 116 times
    // that less 16 is 0.
    auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}
// Plain straight-line distance in Lab, where black and white lie 100 apart; that is the scale for
// the limit of 40 used below.
float DeltaE(Color p, Color q) {
    const Lab a = ToLab(p), b = ToLab(q);
    return std::sqrt((a.l - b.l) * (a.l - b.l) + (a.a - b.a) * (a.a - b.a) + (a.b - b.b) * (a.b - b.b));
}

TEST(FirstMinutes, OfficersStandOutFromEveryWorldsRoadAndPavement) {
    Town t;
    GameObject* chaser = t.eng.Template("templates/police/PoliceNavigator.json");
    ASSERT_NE(chaser, nullptr);
    int officers = 0;
    for (auto& ch : chaser->children()) {
        if (ch->tag() != "copMan") continue;
        ++officers;
        // The uniform is read from the officer's second child, so the order of the children in the
        // template matters here.
        auto* body = ch->children().at(1)->GetComponent<SkinnedMeshRenderer>();
        ASSERT_TRUE(body && body->sharedMaterial);
        const Color uniform = body->sharedMaterial->color;
        // Bright and vivid, not a dark uniform that sinks into the asphalt.
        EXPECT_GT(ToLab(uniform).l, 70) << "officer's lightness";
        // Chroma is the distance from the grey axis: any grey comes out near 0, however bright it
        // is.
        EXPECT_GT(std::hypot(ToLab(uniform).a, ToLab(uniform).b), 60) << "officer's chroma";
        for (const contentgen::WorldRecipe& r : contentgen::WorldRecipes()) {
            EXPECT_GT(DeltaE(uniform, r.theme.road), 40) << r.scene << " road";
            EXPECT_GT(DeltaE(uniform, r.theme.pavement), 40) << r.scene << " pavement";
        }
    }
    // Without this count the test would pass with nothing checked if no child carried the tag.
    EXPECT_EQ(officers, 2);
}

TEST(FirstMinutes, TheRingArrowsDifferInShapeAndKeepTheirRingsColours) {
    Town t;
    GameObject* arrows = t.obj("PlayerBus")->FindChild("GuideArrows");
    ASSERT_NE(arrows, nullptr);
    std::set<std::string> pictures;
    for (const char* name : {"RingArrowBlue", "RingArrowOrange", "RingArrowPurple"}) {
        auto* sr = arrows->FindChild(name)->GetComponent<SpriteRenderer>();
        ASSERT_TRUE(sr && sr->sprite) << name;
        EXPECT_FALSE(sr->sprite->imagePath.empty()) << name << " is a picture of its own, not the plain arrow";
        // Equal paths collapse into one entry, so a set of three proves that no two arrows share a
        // picture.
        pictures.insert(sr->sprite->imagePath);
    }
    EXPECT_EQ(pictures.size(), 3u) << "one picture per ring";
    // Their tints are the passengers' colours, which the ring rule and the shape assist compare.
    const char* mats[3] = {"PassengerBlue", "PassengerOrange", "PassengerPurple"};
    // Paired by index with the materials above, so both lists must keep the same order.
    const char* names[3] = {"RingArrowBlue", "RingArrowOrange", "RingArrowPurple"};
    for (int k = 0; k < 3; ++k) {
        // The cast gives null when the resource is absent or is not a material, and the check
        // below stops the test before it is used.
        auto m = std::dynamic_pointer_cast<Material>(t.eng.resources().get("material", mats[k]));
        ASSERT_TRUE(m) << mats[k];
        EXPECT_TRUE(ColorEquals(arrows->FindChild(names[k])->GetComponent<SpriteRenderer>()->color, m->color)) << names[k];
    }
}

TEST(FirstMinutes, TheFirstStagesHintsSayWhatToDo) {
    Town t;
    const std::pair<const char*, const char*> hints[] = {
        {"PickUpHintText", "PICK UP THE WAITING PEOPLE"},
        {"DropOffHintText", "DRIVE INTO THE RING OF THEIR COLOUR AND STAY"}};
    for (auto [name, words] : hints) {
        GameObject* o = t.obj(name);
        ASSERT_NE(o, nullptr);
        // The whole text must match, capitals included, so rewording a hint in the content means
        // changing it here too.
        EXPECT_EQ(o->GetComponent<TextLabel>()->text, words);
    }
    // The words come and go with their hint, which the tutorial switches as before.
    EXPECT_EQ(t.obj("PickUpHintText")->parent()->parent()->parent()->name(), "PickUpHint");
    EXPECT_EQ(t.obj("DropOffHintText")->parent()->parent()->parent()->name(), "DropOffHint");
}

}  // namespace
}  // namespace bl
