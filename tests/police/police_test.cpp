// Chasers and officers on foot: the hunt, the catch, arming, the officers' run, aim, shots and
// the run-over grace, on a small town with real physics and navigation.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "level/GameManager.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/LineRenderer.h"
#include "officer_fixture.h"
#include "effects/ExplodeMesh.h"

namespace bl::test {
namespace {

Collider& BusCollider(PoliceTown& t) { return *t.bus->GetComponent<CapsuleMover>(); }

TEST(Chaser, HuntsTheBusCatchesItReleasesItsOfficersAndArmsOnlyAfterEightTenths) {
    PoliceTown t;
    navDest* nd = t.chaser({0, 0, -20}, 2);
    GameObject* car = nd->gameObject();
    car->GetComponent<AudioSource>()->Play();
    t.frames(1);
    EXPECT_EQ(nd->FollowThisDelay, Vec3{}) << "before 0.5 s of game time the chaser heads for the origin";
    EXPECT_EQ(nd->ThePlayer.get(), t.bus);
    t.advance(0.5f);
    EXPECT_EQ(nd->FollowThisDelay, t.bus->position());

    for (int i = 0; i < 600 && nd->DoOnce == 0; ++i) t.frames(1);
    ASSERT_EQ(nd->DoOnce, 1) << "the chaser never reached the bus";
    EXPECT_LT(Distance(car->position(), t.bus->position()), 5.0f);
    EXPECT_FALSE(car->GetComponent<NavAgent>()->enabled());
    EXPECT_FALSE(car->GetComponent<MeshCollider>()->isTrigger) << "turns solid";
    EXPECT_FALSE(car->GetComponent<AudioSource>()->isPlaying());
    for (const auto& o : nd->PoliceOnFoot) EXPECT_TRUE(o->activeSelf());
    const Vec3 stopped = car->position();
    t.frames(5);
    EXPECT_EQ(car->position(), stopped) << "stops dead";
    for (const auto& o : nd->PoliceOnFoot) {
        EXPECT_EQ(o->parent(), nullptr) << "officers leave the car";
        EXPECT_EQ(o->GetComponent<PoliceShooter>()->RunToPoint->parent(), nullptr);
    }

    GameObject* fx = nd->ExplodeFx.get();
    t.advance(0.6f);
    nd->OnTriggerEnter(BusCollider(t));
    EXPECT_EQ(nd->DoOnce, 1) << "a touch within 0.8 s of the catch does not arm";
    EXPECT_FALSE(fx->activeSelf());
    t.advance(0.2f);
    ASSERT_TRUE(nd->CanExplode);
    nd->OnTriggerEnter(BusCollider(t));
    EXPECT_EQ(nd->DoOnce, 2);
    EXPECT_TRUE(fx->activeInHierarchy());
    EXPECT_EQ(fx->parent(), nullptr) << "the effect outlives the car";
    nd->OnTriggerEnter(BusCollider(t));
    EXPECT_EQ(nd->DoOnce, 2);
}

TEST(Chaser, ArmingMakesItsBurstPoppable) {
    PoliceTown t;
    navDest* nd = t.chaser({0, 0, 25}, 0);
    auto* burst = static_cast<ExplodeMesh*>(t.eng.AddComponent(nd->gameObject(), ExplodeMesh::StaticType()));
    burst->CanPop = false;  // as on the chaser template
    t.frames(1);
    nd->OnTriggerEnter(BusCollider(t));
    EXPECT_FALSE(burst->CanPop) << "the catch does not arm";
    t.advance(0.81f);
    nd->OnTriggerEnter(BusCollider(t));
    EXPECT_TRUE(burst->CanPop);
}

TEST(Chaser, ALostOrWonLevelStopsTheHunt) {
    PoliceTown t;
    navDest* nd = t.chaser({0, 0, -20}, 0);
    t.advance(0.6f);
    GameManager::LevelPassed = true;
    t.frames(1);
    const Vec3 at = nd->gameObject()->position();
    GameManager::LevelPassed = false;  // stays disabled
    t.frames(20);
    EXPECT_FALSE(nd->GetComponent<NavAgent>()->enabled());
    EXPECT_EQ(nd->gameObject()->position(), at);
}

TEST(Officer, RunsToItsPointThenAimsAndCanBeRunOverOnlyAfterTheGrace) {
    PoliceTown t;
    PoliceShooter* s = t.officer("Officer", {0, 0, 0}, {6, 0, 0});
    GameObject* o = s->gameObject();
    t.frames(1);
    EXPECT_FALSE(s->lineRenderer->enabled());
    EXPECT_EQ(s->ThePlayerBus.get(), t.bus);
    t.frames(10);
    s->OnTriggerEnter(BusCollider(t));
    EXPECT_FALSE(s->Dead) << "cannot be run over while running";
    for (int i = 0; i < 300 && !s->inDest; ++i) t.frames(1);
    ASSERT_TRUE(s->inDest);
    EXPECT_LT(Distance(o->position(), {6, 0, 0}), 1.0f);
    EXPECT_FALSE(o->GetComponent<NavAgent>()->enabled());
    EXPECT_TRUE(o->GetComponent<Animator>()->GetBool("TakeAim"));
    t.frames(2);
    Vec3 toBus = t.bus->position() - o->position();
    EXPECT_LT(Angle(o->forward(), toBus), 0.5f) << "faces the bus";

    s->OnTriggerEnter(BusCollider(t));
    EXPECT_FALSE(s->Dead) << "still immune within 0.3 s of arriving";
    t.advance(0.3f);
    ASSERT_TRUE(s->CanDie);
    EXPECT_TRUE(s->IsInvoking("ShootNow"));
    GameObject* rival = t.eng.CreateObject("RivalBus");
    rival->setTag("AiBus");
    s->OnTriggerEnter(*t.add<CapsuleCollider>(rival));  // only the player's bus runs officers over
    EXPECT_FALSE(s->Dead);

    s->OnTriggerEnter(BusCollider(t));
    EXPECT_TRUE(s->Dead);
    EXPECT_FALSE(s->IsInvoking("ShootNow"));
    EXPECT_FALSE(o->GetComponent<Animator>()->enabled());
    EXPECT_FALSE(o->GetComponent<CapsuleCollider>()->enabled());
    EXPECT_FALSE(o->GetComponent<CapsuleMover>()->enabled());
    EXPECT_EQ(o->GetComponent<RagdollController>()->alreadyReportedHit, 1);
    // Layer 9 for the run-over officer, then the collapse puts the figure on the ragdoll layer.
    EXPECT_EQ(o->layer, RagdollController::kCollapsedLayer);
    const Vec3 facing = o->forward();
    t.bus->setPosition(o->position() + Vec3{12, 0, -7});  // well off to the side
    t.frames(3);
    EXPECT_LT(Angle(o->forward(), facing), 1e-3f) << "a run-over officer no longer turns to the bus";
    Ref<GameObject> alive = o;
    t.advance(2.95f - 0.06f);
    EXPECT_TRUE(alive);
    t.advance(0.1f);
    EXPECT_FALSE(alive) << "removed 3 s after being run over";
}

TEST(Officer, KeepsShootingEveryOneToTwoSecondsUntilTheLevelEnds) {
    PoliceTown t;
    PoliceShooter* s = t.officer("Officer", {0, 0, 20}, {0, 0, 20});
    t.frames(2);
    ASSERT_TRUE(s->inDest);
    int shots = 0;
    float last = -10, shortest = 10;
    for (int i = 0; i < 600; ++i) {
        const int before = t.gunSounds();
        t.frames(1, 0.01f);
        if (t.gunSounds() > before) {
            ++shots;
            if (last >= 0) shortest = std::min(shortest, t.eng.time() - last);
            last = t.eng.time();
        }
    }
    EXPECT_GE(shots, 3);
    EXPECT_LE(shots, 6);
    EXPECT_GE(shortest, 1.0f - 0.011f);
    GameManager::LevelFailed = true;
    t.frames(1);
    EXPECT_FALSE(s->IsInvoking("ShootNow"));
}

// One shot from an officer in position at the origin, facing the player's bus.
enum class LineEnd { OnBus, OnRival, OnFence, FullLength, NoLine };
struct ShotCase {
    const char* what;
    Vec3 busAt;         // where the player's bus stands (its capsule is a ball of radius 1.35)
    bool rivalInFront;  // a rival bus ("AiBus") 5.4 units along the way to the bus
    bool fenceInFront;  // scenery 2.5 units along the way (its near face at 2)
    bool damage;
    LineEnd end;
    float muzzleTurn;  // degrees the muzzle is turned about the vertical, away from the officer's facing
};

class OfficerShot : public ::testing::TestWithParam<ShotCase> {};

TEST_P(OfficerShot, HitsOnlyThePlayersBusAndDrawsTheLineToWhatItHit) {
    const ShotCase& c = GetParam();
    PoliceTown t;
    t.bus->setPosition(c.busAt);
    PoliceShooter* s = t.officer("Officer", {0, 0, 0}, {0, 0, 0});
    GameObject* o = s->gameObject();
    t.frames(2);
    ASSERT_TRUE(s->inDest);
    CollectRiders* rival = nullptr;
    GameObject* rivalObj = nullptr;
    const Vec3 ahead = Vec3{c.busAt.x, 0, c.busAt.z}.normalized();
    if (c.rivalInFront) {
        GameObject* r = t.eng.CreateObject("RivalBus");
        r->setTag("AiBus");
        r->setPosition(ahead * 5.4f + Vec3{0, 1.36f, 0});
        rivalObj = r;
        auto* m = t.add<CapsuleMover>(r);
        m->radius = 1.35f;
        m->height = 2.7f;
        rival = t.add<CollectRiders>(r);
        rival->isAiPLayer = true;
    }
    GameObject* fence = nullptr;
    if (c.fenceInFront) {
        fence = t.wall("Fence", ahead * 2.5f + Vec3{0, 1.5f, 0}, {6, 3, 1});
        fence->LookAt(fence->position() + ahead);
    }
    t.frames(2);  // the officer turns to the bus; the physics sees the new objects
    s->ShootFrom->localRotation = Euler(0, c.muzzleTurn, 0);

    const int soundsBefore = t.gunSounds();
    s->ShootNow();
    LineRenderer* line = s->lineRenderer.get();
    EXPECT_EQ(t.riders->BusHealthValue < 1.0f, c.damage);
    if (rival) {
        EXPECT_EQ(rival->BusHealthValue, 1.0f);
    }
    const bool shown = c.end != LineEnd::NoLine;
    EXPECT_EQ(line->enabled(), shown);
    EXPECT_EQ(t.gunSounds() - soundsBefore, shown ? 1 : 0);
    if (shown) {
        ASSERT_EQ(line->positionCount(), 2);
        const Vec3 from = line->getPosition(0), to = line->getPosition(1);
        EXPECT_EQ(from, s->ShootFrom->position());
        switch (c.end) {
            case LineEnd::OnBus: EXPECT_NEAR(Distance(to, t.busCentre()), 1.35f, 0.05f); break;  // the collision margin
            case LineEnd::OnRival: EXPECT_NEAR(Distance(to, rivalObj->position()), 1.35f, 0.05f); break;  // the collision margin
            case LineEnd::OnFence: EXPECT_NEAR(Dot(to - fence->position(), ahead), -0.5f, 0.02f); break;
            default:
                EXPECT_LT(Distance(to, from + o->forward() * 10), 1e-4f)
                    << "a miss runs maxDistance along the officer's own forward axis";
        }
    }
    t.advance(0.12f);
    EXPECT_FALSE(line->enabled()) << "each line shows for 0.1 s";
    EXPECT_TRUE(s->IsInvoking("ShootNow") || !s->CanDie);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OfficerShot,
    ::testing::Values(ShotCase{"bus_in_range", {0, PoliceTown::kBusAxle, 8}, false, false, true, LineEnd::OnBus, 0},
                      ShotCase{"rival_in_front", {0, PoliceTown::kBusAxle, 8}, true, false, false, LineEnd::OnRival, 0},
                      ShotCase{"scenery_in_front", {0, PoliceTown::kBusAxle, 8}, false, true, false, LineEnd::OnFence, 0},
                      ShotCase{"bus_beyond_the_ray", {0, PoliceTown::kBusAxle, 15}, false, false, false, LineEnd::FullLength, 0},
                      // The ray follows the muzzle, which points past the bus; the drawn miss
                      // still runs along the officer's own facing, straight at the bus.
                      ShotCase{"muzzle_turned_off_the_bus", {0, PoliceTown::kBusAxle, 8}, false, false, false, LineEnd::FullLength, 40},
                      ShotCase{"bus_out_of_range", {0, PoliceTown::kBusAxle, 25.5f}, false, false, false, LineEnd::NoLine, 0}),
    [](const auto& p) { return std::string(p.param.what); });

// The range test on the distance the frame hook measured: below 25 shoots, 25 itself does not.
TEST(Officer, ShootsOnlyBelowTwentyFiveUnits) {
    for (float d : {24.999f, 25.0f, 25.001f}) {
        PoliceTown t;
        t.bus->setPosition({0, PoliceTown::kBusAxle, 8});
        PoliceShooter* s = t.officer("Officer", {0, 0, 0}, {0, 0, 0});
        t.frames(4);
        ASSERT_TRUE(s->inDest);
        const bool shoots = d < 25.0f;
        s->distanceBetween = d;
        s->ShootNow();
        EXPECT_EQ(s->lineRenderer->enabled(), shoots) << d;
        EXPECT_EQ(t.gunSounds(), shoots ? 1 : 0) << d;
        EXPECT_EQ(t.riders->BusHealthValue < 1.0f, shoots) << d;
    }
}

// The first delay is drawn before the interval: replaying the officer's two draws from the
// generator as it stood at arrival gives the first shot's time and the spacing of the next.
TEST(Officer, DrawsTheFirstDelayThenTheInterval) {
    PoliceTown t(4);
    PoliceShooter* s = t.officer("Officer", {0, 0, 20}, {0, 0, 20});
    for (int i = 0; i < 50 && !s->inDest; ++i) t.frames(1, 0.01f);
    ASSERT_TRUE(s->inDest);
    Random replay = t.eng.random();
    const float delay = replay.Range(0.0f, 1.0f);
    const float interval = replay.Range(1.0f, 2.0f);
    ASSERT_GT(std::fabs((delay + 1.0f) - interval), 0.1f) << "the seed must tell the two orders apart";
    while (!s->CanDie) t.frames(1, 0.01f);
    const float armed = t.eng.time();
    std::vector<float> shots;
    while (shots.size() < 2 && t.eng.time() < armed + 5) {
        const int before = t.gunSounds();
        t.frames(1, 0.01f);
        if (t.gunSounds() > before) shots.push_back(t.eng.time());
    }
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_NEAR(shots[0] - armed, delay, 0.025f);
    EXPECT_NEAR(shots[1] - shots[0], interval, 0.025f);
}

TEST(Officer, DeadInTheSceneNeverAimsNorShoots) {
    PoliceTown t;
    PoliceShooter* s = t.officer("Officer", {0, 0, 20}, {0, 0, 20});
    s->Dead = true;
    t.frames(200);
    EXPECT_FALSE(s->inDest);
    EXPECT_FALSE(s->IsInvoking("ShootNow"));
    EXPECT_EQ(t.gunSounds(), 0);
}

}  // namespace
}  // namespace bl::test

