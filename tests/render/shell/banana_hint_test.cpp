// The first banana the player sees gets a one-line hint, once: its seen-flag is kept in the
// window's settings file (not the game's store), so neither a later banana nor a later run shows
// it again.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/TypeInfo.h"
#include "render/render_fixture.h"
#include "support/TempPath.h"

namespace bl::test {
namespace {

class BananaHintTest : public WindowTest {};

GameObject* AnyBanana(Engine& e) {
    const TypeInfo* t = Registry::get().find("Banana");
    if (!t) return nullptr;
    for (Component* c : e.componentsOfType(*t))
        if (c) return c->gameObject();
    return nullptr;
}

TEST_F(BananaHintTest, TheFirstBananaOnScreenShowsItsHintOnceAndTheFlagIsKeptInTheSettingsFile) {
    if (!std::filesystem::exists(std::string(BUSLOAD_ASSETS_DIR) + "/scenes/World1.json")) GTEST_SKIP();
    const std::filesystem::path dir = MakeTempDir("busload-banana-hint-");
    const std::string file = (dir / "settings.json").string();
    loadLevel(1, 1);
    open();
    window->settings() = Settings{};
    window->settings().setPath(file);
    steps(10);  // the level counts its passengers before it can start
    ASSERT_TRUE(engine->CallOperation("GameManager.StartTheGame"));
    steps(5);
    GameObject* banana = AnyBanana(*engine);
    ASSERT_NE(banana, nullptr);
    GameObject* bus = engine->Find("PlayerBus");
    ASSERT_NE(bus, nullptr);
    // Out of sight: no hint.
    for (GameObject* o = banana; o; o = o->parent()) o->SetActive(true);  // chosen or not
    banana->setPosition(bus->position() + Vec3{400, 0, 400});
    steps(2);
    EXPECT_EQ(window->bananaHint(), 0);
    EXPECT_FALSE(window->settings().bananaHintSeen);
    // In front of the bus: the hint shows, and the flag is in the file at once.
    banana->setPosition(bus->position() + Vec3{0, 0.5f, 0});
    steps(2);
    EXPECT_GT(window->bananaHint(), 0);
    Settings read;
    read.load(file);
    EXPECT_TRUE(read.bananaHintSeen);
    EXPECT_EQ(engine->prefs().GetInt("bananaHint"), 0);  // nothing in the game's store
    // It goes after a few seconds and does not come back for the same or another banana.
    steps(300);
    EXPECT_EQ(window->bananaHint(), 0);
    banana->setPosition(bus->position() + Vec3{1, 0.5f, 1});
    steps(2);
    EXPECT_EQ(window->bananaHint(), 0);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace bl::test
