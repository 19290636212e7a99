// The rivals in the window, on level 3 of the real content: the body in its paint, its seated
// passengers, the flash, the bash effect and the name tag, whose text faces the camera and is
// big enough to read at 540 x 960.
#include <cstdlib>
#include <filesystem>

#include "bus/CollectRiders.h"
#include "effects/MaterialEmissionTransition.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/ui/TextLabel.h"
#include "render/render_fixture.h"
#include "rivals/AiPlayerController.h"

namespace bl::test {
namespace {

// Sets up a running level with a loaded rival, then checks what is drawn by capturing a frame,
// changing one thing, capturing again and counting the pixels that differ. The stages of the test
// share one window, one camera and one pixel buffer, which a new capture overwrites, so a frame
// needed later is copied first. The order counts: the body's brightness is measured before the
// flash starts, and the camera is put back over the rival after a step.
class RivalScreenshotTest : public WindowTest {};

TEST_F(RivalScreenshotTest, ARivalWithItsLoadFlashAndBashEffectAndAReadableNameTag) {
    loadLevel(1, 3);
    open();
    ASSERT_NO_FATAL_FAILURE(steps(10));
    ASSERT_TRUE(engine->CallOperation("GameManager.StartTheGame"));
    ASSERT_NO_FATAL_FAILURE(steps(30));
    GameObject* rival = engine->Find("RivalBus1");
    ASSERT_NE(rival, nullptr);
    ASSERT_TRUE(rival->activeInHierarchy());
    // A few passengers on board.
    auto* riders = rival->GetComponent<CollectRiders>();
    for (const char* m : {"PassengerBlue", "PassengerOrange", "PassengerPurple", "PassengerBlue", "PassengerBlue"}) {
        GameObject* p = engine->Instantiate(engine->Template("templates/people/WaitingPassenger.json"), {300, 2.039f, 300}, Quat());
        ASSERT_TRUE(window->step(1.0f / 60));
        p->child(1)->GetComponent<SkinnedMeshRenderer>()->setMaterial(engine->resources().get<Material>(m));
        // Boards the passenger by calling the trigger handler directly, so the rival needn't drive
        // to where it was spawned.
        riders->OnTriggerEnter(*p->GetComponent<Collider>());
    }
    ASSERT_EQ(riders->Collected, 5);
    ASSERT_TRUE(window->step(1.0f / 60));

    // The follow camera's view over the rival.
    Camera* cam = Camera::Main(*engine);
    GameObject* bus = engine->Find("PlayerBus");
    // Only the camera's position is moved, by the same world-space offset it had from the bus, so
    // its angle stays as it was.
    const Vec3 offset = cam->gameObject()->position() - bus->position();
    cam->gameObject()->setPosition(rival->position() + offset);
    GameObject* tag = rival->FindChild("NameTag");
    ASSERT_NE(tag, nullptr);
    auto* label = tag->GetComponent<TextLabel>();
    ASSERT_FALSE(label->text.empty()) << "the tag drew a name";
    const std::string name = label->text;

    // A plain sum over a square of 2r + 1 pixels a side (169 pixels for r = 6), so two results
    // compare only when taken with the same r.
    auto bright = [&](Vec3 world, int r) {
        Vec3 s = cam->WorldToScreenPoint(world, 540, 960);
        float sum = 0;
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                Color c = pixel(static_cast<int>(s.x) + dx, static_cast<int>(s.y) + dy);
                sum += c.r + c.g + c.b;
            }
        return sum;
    };
    capture();
    std::vector<uint8_t> withName = pixels;
    const float body = bright(rival->position() + Vec3{0, 0.6f, 0}, 6);
    if (const char* dir = std::getenv("BUSLOAD_DATA_DIR")) {
        std::filesystem::create_directories(dir);
        std::string err;
        window->screenshot(std::string(dir) + "/rival.png", &err);
    }

    // The tag's text: the pixels it changes lie around the tag and span a readable height.
    label->text.clear();
    capture();
    const std::vector<uint8_t> without = pixels;
    int changed = 0, top = 960, bottom = 0;
    auto compare = [&](const std::vector<uint8_t>& with) {
        // With no changed pixel these starting values leave bottom - top at -960, which fails the
        // height check.
        changed = 0, top = 960, bottom = 0;
        for (int y = 0; y < 960; ++y)
            for (int x = 0; x < 540; ++x) {
                size_t i = (static_cast<size_t>(y) * 540 + static_cast<size_t>(x)) * 4;
                // Red and green differences are added: 40 and 25 make 65 and count, 30 and 30 make
                // 60 and don't.
                if (std::abs(with[i] - without[i]) + std::abs(with[i + 1] - without[i + 1]) > 60) {
                    ++changed;
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
            }
    };
    label->text = name;
    // Turned edge-on to the camera, the text still faces it.
    const Quat kept = tag->rotation();
    tag->setRotation(Euler({0, 90, 0}));
    capture();
    compare(pixels);
    EXPECT_GT(changed, 300) << "the text faces the camera whatever the tag's rotation";
    tag->setRotation(kept);
    // Compared last, so that top and bottom below describe the tag as it normally stands, not the
    // turned one.
    compare(withName);
    EXPECT_GT(changed, 300) << "the name is drawn";
    EXPECT_GE(bottom - top, 18) << "letters at least 18 pixels tall";
    Vec3 at = cam->WorldToScreenPoint(tag->position(), 540, 960);
    // Screen points count y from the bottom, buffer rows from the top: at.y = 600 is row 360, so
    // text from row 330 to 352, with its middle at 341, passes.
    EXPECT_NEAR((top + bottom) * 0.5f, 960 - at.y, 40) << "around the tag";

    // The flash lights the body up; the bash effect shows over it.
    auto* flash = rival->GetComponent<AiPlayerController>()->AnimatedChild->GetComponent<MaterialEmissionTransition>();
    flash->StartFlashingNow();
    ASSERT_TRUE(window->step(1.0f / 60));
    cam->gameObject()->setPosition(rival->position() + offset);
    capture();
    EXPECT_GT(bright(rival->position() + Vec3{0, 0.6f, 0}, 6), body * 1.2f) << "the flash brightens the body";
    GameObject* fx = rival->GetComponent<AiPlayerController>()->BashFx.get();
    ASSERT_NE(fx, nullptr);
    ASSERT_TRUE(window->step(1.0f / 60));
    cam->gameObject()->setPosition(rival->position() + offset);
    capture();
    std::vector<uint8_t> before = pixels;
    // No step runs between the two captures, so the rival and camera stay put and the difference
    // is down to the copy.
    GameObject* copy = engine->Instantiate(fx, rival->position(), fx->rotation());
    capture();
    int fxChanged = 0;
    // The comparison binds looser than the sums but tighter than +=, so a pixel adds 0 or 1, not
    // its difference.
    for (size_t i = 0; i < pixels.size(); i += 4) fxChanged += std::abs(pixels[i] - before[i]) + std::abs(pixels[i + 2] - before[i + 2]) > 60;
    EXPECT_GT(fxChanged, 1000) << "the bash effect is drawn";
    if (const char* dir = std::getenv("BUSLOAD_DATA_DIR")) {
        std::string err;
        window->screenshot(std::string(dir) + "/rival_clash.png", &err);
    }
    // The copy is placed at the rival's position but isn't attached to it.
    EXPECT_EQ(copy->parent(), nullptr);
}

}  // namespace
}  // namespace bl::test
