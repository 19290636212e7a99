#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <algorithm>
#include <functional>

#include "engine_fixture.h"
#include "platform/InlineList.h"
#include "platform_services/TempDir.h"

namespace bl::test {
namespace {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { Trace().clear(); }
    // An object with a labelled tracer; hooks run once it is switched on (unless asked not to).
    Tracer* make(const std::string& label, GameObject* parent = nullptr, bool activate = true) {
        GameObject* o = eng.CreateObject(label, parent);
        o->SetActive(false);
        auto* t = static_cast<Tracer*>(eng.AddComponent(o, Tracer::StaticType()));
        t->Label = label;
        if (activate) o->SetActive(true);
        return t;
    }
    std::vector<std::string> take() {
        auto t = Trace();
        Trace().clear();
        return t;
    }
    Engine eng{TestConfig()};
};

TEST_F(EngineTest, FrameOrderStartBeforeFrameRoutinesBetweenFrameAndLate) {
    Tracer* a = make("a");
    a->StartRoutine("Steps");  // runs at once up to its first wait
    EXPECT_EQ(take(), (std::vector<std::string>{"a.create", "a.enable", "a.r0"}));
    eng.Frame(0.05f);
    EXPECT_EQ(take(), (std::vector<std::string>{"a.start", "a.frame", "a.r1", "a.late"}));
    eng.Frame(0.05f);  // 0.05 of the 0.1 s wait
    EXPECT_EQ(take(), (std::vector<std::string>{"a.frame", "a.late"}));
    eng.Frame(0.05f);
    EXPECT_EQ(take(), (std::vector<std::string>{"a.frame", "a.r2", "a.late"}));
}

TEST_F(EngineTest, ObjectActivatedLaterStartsBeforeItsNextFrame) {
    Tracer* a = make("a", nullptr, false);
    eng.Frame(0.02f);
    EXPECT_TRUE(take().empty());  // an inactive object gets no hooks at all
    a->gameObject()->SetActive(true);
    EXPECT_EQ(take(), (std::vector<std::string>{"a.create", "a.enable"}));
    eng.Frame(0.02f);
    EXPECT_EQ(take(), (std::vector<std::string>{"a.start", "a.frame", "a.late"}));
}

TEST_F(EngineTest, DestructionTakesEffectAtTheEndOfTheFrameWithChildren) {
    Tracer* p = make("p");
    Tracer* c = make("c", p->gameObject());
    Ref<GameObject> child = c->gameObject();
    eng.Frame(0.02f);
    take();
    eng.Destroy(p->gameObject());
    EXPECT_TRUE(child);  // still there until the end of the frame
    eng.Frame(0.02f);
    EXPECT_EQ(take(), (std::vector<std::string>{"p.frame", "c.frame", "p.late", "c.late", "p.disable", "c.disable",
                                                "p.destroy", "c.destroy"}));
    EXPECT_FALSE(child);
    EXPECT_TRUE(eng.allObjects().empty());
}

TEST_F(EngineTest, DelayedDestroyWaitsInGameTime) {
    Tracer* a = make("a");
    Ref<GameObject> o = a->gameObject();
    eng.Destroy(o.get(), 0.1f);
    eng.Frame(0.05f);
    EXPECT_TRUE(o);
    eng.setTimeScale(0);
    for (int i = 0; i < 10; ++i) eng.Frame(0.05f);
    EXPECT_TRUE(o);
    eng.setTimeScale(1);
    eng.Frame(0.06f);
    EXPECT_FALSE(o);
}

TEST_F(EngineTest, RoutinesStopByNameFreezeAtTimeScaleZeroAndEndOnDeactivation) {
    Tracer* a = make("a");
    a->StartRoutine("WaitThenSay", 0.1f);
    a->StartRoutine("WaitThenSay", 0.1f);
    a->StartRoutine("Steps");
    EXPECT_EQ(eng.runningRoutines(a, "WaitThenSay"), 2u);
    a->StopRoutine("WaitThenSay");  // both of that name, not the other
    EXPECT_EQ(eng.runningRoutines(a, "WaitThenSay"), 0u);
    EXPECT_EQ(eng.runningRoutines(a, "Steps"), 1u);

    a->StartRoutine("WaitThenSay", 0.1f);
    eng.setTimeScale(0);
    take();
    for (int i = 0; i < 20; ++i) eng.Frame(0.05f);
    auto frozen = take();
    EXPECT_EQ(std::count(frozen.begin(), frozen.end(), "a.waited"), 0);
    EXPECT_EQ(std::count(frozen.begin(), frozen.end(), "a.frame"), 20);  // frame hooks keep running
    eng.setTimeScale(1);
    eng.Frame(0.11f);
    auto after = take();
    EXPECT_EQ(std::count(after.begin(), after.end(), "a.waited"), 1);

    a->StartRoutine("WaitThenSay", 0.05f);
    a->gameObject()->SetActive(false);
    EXPECT_EQ(eng.runningRoutines(a, "WaitThenSay"), 0u);
    a->gameObject()->SetActive(true);
    eng.Frame(0.1f);
    auto reactivated = take();
    EXPECT_EQ(std::count(reactivated.begin(), reactivated.end(), "a.waited"), 0);
}

TEST_F(EngineTest, RoutineRunsAnotherToItsEnd) {
    Tracer* a = make("a");
    take();
    a->StartRoutine("Outer");
    EXPECT_EQ(take(), (std::vector<std::string>{"a.outer0", "a.inner0"}));
    eng.Frame(0.02f);
    auto t = take();
    EXPECT_NE(std::find(t.begin(), t.end(), "a.inner1"), t.end());
    EXPECT_EQ(*std::next(std::find(t.begin(), t.end(), "a.inner1")), "a.outer1");
    EXPECT_EQ(eng.runningRoutines(a, "Outer"), 0u);
}

// Starting an awaited routine and returning from it go through the slot's resume loop, never
// deeper into the stack: thousands of nested awaits run at the stack depth of one.
TEST_F(EngineTest, NestedRoutinesRunAtTheDepthOfOne) {
    Tracer* a = make("a");
    a->NestDepth = 5000;
    take();
    a->StartRoutine("Deep");
    eng.Frame(0.02f);
    eng.Frame(0.02f);
    auto t = take();
    EXPECT_EQ(std::count(t.begin(), t.end(), "a.deep"), 1);
    EXPECT_EQ(eng.runningRoutines(a, "Deep"), 0u);
    ASSERT_EQ(a->Marks.size(), 2u * 5001);
    std::uintptr_t lo = a->Marks[0], hi = lo;
    for (std::uintptr_t m : a->Marks) lo = std::min(lo, m), hi = std::max(hi, m);
    EXPECT_LT(hi - lo, 16u * 1024) << "nested routines deepen the stack";
}

TEST_F(EngineTest, RepeatingCallsByNameInGameTime) {
    Tracer* a = make("a");
    a->InvokeRepeating("Ping", 0.1f, 0.2f);
    take();
    int pings = 0;
    for (int i = 0; i < 30; ++i) {  // 0.6 s: at 0.1, 0.3, 0.5
        eng.Frame(0.02f);
        for (auto& s : take()) pings += s == "a.ping";
    }
    EXPECT_EQ(pings, 3);
    EXPECT_TRUE(a->IsInvoking("Ping"));
    a->CancelInvoke("Ping");
    EXPECT_FALSE(a->IsInvoking("Ping"));
    for (int i = 0; i < 30; ++i) eng.Frame(0.02f);
    for (auto& s : take()) EXPECT_NE(s, "a.ping");
}

TEST_F(EngineTest, CopyRemapsReferencesInsideTheHierarchyOnly) {
    Tracer* outside = make("outside");
    Tracer* root = make("root");
    Tracer* inner = make("inner", root->gameObject());
    root->Other = inner->gameObject();
    inner->Other = outside->gameObject();
    root->Frames = 5;
    GameObject* copy = eng.Instantiate(root->gameObject(), {1, 2, 3}, Quat::identity());
    auto* croot = copy->GetComponent<Tracer>();
    ASSERT_EQ(copy->childCount(), 1u);
    GameObject* cinner = copy->child(0);
    EXPECT_EQ(croot->Other.get(), cinner);                                      // remapped to the copy's own child
    EXPECT_EQ(cinner->GetComponent<Tracer>()->Other.get(), outside->gameObject());  // outside stays
    EXPECT_EQ(croot->Frames, 0);                                                // private fields start fresh
    EXPECT_EQ(copy->position(), (Vec3{1, 2, 3}));
}

TEST_F(EngineTest, TagLookupsKeepCreationOrderAndSkipInactive) {
    std::vector<GameObject*> made;
    for (int i = 0; i < 5; ++i) {
        GameObject* o = eng.CreateObject("o" + std::to_string(i));
        o->setTag(i % 2 ? "odd" : "even");
        made.push_back(o);
    }
    made[2]->SetActive(false);
    made[3]->setTag("even");  // retagged objects keep their creation place
    auto evens = eng.FindGameObjectsWithTag("even");
    EXPECT_EQ(evens, (std::vector<GameObject*>{made[0], made[3], made[4]}));
    EXPECT_EQ(eng.FindWithTag("odd"), made[1]);
    EXPECT_EQ(eng.CountWithTag("even"), 3u);
    EXPECT_EQ(eng.Find("o2"), nullptr);
    EXPECT_EQ(eng.Find("o2", true), made[2]);
    // A new object is "Untagged", and an object tagged so again (or anew) is one of those.
    GameObject* fresh = eng.CreateObject("fresh");
    EXPECT_EQ(fresh->tag(), "Untagged");
    EXPECT_TRUE(fresh->CompareTag("Untagged"));
    made[0]->setTag("Untagged");
    made[4]->setTag(std::string("od") + "d");
    EXPECT_TRUE(made[4]->CompareTag("odd"));
    EXPECT_EQ(made[0]->tag(), "Untagged");
    EXPECT_EQ(eng.FindGameObjectsWithTag("Untagged"), (std::vector<GameObject*>{made[0], fresh}));
    EXPECT_EQ(eng.FindGameObjectsWithTag("odd"), (std::vector<GameObject*>{made[1], made[4]}));
    EXPECT_EQ(eng.FindGameObjectsWithTag("even"), (std::vector<GameObject*>{made[3]}));
}

TEST_F(EngineTest, OperationsByNameAndChildrenLookups) {
    Tracer* a = make("a");
    Tracer* c = make("c", a->gameObject());
    c->gameObject()->SetActive(false);
    take();
    EXPECT_TRUE(eng.CallOperation("Tracer.Say", std::string("hi")));
    EXPECT_EQ(take(), (std::vector<std::string>{"a.say:hi"}));
    EXPECT_FALSE(eng.CallOperation("Tracer.Nope"));
    EXPECT_EQ(a->gameObject()->GetComponentsInChildren<Tracer>().size(), 1u);
    EXPECT_EQ(a->gameObject()->GetComponentsInChildren<Tracer>(true).size(), 2u);
}

TEST_F(EngineTest, WorldPlacementThroughParentsAndDetach) {
    GameObject* p = eng.CreateObject("p");
    p->localPosition = {10, 0, 0};
    p->localRotation = Euler(0, 90, 0);
    p->localScale = {2, 2, 2};
    GameObject* c = eng.CreateObject("c", p);
    c->localPosition = {0, 0, 1};
    Vec3 w = c->position();
    EXPECT_NEAR(w.x, 12, 1e-5);
    EXPECT_NEAR(w.z, 0, 1e-5);
    c->SetParent(nullptr, true);
    EXPECT_TRUE(ApproxEqual(c->position(), w));
    EXPECT_NEAR(c->localScale.x, 2, 1e-6);
    EXPECT_EQ(c->parent(), nullptr);
}

// The world placement composed the slow way, from the local values up the chain, as every read
// did before placements were kept.
Vec3 SlowPosition(const GameObject* o) { return o->parent() ? o->parent()->TransformPoint(o->localPosition) : o->localPosition; }
Quat SlowRotation(const GameObject* o) { return o->parent() ? SlowRotation(o->parent()) * o->localRotation : o->localRotation; }
Vec3 SlowScale(const GameObject* o) { return o->parent() ? Scale(SlowScale(o->parent()), o->localScale) : o->localScale; }

void ExpectSameBits(const GameObject* o, const std::string& what) {
    SCOPED_TRACE(what);
    Vec3 p = o->position(), sp = SlowPosition(o), s = o->lossyScale(), ss = SlowScale(o);
    Quat r = o->rotation(), sr = SlowRotation(o);
    EXPECT_EQ(std::memcmp(&p, &sp, sizeof p), 0);
    EXPECT_EQ(std::memcmp(&r, &sr, sizeof r), 0);
    EXPECT_EQ(std::memcmp(&s, &ss, sizeof s), 0);
}

TEST_F(EngineTest, KeptPlacementFollowsEveryWriteUpTheChainWithTheSameBits) {
    GameObject* a = eng.CreateObject("a");
    GameObject* b = eng.CreateObject("b", a);
    GameObject* c = eng.CreateObject("c", b);
    GameObject* other = eng.CreateObject("other");
    other->localPosition = {-3, 1, 7};
    other->localRotation = Euler(10, 20, 30);
    for (GameObject* o : {a, b, c}) {
        o->localPosition = {1.1f, 2.2f, 3.3f};
        o->localRotation = Euler(0, 33, 7);
        o->localScale = {1.5f, 0.7f, 2};
    }
    ExpectSameBits(c, "first read");
    const uint64_t still = c->placementVersion();
    c->position();
    b->rotation();
    EXPECT_EQ(c->placementVersion(), still) << "a read with nothing moved recomposes nothing";

    // Direct writes to the local fields at every level, field by field, and the setters.
    struct Case {
        const char* what;
        std::function<void()> write;
    } cases[] = {
        {"root position field", [&] { a->localPosition.x += 0.25f; }},
        {"root rotation field", [&] { a->localRotation = Euler(5, 60, 0); }},
        {"root scale field", [&] { a->localScale.y = 3; }},
        {"middle position field", [&] { b->localPosition = {0, -1, 4}; }},
        {"middle rotation field", [&] { b->localRotation.w = -b->localRotation.w; }},
        {"middle scale field", [&] { b->localScale = {2, 2, 2}; }},
        {"own position field", [&] { c->localPosition.z = -9; }},
        {"own rotation setter", [&] { c->setRotation(Euler(0, 0, 45)); }},
        {"world position setter on the middle", [&] { b->setPosition({5, 5, 5}); }},
        {"rotate the root", [&] { a->Rotate({0, 15, 0}); }},
        {"reparent the middle, world kept", [&] { b->SetParent(other, true); }},
        {"reparent the middle, local kept", [&] { b->SetParent(a, false); }},
        {"move the new parent's old sibling", [&] { other->localPosition.y = 100; }},
        {"detach the child", [&] { c->SetParent(nullptr, false); }},
    };
    for (auto& k : cases) {
        c->position();  // placement kept before the write
        k.write();
        ExpectSameBits(c, k.what);
        ExpectSameBits(b, k.what);
    }
    // -0 and +0 compare equal but are different bits: the kept placement still follows.
    c->localPosition = {0, 0, 0};
    c->position();
    c->localPosition.x = -0.0f;
    EXPECT_TRUE(std::signbit(c->position().x));
}

// A freeze (the physics sync's pass over its colliders) checks each placement once; reads in
// it give the bits of reads outside it, and once it ends, nested or not, every write is seen
// again.
TEST_F(EngineTest, AFrozenPlacementReadsTheSameAndWritesAfterTheFreezeAreSeen) {
    GameObject* a = eng.CreateObject("a");
    GameObject* b = eng.CreateObject("b", a);
    a->localPosition = {1, 2, 3};
    a->localRotation = Euler(0, 40, 0);
    b->localPosition = {0, 0, 5};
    b->localScale = {2, 1, 1};
    a->position();  // kept before the freeze; the child composes in it
    {
        GameObject::PlacementFreeze outer;
        ExpectSameBits(b, "read in a freeze");
        {
            GameObject::PlacementFreeze inner;
            ExpectSameBits(b, "read in a nested freeze");
        }
        ExpectSameBits(a, "after the nested freeze");
    }
    a->localPosition.x = 10;
    {
        GameObject::PlacementFreeze again;
        ExpectSameBits(b, "the parent moved before a later freeze");
    }
    b->localScale.y = 3;
    a->localRotation = Euler(0, 0, 90);
    ExpectSameBits(b, "both moved after the later freeze");
}
}  // namespace
}  // namespace bl::test