namespace bl::test {
namespace {

// The chaser the spawner copies, as the content generator writes it: it catches the bus, its
// two officers run out, take aim and shoot, and the bus loses health; once armed and left
// alone it keeps its officers shooting until the bus runs them over.
TEST(ChaserTemplate, CatchesTheBusAndItsOfficersShootItDown) {
    PoliceTown t;
    GameObject* templ = t.eng.Template("templates/police/PoliceNavigator.json");
    ASSERT_NE(templ, nullptr);
    GameObject* car = t.eng.Instantiate(templ, {0, 0, -10}, Quat::identity());
    auto* nd = car->GetComponent<navDest>();
    ASSERT_NE(nd, nullptr);
    EXPECT_EQ(car->tag(), "cop");
    ASSERT_EQ(nd->PoliceOnFoot.size(), 2u);
    for (const auto& o : nd->PoliceOnFoot) {
        EXPECT_FALSE(o->activeSelf());
        EXPECT_EQ(o->tag(), "copMan");
    }
    EXPECT_FALSE(nd->ExplodeFx->activeSelf());
    t.bus->setPosition({0, PoliceTown::kBusAxle, 8});
    for (int i = 0; i < 500 && nd->DoOnce == 0; ++i) t.frames(1);
    ASSERT_EQ(nd->DoOnce, 1);
    std::vector<PoliceShooter*> officers;
    for (const auto& o : nd->PoliceOnFoot) officers.push_back(o->GetComponent<PoliceShooter>());
    t.advance(4);
    for (PoliceShooter* s : officers) {
        EXPECT_TRUE(s->inDest) << "reached its point beside the car";
        EXPECT_TRUE(s->gameObject()->GetComponent<Animator>()->IsInState("Aim"));
    }
    t.advance(4);
    EXPECT_LT(t.riders->BusHealthValue, 1.0f - 0.04f * 3 + 1e-4f) << "at least three hits in 4 s from two officers";
    size_t shotSounds = 0;
    for (const Event& e : t.eng.events().ofKind("sound")) shotSounds += e.data.value("clip", "") == "synth:shot";
    EXPECT_GE(shotSounds, 3u);
    EXPECT_LE(t.gunSounds(), 2) << "each shot's sound copy removes itself";
}

// A copy of the real chaser template hunting the standing bus until it has caught it.
GameObject* CaughtByTheRealChaser(PoliceTown& t) {
    GameObject* car = t.eng.Instantiate(t.eng.Template("templates/police/PoliceNavigator.json"), {0, 0, -10}, Quat::identity());
    auto* nd = car->GetComponent<navDest>();
    t.bus->setPosition({0, PoliceTown::kBusAxle, 8});
    for (int i = 0; i < 500 && nd->DoOnce == 0; ++i) t.frames(1);
    return car;
}

// The arming touch on the real template, by driving: once the body is solid only the catch
// volume can notice the bus, which backs off and comes back; driving on into the armed car
// bursts it.
TEST(ChaserTemplate, ArmsWhenTheBusBacksOffAndRamsItAgain) {
    PoliceTown t;
    GameObject* car = CaughtByTheRealChaser(t);
    auto* nd = car->GetComponent<navDest>();
    ASSERT_EQ(nd->DoOnce, 1);
    const Vec3 carAt = car->position();
    const Vec3 away = (t.bus->position() - carAt).normalized();
    t.drive(carAt + away * 8, 8, 1.0f);
    EXPECT_EQ(nd->DoOnce, 1);
    Ref<GameObject> chaser = car;
    t.drive(carAt, 8, 1.5f);
    EXPECT_FALSE(chaser) << "the touch after 0.8 s arms the car, and the bus's push into its solid body bursts it";
    EXPECT_GT(t.eng.CountWithTag("cube"), 0u);
}

// Running an officer of the real template over: the bus reaches its trigger before its mover
// stops the bus, the officer goes limp, and the bus drives on through.
TEST(ChaserTemplate, TheBusRunsAnOfficerOverAndDrivesOn) {
    PoliceTown t;
    GameObject* car = CaughtByTheRealChaser(t);
    auto* nd = car->GetComponent<navDest>();
    ASSERT_EQ(nd->DoOnce, 1);
    auto* s = nd->PoliceOnFoot[0]->GetComponent<PoliceShooter>();
    t.advance(4);
    ASSERT_TRUE(s->CanDie);
    GameObject* o = s->gameObject();
    // Back off to the far side of the officer from the car, then drive at the officer and past it.
    const Vec3 out = Vec3{o->position().x - car->position().x, 0, 0}.normalized();
    t.bus->setPosition(o->position() + out * 8 + Vec3{0, PoliceTown::kBusAxle, 0});
    t.frames(2);
    const Vec3 target = o->position() - out * 1.5f;
    t.drive(target, 8, 1.5f);
    EXPECT_TRUE(s->Dead);
    EXPECT_LT(Distance(Vec3{t.bus->position().x, 0, t.bus->position().z}, {target.x, 0, target.z}), 0.5f)
        << "nothing of the officer stops the bus";
}

}  // namespace
}  // namespace bl::test
