#include <gtest/gtest.h>
#include <vector>

#include "heap_count_fixture.h"
#include "physics_fixture.h"
#include "platform/SmallBlocks.h"
#include "platform/physics/CapsuleCollider.h"

namespace bl::test {

// Counts contact hooks without writing anything (a log line would allocate).
class HookCounter : public Component {
public:
    int enters = 0, exits = 0, hits = 0;
    void OnTriggerEnter(Collider&) override { ++enters; }
    void OnTriggerExit(Collider&) override { ++exits; }
    void OnCollision(const Collision&) override { ++hits; }
    BL_COMPONENT(HookCounter)
};

void HookCounter::Describe(TypeBuilder<HookCounter>&) {}
BL_REGISTER(HookCounter)

namespace {

// A busy steady scene stepped directly: awake bodies resting in contact, a kinematic body and
// a moved static collider sweeping through a trigger, a mover walking back and forth through
// it (so that pairs start and stop every period), and static boxes (two of them alike) and a
// body's box resized at every step. After a warm-up period, the steps, the moves, the resizing and the hooks they
// deliver allocate nothing, and the resized boxes have the size they were given.
TEST(PhysicsCosts, SteadyStepsAllocateNothing) {
    PhysicsScene s;
    s.ground();
    for (int i = 0; i < 12; ++i) {
        GameObject* c = s.cube("Cube" + std::to_string(i), {static_cast<float>(i % 4) * 1.2f, 0.5f, static_cast<float>(i / 4) * 1.2f + 10});
        c->GetComponent<RigidBody>()->neverSleep = true;  // contacts with the ground every step
    }
    GameObject* gate = s.box("Gate", {0, 1, 0}, {2, 2, 2}, true);
    auto* counter = s.add<HookCounter>(gate);
    GameObject* paddle = s.box("Paddle", {-6, 1, 0}, {0.5f, 0.5f, 0.5f});
    s.add<RigidBody>(paddle)->isKinematic = true;
    GameObject* slider = s.box("Slider", {6, 1, 0}, {0.5f, 0.5f, 0.5f});
    GameObject* walker = s.mover("Walker", {-6, 0, 0});
    auto* pulse = s.box("Pulse", {20, 1, 0}, {1, 1, 1})->GetComponent<BoxCollider>();
    auto* twin = s.box("PulseTwin", {24, 1, 0}, {1, 1, 1})->GetComponent<BoxCollider>();  // resized alike
    GameObject* swell = s.cube("Swell", {30, 0.5f, 0});
    auto* swellBox = swell->GetComponent<BoxCollider>();
    auto* mover = walker->GetComponent<CapsuleMover>();
    PhysicsWorld& w = s.world();
    w.Raycast({0, 10, 0}, {0, -1, 0}, 20);  // takes the scene in

    constexpr int kPeriod = 120;
    int frame = 0;
    auto step = [&] {
        const float t = static_cast<float>(frame % kPeriod) / kPeriod;  // 0..1, there and back
        const float x = (t < 0.5f ? t * 4 - 1 : 3 - t * 4) * 6;
        paddle->localPosition = {x, 1, 0};
        slider->localPosition = {-x, 1, 0};
        const float size = 1.0f + 0.002f * static_cast<float>(frame);  // never the same twice
        pulse->size = {size, size, size};
        twin->size = {size, size, size};
        swellBox->size = {size, 1, size};
        mover->Move({(t < 0.5f ? 1.0f : -1.0f) * 0.2f, -0.1f, 0});
        w.FixedStep(s.eng, 0.02f);
        ++frame;
    };
    for (int i = 0; i < 2 * kPeriod; ++i) step();
    const int entersBefore = counter->enters, exitsBefore = counter->exits;
    long allocations = 0;
    {
        HeapCount count;
        for (int i = 0; i < 2 * kPeriod; ++i) step();
        allocations = count.count();
    }
    EXPECT_EQ(allocations, 0);
    // The counted steps did the work: pairs started and ended in them.
    EXPECT_GE(counter->enters - entersBefore, 4);
    EXPECT_GE(counter->exits - exitsBefore, 4);
    EXPECT_GT(w.touchingPairs(), 12u);
    const float last = 1.0f + 0.002f * static_cast<float>(frame - 1);
    RaycastHit hit;
    ASSERT_TRUE(w.Raycast({20, 10, 0}, {0, -1, 0}, 20, &hit));
    EXPECT_NEAR(hit.point.y, 1 + last / 2, 1e-3f);
    ASSERT_TRUE(w.Raycast({24, 10, 0}, {0, -1, 0}, 20, &hit));
    EXPECT_NEAR(hit.point.y, 1 + last / 2, 1e-3f);
    ASSERT_TRUE(w.Raycast({30 + last / 2 - 0.05f, 10, 0}, {0, -1, 0}, 20, &hit));
    EXPECT_EQ(hit.gameObject, swell);
}

// Pieces that change size together (equal boxes scaled in step, as a burst of debris shrinks)
// keep sharing one shape, resized where it is: no allocation per step, and each ends with
// exactly the surface of a collider made at that size.
TEST(PhysicsCosts, EqualPiecesResizedTogetherAllocateNothingAndMatchFreshOnes) {
    PhysicsScene s;
    std::vector<GameObject*> scaled;
    for (int i = 0; i < 3; ++i) scaled.push_back(s.box("Piece" + std::to_string(i), {5.0f * i, 1, 0}, {1, 1, 1}));
    PhysicsWorld& w = s.world();
    int frame = 0;
    float scale = 1;
    auto step = [&] {
        scale = 1.0f - 0.002f * static_cast<float>(frame++);
        for (GameObject* o : scaled) o->localScale = {scale, scale, scale};
        w.FixedStep(s.eng, 0.02f);
    };
    // Taken in and moved a little first, so that Bullet's broadphase has them among its moving
    // boxes (its own lists grow once as they go there); counted from their first change of size.
    for (int i = 0; i < 10; ++i) {
        for (GameObject* o : scaled) o->localPosition.y += 0.001f;
        w.FixedStep(s.eng, 0.02f);
    }
    long allocations = 0;
    {
        HeapCount count;
        for (int i = 0; i < 120; ++i) step();
        allocations = count.count();
    }
    EXPECT_EQ(allocations, 0);
    auto top = [&w](Vec3 at) {
        RaycastHit hit;
        return w.Raycast(at + Vec3{0, 10, 0}, {0, -1, 0}, 20, &hit) ? hit.point.y : -100.0f;
    };
    const float offsets[] = {-0.45f * scale, 0.0f, 0.45f * scale};
    std::vector<float> resized;
    for (GameObject* o : scaled)
        for (float dx : offsets) resized.push_back(top(o->position() + Vec3{dx, 0, 0}));
    // The same boxes made at the last size, in their places.
    std::vector<Vec3> places;
    for (GameObject* o : scaled) places.push_back(o->position());
    for (GameObject* o : scaled) s.eng.Destroy(o);
    for (int i = 0; i < 3; ++i) s.box("Fresh" + std::to_string(i), places[i], {scale, scale, scale});
    s.run(2);
    size_t k = 0;
    for (int i = 0; i < 3; ++i)
        for (float dx : offsets) {
            SCOPED_TRACE("piece " + std::to_string(i) + " at " + std::to_string(dx));
            EXPECT_NEAR(resized[k], places[i].y + scale / 2, 1e-3f);
            EXPECT_EQ(resized[k++], top(places[i] + Vec3{dx, 0, 0}));
        }
}

// A body of two boxes scaled at every step has its compound filled again in place: in the
// end its surface is exactly that of the same body made at that scale, in the same place.
TEST(PhysicsCosts, ACompoundResizedEveryStepMatchesAFreshOne) {
    PhysicsScene s;
    auto makeDuo = [&s](const std::string& name, float scale) {
        GameObject* o = s.eng.CreateObject(name);
        o->localPosition = {0, 1, 0};
        o->localScale = {scale, scale, scale};
        s.add<RigidBody>(o)->isKinematic = true;
        for (float x : {-0.6f, 0.6f}) {
            auto* b = s.add<BoxCollider>(o);
            b->center = {x, 0, 0};
            b->size = {1, x < 0 ? 1.0f : 0.5f, 1};
        }
        return o;
    };
    GameObject* duo = makeDuo("Duo", 1);
    float scale = 1;
    for (int i = 0; i < 60; ++i) {
        scale = 1.0f - 0.004f * static_cast<float>(i);
        duo->localScale = {scale, scale, scale};
        s.run(1);
    }
    PhysicsWorld& w = s.world();
    auto top = [&w](float x) {
        RaycastHit hit;
        return w.Raycast({x, 10, 0}, {0, -1, 0}, 20, &hit) ? hit.point.y : -100.0f;
    };
    const float xs[] = {-1.05f * scale, -0.6f * scale, 0.6f * scale, 1.05f * scale, 1.2f * scale};
    std::vector<float> resized;
    for (float x : xs) resized.push_back(top(x));
    EXPECT_NEAR(resized[1], 1 + 0.5f * scale, 1e-3f);
    EXPECT_NEAR(resized[2], 1 + 0.25f * scale, 1e-3f);
    EXPECT_EQ(resized[4], -100.0f);  // past the shrunk right part
    s.eng.Destroy(duo);
    makeDuo("FreshDuo", scale);
    s.run(2);
    for (size_t i = 0; i < std::size(xs); ++i) EXPECT_EQ(resized[i], top(xs[i])) << "at " << xs[i];
}

// Colliders of the same kind and size share their Bullet shape; one changing its size or
// being of another kind (a capsule along another axis) must not change what the others are.
TEST(PhysicsCosts, EqualCollidersShareShapesWithoutChangingEachOther) {
    PhysicsScene s;
    GameObject* a = s.box("A", {0, 0, 0}, {1, 1, 1});
    GameObject* b = s.box("B", {10, 0, 0}, {1, 1, 1});
    GameObject* standing = s.eng.CreateObject("Standing");
    standing->localPosition = {20, 0, 0};
    s.add<CapsuleCollider>(standing);
    GameObject* lying = s.eng.CreateObject("Lying");
    lying->localPosition = {30, 0, 0};
    auto* along = s.add<CapsuleCollider>(lying);
    along->direction = 0;  // along x, otherwise the same as the standing one
    PhysicsWorld& w = s.world();
    auto topAt = [&w](float x) {
        RaycastHit hit;
        return w.Raycast({x, 10, 0}, {0, -1, 0}, 20, &hit) ? hit.point.y : -100.0f;
    };
    EXPECT_NEAR(topAt(0), 0.5f, 1e-3f);
    EXPECT_NEAR(topAt(10), 0.5f, 1e-3f);
    EXPECT_NEAR(topAt(20), 1.0f, 1e-3f);  // height 2 standing up
    EXPECT_NEAR(topAt(30), 0.5f, 1e-3f);  // radius 0.5 lying down
    a->GetComponent<BoxCollider>()->size = {3, 3, 3};
    s.run(1);
    EXPECT_NEAR(topAt(0), 1.5f, 1e-3f);
    EXPECT_NEAR(topAt(10), 0.5f, 1e-3f);  // its twin is as it was
    b->GetComponent<BoxCollider>()->size = {3, 3, 3};  // now the same as A again
    a->GetComponent<BoxCollider>()->size = {1, 1, 1};
    s.run(1);
    EXPECT_NEAR(topAt(0), 0.5f, 1e-3f);
    EXPECT_NEAR(topAt(10), 1.5f, 1e-3f);
}

// Removed colliders' and bodies' slots are used again for new ones: a new collider starts as
// new, whatever its slot's last user was (here a static collider that had been moved, which
// from then on met other static colliders, and a body that had been switched to kinematic).
TEST(PhysicsCosts, ASlotUsedAgainStartsAsNew) {
    PhysicsScene s;
    s.ground();
    std::vector<GameObject*> old;
    for (int i = 0; i < 4; ++i) {
        GameObject* moved = s.box("Moved" + std::to_string(i), {50.0f + 3 * i, 1, 0}, {1, 1, 1});
        GameObject* kin = s.cube("Kinematic" + std::to_string(i), {50.0f + 3 * i, 1, 10});
        kin->GetComponent<RigidBody>()->isKinematic = true;
        old.push_back(moved);
        old.push_back(kin);
    }
    s.run(2);
    for (GameObject* o : old) o->localPosition.y += 1;  // the boxes become moving colliders
    s.run(2);
    for (GameObject* o : old) s.eng.Destroy(o);
    s.run(3);  // removed, then their slots freed for new ones
    // Two never-moved static colliders overlapping: they never meet. A dynamic cube dropped on
    // the ground: it falls and is pushed, as a dynamic body does.
    GameObject* wall = s.box("Wall", {0, 1, 0}, {2, 2, 2});
    GameObject* gate = s.box("Gate", {0.5f, 1, 0}, {2, 2, 2}, true);
    auto* gateHooks = s.add<HookCounter>(gate);
    auto* wallHooks = s.add<HookCounter>(wall);
    GameObject* cube = s.cube("Cube", {10, 3, 0});
    s.run(60);
    EXPECT_EQ(gateHooks->enters + wallHooks->enters, 0);
    EXPECT_NEAR(cube->position().y, 0.5f, 0.05f);
}

}  // namespace
}  // namespace bl::test