namespace bl::test {
namespace {

struct LateSystem : EngineSystem {
    int frames = 0;
    void PreFrame(Engine&, float) override { ++frames; }
};
struct SpawningSystem : EngineSystem {
    void PreFrame(Engine& e, float) override {
        for (int i = 0; i < 8; ++i) e.systemOrCreate<LateSystem>();  // found at once, added once
    }
};

TEST(EngineSystems, ASystemAddedDuringAPhaseJoinsAfterIt) {
    Engine e(TestConfig());
    e.addSystem(std::make_unique<SpawningSystem>());
    e.Frame(0.02f);
    ASSERT_NE(e.system<LateSystem>(), nullptr);
    EXPECT_EQ(e.system<LateSystem>()->frames, 0);  // not in the phase that created it
    e.Frame(0.02f);
    EXPECT_EQ(e.system<LateSystem>()->frames, 1);
}

}  // namespace
}  // namespace bl::test

namespace bl::test {
namespace {

// The engine calls only the per-frame hooks a type overrides, counting overrides in base classes.
class CountingBase : public Component {
public:
    int frames = 0;
    void OnFrame() override { ++frames; }
    BL_COMPONENT(CountingBase)
};
void CountingBase::Describe(TypeBuilder<CountingBase>&) {}
BL_REGISTER_ABSTRACT(CountingBase)

class InheritsCounting : public CountingBase {
    BL_COMPONENT(InheritsCounting)
};
void InheritsCounting::Describe(TypeBuilder<InheritsCounting>& t) { t.base<CountingBase>(); }
BL_REGISTER(InheritsCounting)

class NoHooks : public Component {
    BL_COMPONENT(NoHooks)
};
void NoHooks::Describe(TypeBuilder<NoHooks>&) {}
BL_REGISTER(NoHooks)

TEST(EngineHooks, OnlyOverriddenPerFrameHooksAreDispatchedInheritedOnesIncluded) {
    EXPECT_EQ(NoHooks::StaticType().hooks, 0u);
    EXPECT_EQ(InheritsCounting::StaticType().hooks, static_cast<unsigned>(TypeInfo::kFrameHook));
    EXPECT_EQ(Tracer::StaticType().hooks, static_cast<unsigned>(TypeInfo::kFrameHook | TypeInfo::kLateFrameHook |
                                                                TypeInfo::kStartHook | TypeInfo::kCreateHook));
    Engine e(TestConfig());
    auto* c = static_cast<InheritsCounting*>(e.AddComponent(e.CreateObject("o"), InheritsCounting::StaticType()));
    for (int i = 0; i < 3; ++i) e.Frame(0.02f);
    EXPECT_EQ(c->frames, 3);
}

// Types that override only the start or only the creation hook are known as such; a component
// with neither those nor a per-frame hook counts as started at once, while one with a start
// hook still waits for the start step, which comes before its first frame (its creation and
// enable hooks run as it is added whether the others run or not).
class StartsOnly : public Component {
public:
    int starts = 0;
    void OnStart() override { ++starts; }
    BL_COMPONENT(StartsOnly)
};
void StartsOnly::Describe(TypeBuilder<StartsOnly>&) {}
BL_REGISTER(StartsOnly)

class CreatesOnly : public Component {
public:
    int creates = 0;
    void OnCreate() override { ++creates; }
    BL_COMPONENT(CreatesOnly)
};
void CreatesOnly::Describe(TypeBuilder<CreatesOnly>&) {}
BL_REGISTER(CreatesOnly)

TEST(EngineHooks, StartAndCreationHooksAreCalledOnlyWhereTheyMatter) {
    EXPECT_EQ(StartsOnly::StaticType().hooks, static_cast<unsigned>(TypeInfo::kStartHook));
    EXPECT_EQ(CreatesOnly::StaticType().hooks, static_cast<unsigned>(TypeInfo::kCreateHook));
    Engine e(TestConfig());
    GameObject* o = e.CreateObject("o");
    auto* plain = e.AddComponent(o, NoHooks::StaticType());
    auto* creates = static_cast<CreatesOnly*>(e.AddComponent(o, CreatesOnly::StaticType()));
    auto* starts = static_cast<StartsOnly*>(e.AddComponent(o, StartsOnly::StaticType()));
    auto* counting = static_cast<InheritsCounting*>(e.AddComponent(o, InheritsCounting::StaticType()));
    EXPECT_TRUE(plain->startedFlag());
    EXPECT_TRUE(creates->startedFlag());
    EXPECT_EQ(creates->creates, 1);
    EXPECT_FALSE(starts->startedFlag());
    EXPECT_FALSE(counting->startedFlag());
    e.Frame(0.02f);
    EXPECT_EQ(starts->starts, 1);
    EXPECT_TRUE(counting->startedFlag());
    EXPECT_EQ(counting->frames, 1);
    // Switched off and on again: nothing starts twice.
    o->SetActive(false);
    o->SetActive(true);
    e.Frame(0.02f);
    EXPECT_EQ(starts->starts, 1);
    EXPECT_EQ(creates->creates, 1);
    EXPECT_EQ(counting->frames, 2);
}

// An object's components keep the order they were added in past the room the list has inside
// the object, through removals of some of them, on live and stored objects and their copies.
TEST(EngineTypes, AnObjectsComponentsKeepTheirOrderThroughGrowthAndRemoval) {
    Engine e(TestConfig());
    GameObject* o = e.CreateObject("o");
    std::vector<Component*> added;
    for (int i = 0; i < 11; ++i)
        added.push_back(e.AddComponent(o, i % 2 ? NoHooks::StaticType() : InheritsCounting::StaticType()));
    auto listed = [](const GameObject* g) {
        std::vector<Component*> out;
        for (auto& c : g->components()) out.push_back(c.get());
        return out;
    };
    EXPECT_EQ(listed(o), added);
    for (int i : {9, 0, 4, 5}) e.Destroy(added[static_cast<size_t>(i)]);
    e.Frame(0.02f);
    std::vector<Component*> kept;
    for (size_t i = 0; i < added.size(); ++i)
        if (i != 9 && i != 0 && i != 4 && i != 5) kept.push_back(added[i]);
    EXPECT_EQ(listed(o), kept);
    EXPECT_EQ(o->GetComponent(InheritsCounting::StaticType()), added[2]);
    GameObject model("Model");
    for (int i = 0; i < 3; ++i) model.AddComponent(i == 1 ? NoHooks::StaticType() : InheritsCounting::StaticType());
    GameObject* copy = e.Instantiate(&model);
    ASSERT_EQ(copy->components().size(), 3u);
    EXPECT_EQ(&copy->components()[1]->type(), &NoHooks::StaticType());
    EXPECT_EQ(&copy->components()[2]->type(), &InheritsCounting::StaticType());
    e.Destroy(copy->components()[0].get());
    e.Frame(0.02f);
    ASSERT_EQ(copy->components().size(), 2u);
    EXPECT_EQ(&copy->components()[0]->type(), &NoHooks::StaticType());
}

// A list moved (as a reused slot's lists are) keeps its entries in order, whether they sit in
// its own room or in a block, and the list moved from is left empty and usable.
TEST(EngineTypes, AnInlineListMovedKeepsItsEntriesInOrder) {
    for (int n : {0, 1, 2, 3, 9}) {
        SCOPED_TRACE(n);
        InlineList<std::unique_ptr<int>, 2> from;
        for (int i = 0; i < n; ++i) from.push_back(std::make_unique<int>(i));
        InlineList<std::unique_ptr<int>, 2> built(std::move(from));
        InlineList<std::unique_ptr<int>, 2> assigned;
        assigned.push_back(std::make_unique<int>(-1));
        assigned = std::move(built);
        ASSERT_EQ(assigned.size(), static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) EXPECT_EQ(*assigned[static_cast<size_t>(i)], i);
        EXPECT_TRUE(from.empty());
        EXPECT_TRUE(built.empty());
        from.push_back(std::make_unique<int>(7));
        EXPECT_EQ(*from.back(), 7);
    }
}

// Each engine keeps its own lists by type: a component is found under its type and every base,
// in creation order whatever types were made in between, copies of a stored object included,
// and the rest keep that order after a removal. Two engines alive at once never share lists.
TEST(EngineTypes, LookupsByTypeHoldDerivedTypesInCreationOrderPerEngine) {
    Engine a(TestConfig());
    Engine b(TestConfig());
    auto add = [](Engine& e, const TypeInfo& t) { return e.AddComponent(e.CreateObject("o"), t); };
    Component* a0 = add(a, NoHooks::StaticType());
    Component* a1 = add(a, InheritsCounting::StaticType());
    Component* b0 = add(b, InheritsCounting::StaticType());
    Component* a2 = add(a, Tracer::StaticType());
    GameObject model("Model");  // a stored object, as a template is
    model.AddComponent(InheritsCounting::StaticType());
    model.AddComponent(NoHooks::StaticType());
    GameObject* copy = a.Instantiate(&model);
    ASSERT_EQ(copy->components().size(), 2u);
    Component* a3 = copy->components()[0].get();
    Component* a4 = copy->components()[1].get();
    Component* a5 = add(a, InheritsCounting::StaticType());
    using List = std::vector<Component*>;
    EXPECT_EQ(a.componentsOfType(CountingBase::StaticType()), (List{a1, a3, a5}));
    EXPECT_EQ(a.componentsOfType(InheritsCounting::StaticType()), (List{a1, a3, a5}));
    EXPECT_EQ(a.componentsOfType(NoHooks::StaticType()), (List{a0, a4}));
    EXPECT_EQ(a.componentsOfType(Component::StaticType()), (List{a0, a1, a2, a3, a4, a5}));
    EXPECT_EQ(b.componentsOfType(CountingBase::StaticType()), (List{b0}));
    EXPECT_EQ(b.componentsOfType(Component::StaticType()), (List{b0}));
    a.Destroy(a3->gameObject());
    a.Frame(0.02f);
    b.Frame(0.02f);
    EXPECT_EQ(a.componentsOfType(CountingBase::StaticType()), (List{a1, a5}));
    EXPECT_EQ(a.componentsOfType(Component::StaticType()), (List{a0, a1, a2, a5}));
    // The frame hook inherited from the base runs on every live one, in each engine once.
    EXPECT_EQ(static_cast<CountingBase*>(a1)->frames, 1);
    EXPECT_EQ(static_cast<CountingBase*>(a5)->frames, 1);
    EXPECT_EQ(static_cast<CountingBase*>(b0)->frames, 1);
}

// A burst of objects finds its tag and name lists by comparing with the last ones reached;
// texts of every length that differ in a single character must still reach their own lists.
TEST(EngineTypes, NamesAndTagsDifferingInOneCharacterKeepTheirOwnLists) {
    Engine e(TestConfig());
    std::vector<std::pair<std::string, GameObject*>> made;
    for (size_t n = 0; n <= 20; ++n) {
        const std::string base(n, 'a');
        std::vector<std::string> texts{base};
        for (size_t at = 0; at < n; ++at) {
            std::string t = base;
            t[at] = 'b';
            texts.push_back(t);
        }
        for (const std::string& t : texts) {
            GameObject* o = e.CreateObject(t);
            o->setTag("T" + t);
            made.push_back({t, o});
        }
    }
    for (auto& [t, o] : made) {
        SCOPED_TRACE("\"" + t + "\"");
        EXPECT_EQ(e.Find(t), o);
        EXPECT_EQ(e.FindGameObjectsWithTag("T" + t), std::vector<GameObject*>{o});
    }
}

}  // namespace
}  // namespace bl::test

