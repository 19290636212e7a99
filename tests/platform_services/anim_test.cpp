// Animators: states played from a normalised time, keyframed transform and interface
// properties on named descendants, triggers (also while disabled), booleans and follow-on states.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/anim/Animator.h"
#include "platform/ui/Image.h"

namespace bl {
namespace {

EngineConfig Cfg() { return EngineConfig{.assetsDir = BUSLOAD_ASSETS_DIR, .seed = 1, .quietErrors = true}; }

// A key is a time followed by its value: one number for fill and active, three for position,
// scale, rotation and color. A path starts at the animator's object, and a track without one
// drives that object itself. Pulse gives no length, so it lasts until its last key at 1 s. A
// transition from "*" can be taken from any state.
const char* kController = R"({
  "states": [
    {"name": "Idle", "default": true, "clip": {"loop": true, "length": 1, "tracks": [
      {"property": "position", "keys": [[0, 0, 0, 0], [1, 0, 1, 0]]}]}},
    {"name": "Pulse", "next": "Idle", "clip": {"tracks": [
      {"path": "Bar", "property": "fill", "keys": [[0, 0], [1, 1]]},
      {"path": "Bar", "property": "color", "keys": [[0, 1, 0, 0], [1, 0, 0, 1]]},
      {"property": "scale", "keys": [[0, 1, 1, 1], [1, 2, 2, 2]]},
      {"path": "Bar/Star", "property": "active", "keys": [[0, 0], [0.5, 1]]}]}},
    {"name": "Wave", "clip": {"length": 2, "tracks": [
      {"property": "rotation", "keys": [[0, 0, 0, 0], [2, 0, 90, 0]]}]}},
    {"name": "Aim"}
  ],
  "transitions": [
    {"from": "*", "to": "Wave", "trigger": "Wave"},
    {"from": "*", "to": "Aim", "bool": "TakeAim", "value": true},
    {"from": "Aim", "to": "Idle", "bool": "TakeAim", "value": false}
  ]
})";

// Members are initialised in the order they are declared, and each one uses those above it, so the
// engine must stay first and a parent before its child. The names Bar and Star must match the
// track paths in kController.
struct Figure {
    Engine eng{Cfg()};
    GameObject* root = eng.CreateObject("Root");
    GameObject* bar = eng.CreateObject("Bar", root);
    GameObject* star = eng.CreateObject("Star", bar);
    Image* image = static_cast<Image*>(eng.AddComponent(bar, Image::StaticType()));
    Animator* anim = nullptr;
    Figure() {
        // Star starts inactive so that the "active" track of Pulse has a visible effect at 0.5.
        star->SetActive(false);
        anim = static_cast<Animator*>(eng.AddComponent(root, Animator::StaticType()));
        anim->controller = AnimatorController::FromJson(Json::parse(kController));
        // AddComponent ran before there was a controller, so the animator has to be enabled a
        // second time.
        anim->setEnabled(false);
        anim->setEnabled(true);  // picks up the controller
    }
    // Frames of at most 0.25 s (the engine caps a frame at 1/3 s).
    void frame(float dt = 0.1f) {
        // The remainder gets its own frame after the loop, so at least one frame runs: frame(0.6f)
        // gives 0.25, 0.25 and 0.1. The small margin keeps rounding errors in the subtraction from
        // adding a tiny extra frame.
        for (; dt > 0.25f + 1e-6f; dt -= 0.25f) eng.Frame(0.25f);
        eng.Frame(dt);
    }
};

TEST(Animator, PlayFromNormalisedTimeDrivesTransformAndInterface) {
    Figure f;
    f.frame();
    EXPECT_EQ(f.anim->currentState(), "Idle");
    f.anim->Play("Pulse", 0, 0.25f);
    f.frame(0.1f);  // written at 0.25 in this frame's pass, not advanced
    // Values between keys are interpolated linearly. A quarter into the 1 s clip, fill is 0.25,
    // scale is 1 + 0.25 = 1.25 and the color is a quarter of the way from red to blue.
    EXPECT_FLOAT_EQ(f.image->fillAmount, 0.25f);
    EXPECT_FLOAT_EQ(f.root->localScale.x, 1.25f);
    EXPECT_TRUE(ColorEquals(f.image->color, Color(0.75f, 0, 0.25f, 1)));
    EXPECT_FALSE(f.star->activeSelf());
    f.frame(0.5f);
    // Two frames of 0.25 s move the time from 0.25 to 0.75. The "active" track is not
    // interpolated: it holds 0 until its key at 0.5 and then switches on.
    EXPECT_FLOAT_EQ(f.image->fillAmount, 0.75f);
    EXPECT_TRUE(f.star->activeSelf()) << "stepped at 0.5";
    EXPECT_NEAR(f.anim->normalizedTime(), 0.75f, 1e-6f);

    // Time scale 0 freezes the animation.
    f.eng.setTimeScale(0);
    f.frame(0.1f);
    EXPECT_FLOAT_EQ(f.image->fillAmount, 0.75f);
    f.eng.setTimeScale(1);
    // The clip ends and the state moves on to "next".
    f.frame(0.3f);
    // 0.75 + 0.3 passes the end of the clip at 1. The fill must still reach its last key, 1.0,
    // although no frame falls exactly on the end of the timeline.
    EXPECT_EQ(f.anim->currentState(), "Idle");
    EXPECT_FLOAT_EQ(f.image->fillAmount, 1.0f) << "Idle does not touch the bar";

    // Replaying restarts from the given time.
    f.anim->Play("Pulse", 0, 0);
    f.frame();
    EXPECT_FLOAT_EQ(f.image->fillAmount, 0);

    f.anim->Play("Nope", 0, 0);
    // An unknown state name logs one error and leaves the playing state alone.
    EXPECT_EQ(f.anim->currentState(), "Pulse");
    EXPECT_EQ(f.eng.log().errors().size(), 1u);
}

