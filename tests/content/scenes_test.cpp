// The generated scenes hold what the game looks up: the build list, every scene loading and
// running without an error, and in each world scene the tags, names and references the
// behaviours rely on (rings, bus, markers, police groups, stages with enough passengers in the
// level's colours, the tutorial hints). Behaviours that are not in the build yet are checked
// through their fields by name once they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "platform/Engine.h"
#include "platform/audio/AudioSource.h"
#include "platform/nav/Navigation.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleMover.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Sprite.h"

namespace bl {
namespace {

// The assets folder: BUSLOAD_ASSETS_DIR from the environment (ctest sets it), else the build's.
std::string AssetsDir() {
    const char* env = std::getenv("BUSLOAD_ASSETS_DIR");
    return env && *env ? env : BUSLOAD_ASSETS_DIR;
}

EngineConfig Config() { return EngineConfig{.assetsDir = AssetsDir(), .seed = 3, .quietErrors = true}; }

Json ReadAsset(const std::string& rel) {
    std::ifstream in(AssetsDir() + "/" + rel);
    std::stringstream ss;
    ss << in.rdbuf();
    return Json::parse(ss.str());
}

// Every object of the hierarchy, inactive ones included.
void Walk(GameObject* o, const std::function<void(GameObject*)>& f) {
    f(o);
    for (auto& c : o->children()) Walk(c.get(), f);
}

GameObject* Root(Engine& e, const std::string& name) {
    for (GameObject* r : e.roots())
        if (r->name() == name) return r;
    return nullptr;
}

GameObject* Descendant(GameObject* root, const std::string& name) {
    GameObject* found = nullptr;
    Walk(root, [&](GameObject* o) {
        if (!found && o->name() == name) found = o;
    });
    return found;
}

// A public field of a component given by type name, as the state dump writes it (objects by
// name); null when the type is not in this build or the object lacks the component.
Json Field(GameObject* o, const std::string& type, const std::string& field) {
    const TypeInfo* t = Registry::get().find(type);
    if (!t || !o) return nullptr;
    Component* c = o->GetComponent(*t);
    if (!c) return nullptr;
    const FieldDesc* f = t->findField(field);
    if (!f) return nullptr;
    DumpCtx ctx{[](const GameObject* g) { return g ? Json(g->name()) : Json(); }};
    return f->write(*c, ctx);
}

// Every behaviour the content is checked for is in the build: a missing one fails the test
// rather than skipping the checks of its content.
bool Has(const std::string& type) {
    const bool has = Registry::get().find(type) != nullptr;
    EXPECT_TRUE(has) << "no component type " << type << " in the build";
    return has;
}

std::string Errors(Engine& e) {
    std::string all;
    for (const auto& m : e.log().errors()) all += "\n  " + m;
    return all;
}

int Target(int level) {
    const int table[] = {16, 32, 40, 50, 60, 70, 80};
    return level >= 1 && level <= 7 ? table[level - 1] : 100;
}

struct World {
    const char* scene;
    int firstLevel;
};
const World kWorlds[] = {{"World1", 1},  {"World2", 5},  {"World3", 9},     {"World4", 13},
                         {"World5", 17}, {"World6", 21}, {"Stage1Loop", 25}};

TEST(ContentBuildList, BootThenSixWorldsAndTheLoopScene) {
    Json b = ReadAsset("build.json");
    ASSERT_EQ(b["scenes"].size(), 7u);
    EXPECT_EQ(b["scenes"][0], "scenes/Boot.json");
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(b["scenes"][i], "scenes/World" + std::to_string(i) + ".json");
    EXPECT_EQ(b["named"]["Stage1Loop"], "scenes/Stage1Loop.json");
}

TEST(ContentBootScene, HoldsTheBootObjectAndRuns) {
    Engine eng(Config());
    eng.loadBuildList();
    ASSERT_NO_THROW(eng.LoadSceneNow("scenes/Boot.json"));
    GameObject* boot = eng.Find("Boot");
    ASSERT_TRUE(boot);
    if (Has("Boot")) {
        EXPECT_TRUE(boot->GetComponent(*Registry::get().find("Boot")));
    }
    for (int i = 0; i < 3; ++i) eng.Frame(0.02f);
    EXPECT_TRUE(eng.log().errors().empty()) << Errors(eng);
}

class WorldScene : public testing::TestWithParam<World> {
protected:
    Engine eng{Config()};
    void SetUp() override {
        eng.loadBuildList();
        ASSERT_NO_THROW(eng.LoadSceneNow(std::string("scenes/") + GetParam().scene + ".json"));
    }
};

TEST_P(WorldScene, LoadsAndRunsWithoutAnError) {
    for (int i = 0; i < 5; ++i) eng.Frame(0.02f);
    EXPECT_TRUE(eng.log().errors().empty()) << Errors(eng);
    for (const char* r : {"LevelFlow", "Town", "Stage1", "Stage2", "Stage3", "Stage4", "PlayerBus", "Main Camera"})
        EXPECT_TRUE(Root(eng, r)) << r;
}

TEST_P(WorldScene, BusRingsAndNamedObjectsAreWhereTheGameLooksForThem) {
    GameObject* bus = eng.Find("PlayerBus");
    ASSERT_TRUE(bus);
    EXPECT_EQ(bus->tag(), "bus");
    EXPECT_EQ(bus->position().y, 2.339205f);

    EXPECT_EQ(eng.CountWithTag("DropOff"), 3u);
    for (const char* name : {"DropCircleBlue", "DropCircleOrange", "DropCirclePurple"}) {
        GameObject* ring = eng.Find(name);
        ASSERT_TRUE(ring) << name;
        EXPECT_EQ(ring->tag(), "DropOff");
        // A rival must get within 1 of the ring's centre, height included: the ring lies on the ground.
        EXPECT_NEAR(ring->position().y, 2.04f, 0.2f) << name;
        bool trigger = false;
        for (Collider* c : ring->GetComponents<Collider>()) trigger = trigger || c->isTrigger;
        EXPECT_TRUE(trigger) << name;
    }

    GameObject* route = eng.Find("AiBusRoutePoints");
    ASSERT_TRUE(route);
    int points = 0;
    Walk(route, [&](GameObject*) { ++points; });
    EXPECT_GE(points - 1, 12);

    GameObject* sound = eng.Find("BreakingSound");
    ASSERT_TRUE(sound);
    EXPECT_TRUE(sound->GetComponent<AudioSource>());

    GameObject* wash = eng.Find("CarWash");
    ASSERT_TRUE(wash);
    bool washTrigger = false;
    for (Collider* c : wash->GetComponents<Collider>()) washTrigger = washTrigger || c->isTrigger;
    EXPECT_TRUE(washTrigger);

    GameObject* cam = eng.Find("Main Camera");
    ASSERT_TRUE(cam);
    EXPECT_TRUE(cam->GetComponent<Camera>());
    EXPECT_EQ(Camera::Main(eng), cam->GetComponent<Camera>());
}

TEST_P(WorldScene, PatrolWaypointsFormALinkedGraphOfTriggers) {
    auto wps = eng.FindGameObjectsWithTag("wayPoint");
    ASSERT_GE(wps.size(), 4u);
    std::set<std::string> names;
    for (GameObject* w : wps) names.insert(w->name());
    // The links are WaypointLinked.LinkedWays once that behaviour exists, a "$comment" until then.
    std::map<std::string, std::vector<std::string>> links;
    if (Has("WaypointLinked")) {
        for (GameObject* w : wps)
            for (const Json& l : Field(w, "WaypointLinked", "LinkedWays")) links[w->name()].push_back(l.get<std::string>());
    } else {
        Json scene = ReadAsset(std::string("scenes/") + GetParam().scene + ".json");
        std::function<void(const Json&)> visit = [&](const Json& o) {
            if (o.value("tag", "") == "wayPoint") {
                std::istringstream in(o.value("$comment", ""));
                std::string word;
                in >> word;
                EXPECT_EQ(word, "links:");
                while (in >> word) links[o["name"].get<std::string>()].push_back(word);
            }
            for (const Json& c : o.value("children", Json::array())) visit(c);
        };
        for (const Json& o : scene["objects"]) visit(o);
    }
    for (GameObject* w : wps) {
        bool trigger = false;
        for (Collider* c : w->GetComponents<Collider>()) trigger = trigger || c->isTrigger;
        EXPECT_TRUE(trigger) << w->name();
        EXPECT_TRUE(w->GetComponent<MeshRenderer>()) << w->name();
        const auto& l = links[w->name()];
        EXPECT_FALSE(l.empty()) << w->name();
        for (const std::string& to : l) {
            EXPECT_TRUE(names.count(to)) << w->name() << " -> " << to;
            // Links run along one street: the neighbour shares x or z.
            GameObject* other = eng.Find(to);
            ASSERT_TRUE(other);
            Vec3 d = other->position() - w->position();
            EXPECT_TRUE(std::fabs(d.x) < 0.01f || std::fabs(d.z) < 0.01f) << w->name() << " -> " << to;
        }
    }
}

TEST_P(WorldScene, PoliceGroupsSpawnPointsAndBananaSpotsArePlaced) {
    for (const char* name : {"MapPolice1", "MapPolice2", "MapPolice3"}) {
        GameObject* g = eng.Find(name, true);
        ASSERT_TRUE(g) << name;
        EXPECT_FALSE(g->activeSelf()) << name;
        EXPECT_GE(g->childCount(), 1u);
    }
    GameObject* flow = Root(eng, "LevelFlow");
    ASSERT_TRUE(flow);
    if (Has("GameManager")) {
        EXPECT_EQ(Field(flow, "GameManager", "MapPolice"), Json({"MapPolice1", "MapPolice2", "MapPolice3"}));
    }
    GameObject* standard = eng.Find("StandardCops", true);
    ASSERT_TRUE(standard);
    EXPECT_GE(standard->childCount(), 1u);
    // No two police cars start in the same place (they would be stuck in each other).
    std::vector<Vec3> cars;
    for (const char* name : {"MapPolice1", "MapPolice2", "MapPolice3", "StandardCops"})
        for (auto& car : eng.Find(name, true)->children()) cars.push_back(car->position());
    for (size_t a = 0; a < cars.size(); ++a)
        for (size_t b = a + 1; b < cars.size(); ++b) EXPECT_GT(Distance(cars[a], cars[b]), 5.0f) << a << " " << b;

    GameObject* spawns = eng.Find("ChaserSpawnPoints");
    ASSERT_TRUE(spawns);
    EXPECT_GE(spawns->childCount(), 4u);

    GameObject* bananas = eng.Find("Bananas");
    ASSERT_TRUE(bananas);
    EXPECT_GE(bananas->childCount(), 6u);  // BananaRandom switches six on
    for (auto& b : bananas->children()) {
        EXPECT_FALSE(b->activeSelf()) << b->name();
        EXPECT_TRUE(b->FindChild("InnerBanana")) << b->name();
    }
    GameObject* walkers = eng.Find("WalkerPoints");
    ASSERT_TRUE(walkers);
    EXPECT_GE(walkers->childCount(), 4u);
    if (Has("Walker")) {
        GameObject* people = eng.Find("Walkers");
        ASSERT_TRUE(people);
        for (auto& p : people->children()) EXPECT_EQ(Field(p.get(), "Walker", "Points").size(), 4u) << p->name();
    }
}

TEST_P(WorldScene, EachStageOffersEnoughPassengersInTheLevelsColours) {
    GameObject* flow = Root(eng, "LevelFlow");
    if (Has("LevelsManager")) {
        EXPECT_EQ(Field(flow, "LevelsManager", "ThisWorldLevels"), Json({nullptr, "Stage1", "Stage2", "Stage3", "Stage4"}));
    }
    for (int s = 1; s <= 4; ++s) {
        const int level = GetParam().firstLevel + s - 1;
        GameObject* stage = Root(eng, "Stage" + std::to_string(s));
        ASSERT_TRUE(stage);
        EXPECT_FALSE(stage->activeSelf());
        int waiting = 0;
        std::set<size_t> colours;
        Walk(stage, [&](GameObject* o) {
            if (o->tag() != "WaitingMan") return;
            ++waiting;
            EXPECT_EQ(o->position().y, 2.039f) << o->name();
            ASSERT_GE(o->childCount(), 2u);
            EXPECT_TRUE(o->child(1)->GetComponent<SkinnedMeshRenderer>());
            Json mats = Field(o, "MulitChoice", "ManMaterials");
            if (mats.is_array()) colours.insert(mats.size());
        });
        // Enough to reach the target within a few refills of the pools.
        EXPECT_GE(waiting, (Target(level) * 3 + 4) / 5 + 12) << "stage " << s;
        // One colour on level 1, two on level 2, three after (only checked once the passengers choose colours).
        if (!colours.empty()) {
            EXPECT_EQ(colours.size(), 1u) << "stage " << s;
            EXPECT_EQ(*colours.begin(), static_cast<size_t>(level <= 1 ? 1 : (level == 2 ? 2 : 3))) << "stage " << s;
        }
    }
    GameObject* tut = Descendant(Root(eng, "Stage1"), "Tutorial");
    EXPECT_EQ(tut != nullptr, GetParam().firstLevel == 1);
    if (tut && Has("TutLevel")) {
        EXPECT_EQ(Field(tut, "TutLevel", "PickUp"), "PickUpHint");
        EXPECT_EQ(Field(tut, "TutLevel", "DropOff"), "DropOffHint");
    }
}

TEST_P(WorldScene, BuildingsAreSolidAndTreesBreakable) {
    GameObject* buildings = Descendant(Root(eng, "Town"), "Buildings");
    ASSERT_TRUE(buildings);
    EXPECT_GE(buildings->childCount(), 20u);
    for (auto& b : buildings->children()) {
        auto* box = b->GetComponent<BoxCollider>();
        ASSERT_TRUE(box) << b->name();
        EXPECT_FALSE(box->isTrigger);
    }
    GameObject* trees = Descendant(Root(eng, "Town"), "Trees");
    ASSERT_TRUE(trees);
    EXPECT_GE(trees->childCount(), 20u);
    for (auto& t : trees->children()) {
        auto* mf = t->GetComponent<MeshFilter>();
        ASSERT_TRUE(mf && mf->mesh) << t->name();
        // A few hundred triangles: a burst makes a cube of every fourth one.
        EXPECT_GE(mf->mesh->triangleCount(), 100u) << t->name();
        EXPECT_LE(mf->mesh->triangleCount(), 600u) << t->name();
        auto* box = t->GetComponent<BoxCollider>();
        ASSERT_TRUE(box);
        EXPECT_FALSE(box->isTrigger);
    }
}

// The footprint (x, z) of a box collider: its four corners in the world.
std::array<Vec3, 4> Footprint(GameObject* o) {
    auto* box = o->GetComponent<BoxCollider>();
    const Vec3 h = box->size * 0.5f;
    std::array<Vec3, 4> c{};
    const float sx[4] = {-1, 1, 1, -1}, sz[4] = {-1, -1, 1, 1};
    for (size_t k = 0; k < 4; ++k) {
        c[k] = o->TransformPoint(box->center + Vec3{sx[k] * h.x, 0, sz[k] * h.z});
        c[k].y = 0;
    }
    return c;
}

float PointToSegment(Vec3 p, Vec3 a, Vec3 b) {
    const Vec3 ab = b - a;
    const float len2 = Dot(ab, ab);
    const float t = len2 > 0 ? std::clamp(Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return Distance(p, a + ab * t);
}

// The gap between two footprints that do not overlap (an overlap comes out as less than half
// the thinner one, far below any gap a bus needs).
float Gap(const std::array<Vec3, 4>& a, const std::array<Vec3, 4>& b) {
    float best = 1e9f;
    for (int pass = 0; pass < 2; ++pass) {
        const auto& from = pass ? b : a;
        const auto& to = pass ? a : b;
        for (const Vec3& p : from)
            for (size_t k = 0; k < 4; ++k) best = std::min(best, PointToSegment(p, to[k], to[(k + 1) % 4]));
    }
    return best;
}

TEST_P(WorldScene, EveryTreeLeavesABusWidthPastTheCarWashWalls) {
    // A bus that tries to squeeze between a wall end and a tree wedges there for good; the
    // navigation mesh of the rivals routes through any gap wider than its agent.
    auto* mover = eng.Find("PlayerBus")->GetComponent<CapsuleMover>();
    ASSERT_TRUE(mover);
    const float needed = 2 * mover->radius + 0.2f;
    GameObject* wash = eng.Find("CarWash", true);
    ASSERT_TRUE(wash);
    GameObject* trees = Descendant(Root(eng, "Town"), "Trees");
    ASSERT_TRUE(trees);
    for (const char* side : {"WallLeft", "WallRight"}) {
        GameObject* wall = Descendant(wash, side);
        ASSERT_TRUE(wall && wall->GetComponent<BoxCollider>()) << side;
        const auto w = Footprint(wall);
        for (auto& t : trees->children())
            EXPECT_GE(Gap(w, Footprint(t.get())), needed) << side << " and " << t->name() << " at " << t->position().x << ", "
                                                          << t->position().z;
    }
}

TEST_P(WorldScene, OnlyTreesBreakAndTheBananasAndMissionPanelAreWired) {
    if (Has("ExplodeMesh")) {
        for (auto& t : Descendant(Root(eng, "Town"), "Trees")->children()) {
            EXPECT_EQ(Field(t.get(), "ExplodeMesh", "ItsATree"), true) << t->name();
            EXPECT_EQ(Field(t.get(), "ExplodeMesh", "ItsACopCar"), false) << t->name();
            EXPECT_EQ(Field(t.get(), "ExplodeMesh", "RaiseWantedLevel"), true) << t->name();
        }
        // Patrol and map police cars cannot be smashed.
        for (const char* group : {"MapPolice1", "MapPolice2", "MapPolice3", "StandardCops"})
            for (auto& car : eng.Find(group, true)->children()) EXPECT_TRUE(Field(car.get(), "ExplodeMesh", "CanPop").is_null()) << group;
    }
    GameObject* bananas = eng.Find("Bananas", true);
    ASSERT_TRUE(bananas);
    if (Has("BananaRandom")) {
        EXPECT_EQ(Field(bananas, "BananaRandom", "BananasAllowed"), 6);
        EXPECT_EQ(Field(bananas, "BananaRandom", "gameObjects").size(), bananas->childCount());
    }
    if (Has("Banana")) {
        const TypeInfo* animator = Registry::get().find("Animator");
        for (auto& b : bananas->children()) {
            EXPECT_EQ(Field(b.get(), "Banana", "InnerBanana"), "InnerBanana") << b->name();
            Component* a = animator ? b->GetComponent(*animator) : nullptr;
            ASSERT_TRUE(a) << b->name();
            EXPECT_FALSE(a->enabled()) << "the pick-up animation waits for the bus";
        }
    }
    if (Has("MissionsManager")) {
        GameObject* flow = Root(eng, "LevelFlow");
        // One cash label, shared with the level loop (a mission reward stands after a loss).
        EXPECT_EQ(Field(flow, "MissionsManager", "MoneyTotal"), Field(flow, "GameManager", "MoneyTotal"));
        int labels = 0;
        Walk(flow, [&](GameObject* o) { labels += o->name() == "MoneyTotal"; });
        EXPECT_EQ(labels, 1);
        for (int k = 1; k <= 4; ++k) {
            const std::string n = std::to_string(k);
            GameObject* button = Descendant(flow, "MissionCollectBUtton" + n);
            ASSERT_TRUE(button);
            EXPECT_EQ(Field(button, "Button", "operation"), "CollectMission" + n);
            EXPECT_EQ(Field(flow, "MissionsManager", "MissionCollectBUtton" + n), "MissionCollectBUtton" + n);
            EXPECT_EQ(Field(flow, "MissionsManager", "ProgBar" + n), "ProgBar" + n);
        }
    }
}

TEST_P(WorldScene, NavigationMeshReachesTheRingsAndEveryMarker) {
    Navigation& nav = Navigation::Of(eng);
    ASSERT_TRUE(nav.Rebuild());
    EXPECT_GT(nav.polygonCount(), 0);
    GameObject* bus = eng.Find("PlayerBus");
    ASSERT_TRUE(bus);
    // Rivals drive to the rings and must get within 1 of their centre, height included.
    for (const char* name : {"DropCircleBlue", "DropCircleOrange", "DropCirclePurple"}) {
        GameObject* ring = eng.Find(name);
        ASSERT_TRUE(ring);
        NavPath path;
        ASSERT_TRUE(nav.CalculatePath(bus->position(), ring->position(), path)) << name;
        EXPECT_TRUE(path.complete) << name;
        ASSERT_FALSE(path.corners.empty());
        EXPECT_LT(Distance(path.corners.back(), ring->position()), 1.0f) << name;
    }
    // Route points, chaser spawns and walker points lie on the mesh, and a rival at a route
    // point can reach it from the bus's start.
    for (const char* group : {"AiBusRoutePoints", "ChaserSpawnPoints", "WalkerPoints"}) {
        GameObject* g = eng.Find(group);
        ASSERT_TRUE(g) << group;
        for (auto& c : g->children()) {
            Vec3 on;
            ASSERT_TRUE(nav.SamplePosition(c->position(), 1.0f, on)) << c->name();
            NavPath path;
            ASSERT_TRUE(nav.CalculatePath(bus->position(), c->position(), path)) << c->name();
            EXPECT_TRUE(path.complete) << c->name();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Worlds, WorldScene, testing::ValuesIn(kWorlds),
                         [](const testing::TestParamInfo<World>& i) { return std::string(i.param.scene); });

TEST(ContentModels, PoliceCarsHaveAFewHundredTrianglesAndFlashingLamps) {
    Engine eng(Config());
    eng.LoadSceneNow("scenes/World1.json");
    GameObject* g = eng.Find("StandardCops");
    ASSERT_TRUE(g);
    for (auto& car : g->children()) {
        auto* mf = car->GetComponent<MeshFilter>();
        ASSERT_TRUE(mf && mf->mesh);
        EXPECT_GE(mf->mesh->triangleCount(), 150u);
        EXPECT_LE(mf->mesh->triangleCount(), 600u);
        GameObject* bar = car->FindChild("LightBar");
        ASSERT_TRUE(bar);
        for (const char* lamp : {"RedLight", "BlueLight", "RedGlow", "BlueGlow"}) EXPECT_TRUE(bar->FindChild(lamp)) << lamp;
        for (const char* r : {"AlertRadius1", "AlertRadius2", "AlertRadius3"}) {
            GameObject* a = car->FindChild(r);
            ASSERT_TRUE(a) << r;
            EXPECT_EQ(a->tag(), "PoliceRadius");
        }
    }
}

TEST(ContentModels, FigureHasTheElevenRagdollBonesEachWithABodyAndACollider) {
    Engine eng(Config());
    GameObject* t = eng.Template("templates/town/Figure.json");
    ASSERT_TRUE(t);
    GameObject* fig = eng.Instantiate(t, {0, 2.039f, 0}, {});
    const char* bones[] = {"mixamorig:Hips",     "mixamorig:LeftUpLeg", "mixamorig:LeftLeg",     "mixamorig:RightUpLeg",
                           "mixamorig:RightLeg", "mixamorig:Spine",     "mixamorig:LeftArm",     "mixamorig:LeftForeArm",
                           "mixamorig:Head",     "mixamorig:RightArm",  "mixamorig:RightForeArm"};
    for (const char* name : bones) {
        GameObject* b = Descendant(fig, name);
        ASSERT_TRUE(b) << name;
        EXPECT_TRUE(b->activeInHierarchy()) << name;
        auto* rb = b->GetComponent<RigidBody>();
        ASSERT_TRUE(rb) << name;
        EXPECT_TRUE(rb->isKinematic) << name;
        auto* col = b->GetComponent<Collider>();
        ASSERT_TRUE(col) << name;
        EXPECT_TRUE(col->isTrigger) << name;
        if (std::string(name) != "mixamorig:Hips") {
            EXPECT_FALSE(Field(b, "ConeTwistJoint", "connectedBody").is_null()) << name;
        }
    }
    ASSERT_GE(fig->childCount(), 2u);
    auto* body = fig->child(1)->GetComponent<SkinnedMeshRenderer>();
    ASSERT_TRUE(body);
    EXPECT_EQ(body->bones.size(), 11u);
    // Every body part follows one of the bones.
    ASSERT_TRUE(body->mesh);
    for (int bi : body->mesh->boneIndices) EXPECT_TRUE(bi >= 0 && bi < 11);
}

TEST(ContentPictures, SevenWorldPicturesOneFromEachOther) {
    Engine eng(Config());
    std::set<std::string> bytes;
    for (int i = 0; i <= 6; ++i) {
        auto s = eng.resources().get<Sprite>("WorldPicture" + std::to_string(i));
        ASSERT_TRUE(s) << i;
        EXPECT_EQ(s->width, 256);
        EXPECT_EQ(s->height, 256);
        std::ifstream in(s->imagePath, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        bytes.insert(ss.str());
    }
    EXPECT_EQ(bytes.size(), 7u);
}

}  // namespace
}  // namespace bl
