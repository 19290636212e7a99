// Bursting scenery: the cubes a mesh makes and where they go, the gap counter, who books the
// offence (the player's bus) and who does not (a rival), the emoji sequence, the mission
// counters, and the removal of everything a burst leaves behind.
#include <gtest/gtest.h>

#include <cmath>

#include "economy/MissionsManager.h"
#include "effects/ExplodeMesh.h"
#include "effects/ShrinkPop.h"
#include "level/GameManager.h"
#include "platform/Engine.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleMover.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "rivals/AiPlayerController.h"

namespace bl {
namespace {

template <class T>
T* Add(Engine& e, GameObject* o) {
    return static_cast<T*>(e.AddComponent(o, T::StaticType()));
}

// Nine triangles; the fifth (index 4) is degenerate, all three corners at one point.
std::shared_ptr<Mesh> NineTriangles() {
    auto m = std::make_shared<Mesh>();
    for (int t = 0; t < 9; ++t) {
        const float x = static_cast<float>(t);
        if (t == 4) {
            for (int k = 0; k < 3; ++k) m->vertices.push_back({4, 1, 1});
        } else {
            m->vertices.push_back({x + 1, 2, 0});
            m->vertices.push_back({x - 1, 0, 0.5f * x});
            m->vertices.push_back({x, -2, 3});
        }
        for (int k = 0; k < 3; ++k) m->triangles.push_back(3 * t + k);
    }
    return m;
}

// A street with the breaking sound, the real emoji templates and a ground for the cubes.
struct Street {
    Engine eng{EngineConfig{.assetsDir = BUSLOAD_ASSETS_DIR, .seed = 1, .quietErrors = true}};
    std::shared_ptr<Material> cubeMat = std::make_shared<Material>("standard");
    const Color green{0.2f, 0.7f, 0.3f, 1};

    Street() {
        GameObject* ground = eng.CreateObject("Ground");
        Add<BoxCollider>(eng, ground)->size = {200, 1, 200};
        ground->localPosition = {0, -0.5f, 0};
        GameObject* sound = eng.CreateObject("BreakingSound");
        Add<AudioSource>(eng, sound)->clip = eng.resources().get<AudioClip>("synth:crash");
        GameManager::EmojiCop = eng.Template("templates/level/EmojiCop.json");
        GameManager::EmojiAngry = eng.Template("templates/level/EmojiAngry.json");
        GameManager::wantedIncreaseAmount = 0.04f;
    }