TEST(Animator, LoopingClipWraps) {
    Figure f;
    f.frame(0.1f);  // enters Idle at 0
    f.frame(1.25f);
    // Idle loops over 1 s, so 1.25 s wraps to 0.25, and y rises from 0 to 1 over the loop.
    EXPECT_NEAR(f.root->localPosition.y, 0.25f, 1e-5f);
}

TEST(Animator, TriggerSetWhileDisabledIsKeptUntilEnabled) {
    Figure f;
    f.frame();
    f.anim->setEnabled(false);
    f.anim->SetTrigger("Wave");
    f.frame();
    f.frame();
    EXPECT_EQ(f.anim->currentState(), "Idle") << "a disabled animator does not move";
    EXPECT_TRUE(f.anim->IsTriggerSet("Wave"));
    f.anim->setEnabled(true);
    EXPECT_EQ(f.anim->currentState(), "Idle") << "enabling starts the default state";
    f.frame();
    // Enabling only starts Idle; the kept trigger is acted on in the next frame.
    EXPECT_EQ(f.anim->currentState(), "Wave");
    EXPECT_FALSE(f.anim->IsTriggerSet("Wave")) << "consumed by the transition";
    f.frame(1.0f);
    EXPECT_EQ(f.anim->currentState(), "Wave") << "one trigger, one transition";
    // Wave was entered at time 0 in the frame before, so 1 s is half of its 2 s clip and gives
    // half of the 90 degrees.
    EXPECT_NEAR(f.root->localEulerAngles().y, 45, 1e-3f);

    f.anim->SetTrigger("Wave");
    f.anim->ResetTrigger("Wave");
    f.frame(1.0f);
    // One more second reaches the end of the clip at 2 s, which is only possible if Wave was not
    // started again.
    EXPECT_NEAR(f.root->localEulerAngles().y, 90, 1e-3f) << "a reset trigger does not restart the wave";
}

// Names set and cleared in any order (reusing the storage of cleared ones) stay one each, in
// name order, which is the order the dump lists them in.
TEST(Animator, TriggersStayOneEachInNameOrderAsTheyComeAndGo) {
    TriggerSet t;
    // Both numbers are exceeded below: the set grows to five names, and one name is far longer
    // than eight characters.
    t.prepare(2, 8);
    auto names = [&] { return std::vector<std::string>(t.begin(), t.end()); };
    // "b" is inserted twice and must be kept once.
    for (const char* n : {"b", "a long trigger name past the room", "c", "a", "b"}) t.insert(n);
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "a long trigger name past the room", "b", "c"}));
    EXPECT_TRUE(t.erase("b"));
    // erase reports whether the name was there, so the second attempt returns false.
    EXPECT_FALSE(t.erase("b"));
    EXPECT_TRUE(t.erase("a"));
    t.insert("d");
    t.insert("0");
    t.insert("a");
    EXPECT_EQ(names(), (std::vector<std::string>{"0", "a", "a long trigger name past the room", "c", "d"}));
    EXPECT_TRUE(t.contains("c"));
    EXPECT_FALSE(t.contains("b"));
}

TEST(Animator, EnableRestartsDefaultStateAndDisableFreezesThePose) {
    Figure f;
    f.frame(0.1f);
    f.frame(0.5f);
    float y = f.root->localPosition.y;
    EXPECT_NEAR(y, 0.5f, 1e-5f);
    f.anim->setEnabled(false);
    f.frame(0.2f);
    // Exact equality, because a disabled animator must not write the position at all.
    EXPECT_EQ(f.root->localPosition.y, y);
    f.anim->setEnabled(true);
    f.frame(0.2f);
    // The first frame after enabling writes the pose at time 0 and does not advance by its own 0.2
    // s.
    EXPECT_NEAR(f.root->localPosition.y, 0, 1e-6f) << "from the beginning";
    // Deactivating the object and activating it again also starts over.
    f.frame(0.3f);
    f.root->SetActive(false);
    // No frame runs between the two calls, so the restart has to come from the activation itself
    // and not from a frame seeing the object inactive.
    f.root->SetActive(true);
    f.frame(0.2f);
    EXPECT_NEAR(f.root->localPosition.y, 0, 1e-6f);
}

