/*
 * Builds a small assets tree on disk and loads engines on it for the level tests. The first call
 * to LevelAssetsDir runs the build, which copies the real level templates and pictures and writes
 * the scene files and build list as JSON; later calls return the same path. World then makes an
 * engine on that folder, stores the given saved values and loads a scene, leaving the first frame
 * to the test. Its accessors look objects up by name at the time of the call, so they follow a
 * scene change.
 */
#include "level_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "level/Boot.h"
#include "support/TempPath.h"

namespace bl::test {

namespace fs = std::filesystem;

namespace {

// The parent folders are made first because an output stream does not create them. The stream is a
// temporary, so the file is closed before the function returns.
void WriteJson(const fs::path& p, const Json& j) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << j.dump(1);
}

Json WorldScene(const std::string& name) {
    // The leading null puts stage n at index n of ThisWorldLevels, so stage 1 is found at index 1.
    Json police = Json::array(), stages = Json::array({nullptr});
    Json objects = Json::array();
    // The two arrays are copied in here while they hold no references, so the loops below must
    // append to the copies inside "flow". They reach them by position: component 0 is
    // LevelsManager and component 1 is GameManager.
    Json flow = {{"template", "templates/level/LevelFlow.json"},
                 {"components",
                  {{{"type", "LevelsManager"}, {"fields", {{"ThisWorldLevels", stages}}}},
                   {{"type", "GameManager"}, {"fields", {{"MapPolice", police}}}}}}};
    for (int i = 1; i <= 3; ++i) {
        std::string id = "police" + std::to_string(i);
        flow["components"][1]["fields"]["MapPolice"].push_back({{"ref", id}});
        objects.push_back({{"id", id}, {"name", "MapPolice" + std::to_string(i)}, {"active", false}});
    }
    for (int i = 1; i <= 4; ++i) {
        std::string id = "stage" + std::to_string(i);
        flow["components"][0]["fields"]["ThisWorldLevels"].push_back({{"ref", id}});
        objects.push_back({{"id", id}, {"name", "Stage" + std::to_string(i)}, {"active", false}});
    }
    // Inserted only after both loops, since the insertion copies "flow" with the references it
    // holds by then.
    objects.insert(objects.begin(), flow);
    return {{"format", "busload-scene"}, {"name", name}, {"objects", objects}};
}

fs::path& Root() {
    static fs::path root = test::MakeTempDir("bl_level_");
    return root;
}

std::string Build() {
    const fs::path& root = Root();
    // Root() has already been called above, so its static path outlives this handler: exit work
    // runs in reverse order of registration. The error code overload keeps a failed removal from
    // throwing during exit.
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(Root(), ec);
    });
    fs::path data = root / "data";
    fs::path assets = root / "assets";
    fs::remove_all(root);
    fs::create_directories(data);
    ::setenv("BUSLOAD_DATA_DIR", data.c_str(), 1);

    fs::path real = BUSLOAD_ASSETS_DIR;
    for (const char* dir : {"templates/level", "sprites/level"}) {
        // Creating "sprites/level" also creates "sprites", which the picture copies below need
        // because copy_file makes no folders.
        fs::create_directories(assets / dir);
        fs::copy(real / dir, assets / dir, fs::copy_options::recursive);
    }
    for (int i = 0; i <= 6; ++i) {
        std::string n = "WorldPicture" + std::to_string(i);
        fs::path png = real / "sprites" / (n + ".png");
        if (fs::exists(png)) fs::copy_file(png, assets / "sprites" / (n + ".png"));
        else WriteJson(assets / "sprites" / (n + ".json"), {{"shape", "square"}});
    }
    // Boot takes index 0, so world n stands at index n of the list. Stage1Loop is kept out of it
    // and is listed by name instead.
    Json scenes = Json::array({"scenes/Boot.json"});
    for (int w = 1; w <= 6; ++w) {
        std::string n = "World" + std::to_string(w);
        scenes.push_back("scenes/" + n + ".json");
        WriteJson(assets / "scenes" / (n + ".json"), WorldScene(n));
    }
    WriteJson(assets / "scenes" / "Stage1Loop.json", WorldScene("Stage1Loop"));
    WriteJson(assets / "scenes" / "Boot.json",
              {{"format", "busload-scene"}, {"name", "Boot"}, {"objects", {{{"template", "templates/level/Boot.json"}}}}});
    WriteJson(assets / "build.json", {{"scenes", scenes}, {"named", {{"Stage1Loop", "scenes/Stage1Loop.json"}}}});
    return assets.string();
}

EngineConfig Config() {
    EngineConfig c;
    c.assetsDir = LevelAssetsDir();
    c.quietErrors = true;
    return c;
}

}  // namespace

const std::string& LevelAssetsDir() {
    static const std::string dir = Build();
    return dir;
}

World::World(const std::string& scene, const std::map<std::string, int>& ints,
             const std::map<std::string, float>& floats)
    : eng(Config()) {
    // Saved values go in before the scene loads, so that creation hooks already find them.
    for (auto& [k, v] : ints) eng.prefs().SetInt(k, v);
    for (auto& [k, v] : floats) eng.prefs().SetFloat(k, v);
    eng.loadBuildList();
    eng.LoadSceneNow(scene);
}

GameManager& World::gm() {
    auto* c = obj("LevelFlow")->GetComponent<GameManager>();
    EXPECT_NE(c, nullptr);
    return *c;
}
E3Panels& World::panels() { return *obj("LevelFlow")->GetComponent<E3Panels>(); }
LevelsManager& World::levels() { return *obj("LevelFlow")->GetComponent<LevelsManager>(); }

GameObject* World::obj(const std::string& name) {
    GameObject* o = eng.Find(name, true);
    if (!o) ADD_FAILURE() << "no object named " << name;
    return o;
}
TextLabel& World::label(const std::string& name) { return *obj(name)->GetComponent<TextLabel>(); }
Image& World::image(const std::string& name) { return *obj(name)->GetComponent<Image>(); }

void World::frames(int n, float dt) {
    for (int i = 0; i < n; ++i) eng.Frame(dt);
}

// Events without a level, whatever their name, are left out, and the order of recording is kept.
std::vector<std::string> World::sdkNotices() {
    std::vector<std::string> out;
    for (const Event& e : eng.events().ofKind("sdk")) {
        std::string ev = e.data.value("event", "");
        if (e.data.contains("level")) out.push_back(ev + ":" + std::to_string(e.data["level"].get<long long>()));
    }
    return out;
}

// The delay and the listener are set before Initialize, so readiness reported during that call
// still reaches Boot.
void World::sdkReady() {
    eng.sdk().readyAfterFrames = 0;
    eng.sdk().AddReadyListener(&Boot::OnCorvalenReady);
    eng.sdk().Initialize();
}

}  // namespace bl::test