    ExplodeMesh* tree(Vec3 at, std::shared_ptr<Mesh> mesh = NineTriangles()) {
        GameObject* o = eng.CreateObject("Tree");
        o->localPosition = at;
        if (mesh) Add<MeshFilter>(eng, o)->mesh = std::move(mesh);
        BoxCollider* box = Add<BoxCollider>(eng, o);
        box->size = {1, 2, 1};
        box->center = {0, 1, 0};
        ExplodeMesh* x = Add<ExplodeMesh>(eng, o);
        x->cubeMaterial = cubeMat;
        x->CubeColor = green;
        return x;
    }
    GameObject* bus(const std::string& tag, bool rival, Vec3 feet) {
        GameObject* b = eng.CreateObject("Bus");
        b->setTag(tag);
        b->localPosition = feet + Vec3{0, 1, 0};
        Add<CapsuleMover>(eng, b);
        if (rival) Add<AiPlayerController>(eng, b);
        return b;
    }
    // The contact as the physics delivers it.
    static void touch(ExplodeMesh* x, GameObject* by) {
        Collision c;
        c.gameObject = by;
        x->OnCollision(c);
    }
    std::vector<GameObject*> named(const std::string& n) const {
        std::vector<GameObject*> out;
        for (GameObject* o : eng.allObjects())
            if (o->name() == n && !o->destroyed()) out.push_back(o);
        return out;
    }
    size_t sounds() {
        size_t n = 0;
        for (const auto& ev : eng.events().ofKind("sound"))
            if (ev.data.value("source", "") == "BreakingSound") ++n;
        return n;
    }
};

void ExpectNear(Vec3 want, Vec3 got) {
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
}

TEST(ExplodeMesh, ASmallMeshBurstsIntoEveryFourthTriangleAlongTheLineThroughItsCentre) {
    Street s;
    const Vec3 at{10, 0, 5};
    ExplodeMesh* x = s.tree(at);
    // Turned and scaled: the burst uses the mesh as it is, centred on the object's position.
    x->gameObject()->localRotation = Euler(0, 90, 0);
    x->gameObject()->localScale = {2, 2, 2};
    GameObject* player = s.bus("bus", false, {40, 0, 40});
    Street::touch(x, player);

    std::vector<GameObject*> containers = s.named("Cubes");
    ASSERT_EQ(containers.size(), 1u);
    GameObject* box = containers[0];
    EXPECT_EQ(box->parent(), nullptr);
    ExpectNear({10, 0.5f, 5}, box->position());
    EXPECT_EQ(box->localScale, Vec3(0.7f, 0.7f, 0.7f));

    // Triangles 1, 5 and 9: one cube each at m - 1.5 x cubeSize x d (d the unit vector from the
    // centre m to the first corner), then raised by 0.5 with the container and drawn to 0.7.
    const auto mesh = NineTriangles();
    std::vector<Vec3> want;
    for (int t : {0, 4, 8}) {
        const Vec3 a = mesh->vertices[3 * t], b = mesh->vertices[3 * t + 1], c = mesh->vertices[3 * t + 2];
        const Vec3 m = (a + b + c) / 3;
        const Vec3 d = t == 4 ? Vec3{} : (a - m).normalized();  // the degenerate one sits at its centre
        want.push_back(at + Vec3{0, 0.5f, 0} + (m - d * (1.5f * 0.6f)) * 0.7f);
    }
    ASSERT_EQ(box->childCount(), 3u);
    ASSERT_EQ(s.eng.FindGameObjectsWithTag("cube").size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        GameObject* cube = box->child(i);
        ExpectNear(want[i], cube->position());
        EXPECT_TRUE(cube->CompareTag("cube"));
        EXPECT_EQ(cube->layer, 7);
        EXPECT_EQ(cube->localScale, Vec3(0.6f, 0.6f, 0.6f));
        ASSERT_NE(cube->GetComponent<RigidBody>(), nullptr);
        EXPECT_FALSE(cube->GetComponent<RigidBody>()->isKinematic);
        EXPECT_NE(cube->GetComponent<ShrinkPop>(), nullptr);
        EXPECT_NE(cube->GetComponent<BoxCollider>(), nullptr);
        MeshRenderer* r = cube->GetComponent<MeshRenderer>();
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(r->hasOwnMaterial()) << "each cube colours its own copy";
        EXPECT_TRUE(ColorEquals(r->material()->color, s.green));
    }
    EXPECT_TRUE(ColorEquals(s.cubeMat->color, Color::white())) << "the shared material stays as it was";
    EXPECT_FALSE(x->CanPop);
    EXPECT_EQ(x->Gaps, 1);

    // The player's burst books the offence.
    EXPECT_FLOAT_EQ(GameManager::WantedLevel, 0.04f);
    EXPECT_EQ(s.eng.prefs().GetInt("EmojiCount"), 1);
    std::vector<GameObject*> emojis = s.named("EmojiCop");
    ASSERT_EQ(emojis.size(), 1u);
    ExpectNear({10, GameManager::EmojiCop->position().y, 5}, emojis[0]->position());
    EXPECT_EQ(emojis[0]->parent(), nullptr);
    EXPECT_EQ(MissionsManager::TreesMissionCount, 1);
    EXPECT_EQ(s.eng.prefs().GetInt("MissionCountTrees"), 1);
    EXPECT_EQ(MissionsManager::CopsMissionCount, 0);
    EXPECT_EQ(s.sounds(), 1u);
    EXPECT_EQ(s.eng.events().count("haptic"), 1u);

    // A second contact in the same frame bursts nothing more; the tree is gone after the frame.
    Street::touch(x, player);
    EXPECT_EQ(s.named("Cubes").size(), 1u);
    s.eng.Frame(0.02f);
    EXPECT_TRUE(s.named("Tree").empty());
    // The cubes fly up and out from below the burst point.
    for (size_t i = 0; i < 3; ++i) EXPECT_GT(box->child(i)->position().y, want[i].y - 0.05f);
}

TEST(ExplodeMesh, TheGapCounterRunsThroughTheWholeMesh) {
    struct Case {
        int gapAmount;
        size_t cubes;
        int gapsAfter;
    };
    // 0 and below: the first cell makes a cube, then the counter sticks at 1 for good.
    for (Case c : {Case{3, 3, 1}, Case{1, 5, 1}, Case{0, 1, 1}, Case{-2, 1, 1}, Case{8, 1, 0}}) {
        SCOPED_TRACE(c.gapAmount);
        Street s;
        ExplodeMesh* x = s.tree({0, 0, 0});
        x->GapAmount = c.gapAmount;
        x->Explode();
        EXPECT_EQ(s.eng.FindGameObjectsWithTag("cube").size(), c.cubes);
        EXPECT_EQ(x->Gaps, c.gapsAfter);
    }
}

TEST(ExplodeMesh, OnlyThePlayersBusBooksTheOffenceEveryBurstPulses) {
    struct Case {
        const char* tag;
        bool rival;   // carries AiPlayerController
        bool canPop;
        bool bursts, booked;
    };
    for (Case c : {Case{"bus", false, true, true, true}, Case{"bus", true, true, true, false},
                   Case{"AiBus", true, true, true, false},
                   Case{"AiBus", false, true, true, true},  // only the rival behaviour marks a rival
                   Case{"Untagged", false, true, false, false}, Case{"bus", false, false, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.tag << " rival " << c.rival << " canPop " << c.canPop);
        Street s;
        ExplodeMesh* x = s.tree({3, 0, 0});
        x->CanPop = c.canPop;
        GameObject* b = s.bus(c.tag, c.rival, {0, 0.02f, 0});
        // Driven into the tree by the physics, as in play.
        for (int i = 0; i < 40 && s.named("Cubes").empty(); ++i) {
            b->GetComponent<CapsuleMover>()->Move({0.1f, -0.05f, 0});
            s.eng.Frame(0.02f);
        }
        EXPECT_EQ(!s.eng.FindGameObjectsWithTag("cube").empty(), c.bursts);
        EXPECT_EQ(s.eng.events().count("haptic"), c.bursts ? 1u : 0u);
        EXPECT_EQ(s.sounds(), c.booked ? 1u : 0u);
        EXPECT_FLOAT_EQ(GameManager::WantedLevel, c.booked ? 0.04f : 0.0f);
        EXPECT_EQ(s.named("EmojiCop").size(), c.booked ? 1u : 0u);
        EXPECT_EQ(MissionsManager::TreesMissionCount, c.booked ? 1 : 0);
        EXPECT_EQ(s.eng.prefs().GetInt("MissionCountTrees"), c.booked ? 1 : 0);
        EXPECT_EQ(s.eng.prefs().GetInt("EmojiCount"), c.booked ? 1 : 0);
        EXPECT_EQ(s.named("Tree").empty(), c.bursts);
    }
}

TEST(ExplodeMesh, FivePoliceEmojisOnAFreshInstallThenAngryOnesAndEachRemovesItself) {
    Street s;
    GameObject* player = s.bus("bus", false, {40, 0, 40});
    for (int i = 0; i < 7; ++i) Street::touch(s.tree({2.0f * static_cast<float>(i), 0, 0}), player);
    EXPECT_EQ(s.named("EmojiCop").size(), 5u);
    EXPECT_EQ(s.named("EmojiAngry").size(), 2u);
    EXPECT_EQ(s.eng.prefs().GetInt("EmojiCount"), 5);
    EXPECT_FLOAT_EQ(GameManager::WantedLevel, 7 * 0.04f);
    // A burst on a store that already counts 5 shows the angry face at once.
    s.eng.prefs().SetInt("EmojiCount", 5);
    Street::touch(s.tree({30, 0, 0}), player);
    EXPECT_EQ(s.named("EmojiAngry").size(), 3u);
    for (int i = 0; i < 60; ++i) s.eng.Frame(1.0f / 60);
    EXPECT_TRUE(s.named("EmojiCop").empty());
    EXPECT_TRUE(s.named("EmojiAngry").empty());
}

TEST(ExplodeMesh, APoliceCarLeftWithItsATreeCountsForBothMissions) {
    Street s;
    ExplodeMesh* car = s.tree({0, 0, 0});
    car->ItsACopCar = true;  // ItsATree keeps its default, true
    Street::touch(car, s.bus("bus", false, {40, 0, 40}));
    EXPECT_EQ(MissionsManager::TreesMissionCount, 1);
    EXPECT_EQ(MissionsManager::CopsMissionCount, 1);
    EXPECT_EQ(s.eng.prefs().GetInt("MissionCountTrees"), 1);
    EXPECT_EQ(s.eng.prefs().GetInt("MissionCountCops"), 1);

    ExplodeMesh* quiet = s.tree({5, 0, 0});
    quiet->ItsATree = false;
    quiet->RaiseWantedLevel = false;
    Street::touch(quiet, s.bus("bus", false, {40, 0, 40}));
    EXPECT_EQ(MissionsManager::TreesMissionCount, 1);
    EXPECT_FLOAT_EQ(GameManager::WantedLevel, 0.04f);
    EXPECT_EQ(s.eng.prefs().GetInt("EmojiCount"), 1);
    EXPECT_EQ(s.sounds(), 2u) << "the breaking sound plays for every burst by the player";
}

TEST(ExplodeMesh, TheCubeContainerGoesWithItsLastCubeOrAtOnceWhenEmpty) {
    Street s;
    ExplodeMesh* x = s.tree({0, 0, 0});
    x->Explode();
    ASSERT_EQ(s.named("Cubes").size(), 1u);
    // The cubes shrink away within about a hundred physics steps; then the container goes.
    int frames = 0;
    while (!s.eng.FindGameObjectsWithTag("cube").empty() && frames < 300) {
        s.eng.Frame(0.02f);
        ++frames;
        if (!s.eng.FindGameObjectsWithTag("cube").empty()) {
            EXPECT_EQ(s.named("Cubes").size(), 1u);
        }
    }
    EXPECT_LT(frames, 300);
    s.eng.Frame(0.02f);
    EXPECT_TRUE(s.named("Cubes").empty());

    // No mesh, or a mesh with no whole triangle: no cube, and the container goes with the frame.
    auto broken = std::make_shared<Mesh>();
    broken->vertices = {{0, 0, 0}, {1, 0, 0}};
    broken->triangles = {0, 1, 7, 0};  // an index past the vertices, then half a triangle
    for (auto mesh : {std::shared_ptr<Mesh>(), broken}) {
        ExplodeMesh* bare = s.tree({0, 0, 0}, mesh);
        bare->Explode();
        ASSERT_TRUE(bare->cubeParent);
        s.eng.Frame(0.02f);
        EXPECT_TRUE(s.named("Cubes").empty());
        EXPECT_TRUE(s.eng.FindGameObjectsWithTag("cube").empty());
    }
}

}  // namespace
}  // namespace bl