TEST(Animator, BooleansSwitchStatesBothWays) {
    Figure f;
    f.frame();
    f.anim->SetBool("TakeAim", true);
    EXPECT_TRUE(f.anim->GetBool("TakeAim"));
    f.frame();
    EXPECT_EQ(f.anim->currentState(), "Aim");
    // The bool is still true and the transition from "*" also covers Aim itself, yet the animator
    // must stay where it is.
    f.frame();
    EXPECT_EQ(f.anim->currentState(), "Aim") << "a held bool does not restart its state";
    f.anim->SetBool("TakeAim", false);
    f.frame();
    EXPECT_EQ(f.anim->currentState(), "Idle");
}

TEST(AnimatorController, BrokenDefinitionsNameTheField) {
    // mentions is a fragment that the error text must contain. The first two cases point to a
    // state "B" that does not exist, the third transition has neither a trigger nor a bool, and
    // the scale key has one value where three are needed.
    struct Case {
        const char* json;
        const char* mentions;
    } cases[] = {
        {R"({"states": [{"name": "A", "next": "B"}]})", "next"},
        {R"({"states": [{"name": "A"}], "transitions": [{"to": "B", "trigger": "T"}]})", "to"},
        {R"({"states": [{"name": "A"}], "transitions": [{"to": "A"}]})", "exactly one"},
        {R"({"states": [{"name": "A", "clip": {"tracks": [{"property": "size", "keys": [[0, 1]]}]}}]})", "property"},
        {R"({"states": [{"name": "A", "clip": {"tracks": [{"property": "fill", "keys": [[1, 1], [0, 0]]}]}}]})",
         "decrease"},
        {R"({"states": [{"name": "A", "clip": {"tracks": [{"property": "scale", "keys": [[0, 1]]}]}}]})", "keys[0]"},
        {R"({"states": [{"name": "A"}, {"name": "A"}]})", "second state"},
    };
    for (const Case& c : cases) {
        try {
            AnimatorController::FromJson(Json::parse(c.json));
            // Reached only if the broken definition was accepted without an exception.
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const FieldError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace bl

namespace bl {
namespace {

// A binding keeps the objects its tracks found and finds them again whenever the hierarchy no
// longer leads there: the clip always drives what a fresh lookup by path would.
TEST(AnimationBinding, FollowsRenamesMovesAndDestructions) {
    // The key puts position (1, 2, 3) at time 0, a value no object has by default, so it marks the
    // object that the clip drove.
    const AnimationClip clip = AnimationClip::FromJson(Json::parse(
        R"({"length": 1, "tracks": [{"path": "A/B", "property": "position", "keys": [[0, 1, 2, 3]]}]})"));
    struct Case {
        const char* what;
        std::function<void(Engine&, GameObject* a, GameObject* first)> change;
        int driven;  // 0: the first "B", 1: the second, -1: neither
    } cases[] = {
        {"nothing changed", [](Engine&, GameObject*, GameObject*) {}, 0},
        {"first renamed", [](Engine&, GameObject*, GameObject* b) { b->setName("X"); }, 1},
        {"first destroyed", [](Engine& e, GameObject*, GameObject* b) { e.Destroy(b); }, 1},
        {"first moved to the root", [](Engine&, GameObject*, GameObject* b) { b->SetParent(nullptr); }, 1},
        {"middle renamed", [](Engine&, GameObject* a, GameObject*) { a->setName("Z"); }, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EngineConfig cfg;
        cfg.quietErrors = true;
        Engine eng(cfg);
        GameObject* root = eng.CreateObject("Root");
        GameObject* a = eng.CreateObject("A", root);
        // Both children are called B and the path leads to the first, so the second becomes the
        // target once the first is renamed, moved or destroyed.
        GameObject* b[2] = {eng.CreateObject("B", a), eng.CreateObject("B", a)};
        // One case destroys the first B, after which b[0] dangles; the Ref gives null instead.
        Ref<GameObject> live[2] = {b[0], b[1]};
        AnimationClip::Binding binding;
        // This first pass fills the binding with the first B. The second pass gets the same
        // binding and must notice that the hierarchy has changed.
        clip.Apply(*root, 0, &binding);
        EXPECT_EQ(b[0]->localPosition, (Vec3{1, 2, 3}));
        b[0]->localPosition = {};
        k.change(eng, a, b[0]);
        eng.Frame(0.02f);  // destructions take effect
        // Cleared so that a position of (1, 2, 3) further down can only come from the second
        // Apply.
        for (auto& r : live)
            if (GameObject* o = r.get()) o->localPosition = {};
        clip.Apply(*root, 0, &binding);
        for (int i = 0; i < 2; ++i) {
            if (GameObject* o = live[i].get()) {
                // Checks both directions: the expected B was driven and the other was not. With
                // driven at -1 neither index matches, so both must still be at zero.
                EXPECT_EQ(o->localPosition == (Vec3{1, 2, 3}), k.driven == i) << "B number " << i;
            }
        }
    }
}

}  // namespace
}  // namespace bl