namespace bl::test {
namespace {

// A burst of cubes (object, box, body, impulse) taken into the simulation costs fewer heap
// blocks per cube than a bare Bullet body does (its body, broadphase entry and tree nodes):
// objects, components, their lists, the world's slots and the Bullet body come from the
// small blocks, a chunk at a time. Removal leaves nothing behind that a second burst grows.
TEST(PhysicsCosts, ABurstOfCubesTakesFewHeapBlocks) {
    if (!SmallBlocksPooled()) GTEST_SKIP() << "every block is its own heap allocation under the address sanitizer";
    PhysicsScene s;
    s.ground();
    PhysicsWorld& w = s.world();
    constexpr int kCubes = 300;
    auto burst = [&] {
        std::vector<GameObject*> cubes;
        for (int i = 0; i < kCubes; ++i) {
            GameObject* c = s.cube("Cube", {static_cast<float>(i % 10) * 1.5f, 1.0f + static_cast<float>(i / 10) * 1.5f, 0});
            c->GetComponent<RigidBody>()->AddImpulse({0, 1, 0});
            cubes.push_back(c);
        }
        w.Raycast({0, -100, 0}, {0, -1, 0}, 0.001f);  // takes them in
        return cubes;
    };
    long first = 0, second = 0;
    std::vector<GameObject*> cubes;
    cubes.reserve(kCubes);
    {
        HeapCount count;
        for (GameObject* c : burst()) cubes.push_back(c);
        first = count.count();
    }
    EXPECT_EQ(w.bodyCount(), static_cast<size_t>(kCubes));
    for (GameObject* c : cubes) s.eng.Destroy(c);
    cubes.clear();
    s.eng.Frame(0.0f);
    w.FixedStep(s.eng, 0.02f);
    {
        HeapCount count;
        for (GameObject* c : burst()) cubes.push_back(c);
        second = count.count();
    }
    EXPECT_LT(static_cast<double>(first) / kCubes, 4.0);
    EXPECT_LE(second, first);
}

}  // namespace
}  // namespace bl::test