namespace bl::test {
namespace {

// A store changed every frame is handed to the writer at most once per second of real time
// (measured here, so a slow machine cannot make it fail) and is complete on disk after the engine.
TEST(EnginePrefs, AChangedStoreIsSavedAtMostOncePerSecondAndFlushedAtExit) {
    TempDir dir;
    const std::string path = dir.str() + "/prefs.json";
    uint64_t written = 0;  // snapshots handed to the writer
    double seconds = 0;
    {
        Engine eng{TestConfig()};
        eng.prefs().open(path, &eng.log());
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 1; i <= 200; ++i) {
            eng.prefs().SetInt("Frame", i);
            eng.Frame(0.02f);
            if (i == 1) {
                EXPECT_FALSE(eng.prefs().dirty()) << "the first change is handed over at once";
            }
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ASSERT_NE(eng.prefsWriter(), nullptr);
        eng.FlushPrefs();
        written = eng.prefsWriter()->submitted();
        PrefsStore back;
        ASSERT_TRUE(back.open(path));
        EXPECT_EQ(back.GetInt("Frame"), 200) << "flushed";
        eng.prefs().SetInt("Frame", 201);  // changed after the last save: the engine's end writes it
    }
    EXPECT_LE(written, static_cast<uint64_t>(seconds) + 2);
    PrefsStore back;
    ASSERT_TRUE(back.open(path));
    EXPECT_EQ(back.GetInt("Frame"), 201);
}

}  // namespace
}  // namespace bl::test

