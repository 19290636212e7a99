// A screenshot of a town scene: the picture is not blank, and where the waiting passengers stand
// their colours (blue, orange, purple) show.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "render/render_fixture.h"

namespace bl::test {
namespace {

// The same hue: both colours scaled to a largest channel of 1 agree within a tolerance (light and
// shadow change brightness, not the passenger's colour).
bool sameHue(Color pixel, Color albedo) {
    float pm = std::max({pixel.r, pixel.g, pixel.b}), am = std::max({albedo.r, albedo.g, albedo.b});
    if (pm < 0.08f) return false;
    return std::fabs(pixel.r / pm - albedo.r / am) < 0.2f && std::fabs(pixel.g / pm - albedo.g / am) < 0.2f &&
           std::fabs(pixel.b / pm - albedo.b / am) < 0.2f;
}

class WorldScreenshotTest : public WindowTest {};

TEST_F(WorldScreenshotTest, AWorldSceneIsNotBlankAndShowsThePassengerColoursWherePassengersStand) {
    if (!std::filesystem::exists(std::string(BUSLOAD_ASSETS_DIR) + "/scenes/World1.json"))
        GTEST_SKIP() << "no town scene generated yet";
    // The third stage of the first world has passengers of all three colours.
    loadLevel(1, 3);
    open();
    ASSERT_NO_FATAL_FAILURE(steps(10));
    capture();

    // Not blank: many distinct colours, not one flat fill.
    std::set<uint32_t> colours;
    for (size_t i = 0; i < pixels.size(); i += 4 * 97)
        colours.insert((pixels[i] >> 3) << 10 | (pixels[i + 1] >> 3) << 5 | (pixels[i + 2] >> 3));
    EXPECT_GT(colours.size(), 40u);

    Camera* cam = Camera::Main(*engine);
    GameObject* bus = engine->Find("PlayerBus");
    ASSERT_NE(cam, nullptr);
    ASSERT_NE(bus, nullptr);
    const Vec3 offset = cam->gameObject()->position() - bus->position();
    const std::vector<Color> wanted = {engine->resources().get<Material>("PassengerBlue")->color,
                                       engine->resources().get<Material>("PassengerOrange")->color,
                                       engine->resources().get<Material>("PassengerPurple")->color};
    auto colourOf = [&](GameObject* man) {
        auto* body = man->GetComponentInChildren<SkinnedMeshRenderer>();
        if (body && body->sharedMaterial)
            for (int k = 0; k < 3; ++k)
                if (ColorEquals(body->sharedMaterial->color, wanted[k])) return k;
        return -1;
    };
    // Whether the figure's middle (about 0.9 above its feet) shows its colour on screen.
    auto shows = [&](GameObject* man, int which, bool& inView) {
        Vec3 s = cam->WorldToScreenPoint(man->position() + Vec3{0, 0.9f, 0}, 540, 960);
        inView = s.z > 0 && s.x >= 8 && s.x <= 531 && s.y >= 8 && s.y <= 951;
        if (!inView) return false;
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx)
                if (sameHue(pixel(static_cast<int>(s.x) + dx, static_cast<int>(s.y) + dy), wanted[which])) return true;
        return false;
    };

    // Whether nothing solid (a building, a tree) stands between the camera, placed as if the bus
    // stood by the passenger, and the passenger's middle.
    auto clearView = [&](GameObject* man) {
        const Vec3 middle = man->position() + Vec3{0, 0.9f, 0}, eye = man->position() + offset;
        return !PhysicsWorld::Of(*engine).Raycast(eye, (middle - eye).normalized(), Distance(eye, middle) - 0.5f);
    };

    // For each colour, the follow camera's view over the first waiting passenger of that colour
    // in clear view, as if the bus stood there.
    const char* names[3] = {"blue", "orange", "purple"};
    int inViewTotal = 0, shownTotal = 0;
    for (int k = 0; k < 3; ++k) {
        GameObject* target = nullptr;
        for (GameObject* man : engine->FindGameObjectsWithTag("WaitingMan"))
            if (colourOf(man) == k && clearView(man)) {
                target = man;
                break;
            }
        ASSERT_NE(target, nullptr) << "no " << names[k] << " passenger waiting";
        cam->gameObject()->setPosition(target->position() + offset);
        capture();
        bool inView = false;
        EXPECT_TRUE(shows(target, k, inView)) << names[k] << " passenger " << target->name();
        EXPECT_TRUE(inView);
        for (GameObject* man : engine->FindGameObjectsWithTag("WaitingMan")) {
            int c = colourOf(man);
            if (c < 0) continue;
            bool shown = shows(man, c, inView);
            inViewTotal += inView;
            shownTotal += shown;
        }
    }
    // Most passengers in view show their colour (a few hide behind trees, roofs or the interface).
    EXPECT_GE(shownTotal * 10, inViewTotal * 6) << shownTotal << " of " << inViewTotal;
}

}  // namespace
}  // namespace bl::test