namespace bl::test {
namespace {

// Removals are taken out of the lookups in one pass at the end of the frame; whatever is
// removed, in whatever order, the lookups keep returning the rest in creation order.
TEST(EngineRemoval, LookupsKeepCreationOrderWhateverIsRemoved) {
    struct Case {
        const char* what;
        std::vector<int> destroyed;  // by creation index, in the order destroyed
    } cases[] = {
        {"the first", {0}},
        {"the last", {9}},
        {"every other, back to front", {8, 6, 4, 2, 0}},
        {"all but one, scrambled", {3, 9, 0, 7, 1, 8, 2, 6, 5}},
        {"all", {5, 4, 3, 2, 1, 0, 9, 8, 7, 6}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Engine eng{TestConfig()};
        GameObject* holder = eng.CreateObject("Holder");
        std::vector<GameObject*> objs;
        for (int i = 0; i < 10; ++i) {
            GameObject* o = eng.CreateObject("Same", i % 2 ? holder : nullptr);  // roots and children
            o->setTag("Crowd");
            objs.push_back(o);
        }
        std::vector<GameObject*> expect = objs;
        for (int i : k.destroyed) {
            eng.Destroy(objs[static_cast<size_t>(i)]);
            expect.erase(std::find(expect.begin(), expect.end(), objs[static_cast<size_t>(i)]));
        }
        // A late joiner with the same tag and name, and a component destroyed on its own.
        eng.Frame(0.02f);
        GameObject* late = eng.CreateObject("Same");
        late->setTag("Crowd");
        expect.push_back(late);
        if (!expect.empty()) eng.Destroy(eng.AddComponent(expect.front(), Tracer::StaticType()));
        eng.Frame(0.02f);
        EXPECT_EQ(eng.FindGameObjectsWithTag("Crowd"), expect);
        std::vector<GameObject*> reused{holder, holder};  // the caller's list is replaced, not added to
        eng.FindGameObjectsWithTag("Crowd", reused);
        EXPECT_EQ(reused, expect);
        EXPECT_EQ(eng.CountWithTag("Crowd"), expect.size());
        EXPECT_EQ(eng.FindWithTag("Crowd"), expect.front());
        EXPECT_EQ(eng.Find("Same", true), expect.front());
        EXPECT_EQ(expect.front()->GetComponent<Tracer>(), nullptr);
        std::vector<GameObject*> all;
        for (GameObject* o : eng.allObjects())
            if (o != holder) all.push_back(o);
        EXPECT_EQ(all, expect);
    }
}

}  // namespace
}  // namespace bl::test

namespace bl::test {
namespace {

// Objects take their reference token only when something first refers to them. A destroy hook
// that first refers to an object destroyed earlier in the same batch must still see it gone,
// and so must references taken before (or never taken) once the object is destroyed.
bool gWatcherSawTarget = true;
class LateWatcher : public Component {
public:
    GameObject* target = nullptr;
    void OnDestroy() override { gWatcherSawTarget = static_cast<bool>(Ref<GameObject>(target)); }
    BL_COMPONENT(LateWatcher)
};
void LateWatcher::Describe(TypeBuilder<LateWatcher>&) {}
BL_REGISTER(LateWatcher)

TEST(EngineReferences, AReferenceFirstTakenAfterDestructionReadsNull) {
    Engine eng{TestConfig()};
    GameObject* target = eng.CreateObject("target");
    GameObject* watcher = eng.CreateObject("watcher");
    static_cast<LateWatcher*>(eng.AddComponent(watcher, LateWatcher::StaticType()))->target = target;
    Ref<GameObject> early = eng.CreateObject("early");  // token taken before destruction
    EXPECT_TRUE(target->alive());
    gWatcherSawTarget = true;
    eng.Destroy(target);
    eng.Destroy(watcher);
    eng.Destroy(early.get());
    EXPECT_TRUE(early);
    eng.Frame(0.02f);
    EXPECT_FALSE(gWatcherSawTarget);
    EXPECT_FALSE(early);
}

}  // namespace
}  // namespace bl::test
