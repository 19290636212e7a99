/*
 * Writes a small assets folder to disk for each test, loads scenes from it, and compares what
 * comes out with exact expectations. The scenes are loaded through an Engine directly or through
 * RunScenario, which plays a JSON script and returns a dump of the final state. Tracer components
 * append lines such as "a.create" to the global Trace(), which is how the order of hooks and
 * button calls is checked. Trace() and Tracer::ClassCounter live outside any Engine, so the tests
 * clear the one and rely on a new Engine to reset the other.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine_fixture.h"
#include "platform/Scenario.h"
#include "platform/SceneLoader.h"
#include "platform/Pressable.h"
#include "platform/StateDump.h"
#include "platform/ui/Button.h"
#include "support/TempPath.h"

namespace bl::test {
namespace {

namespace fs = std::filesystem;

// A throwaway assets folder with a build list, two scenes and a template.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Lines left by an earlier test in the same process would otherwise stand at the front of
        // the exact Trace() comparisons.
        Trace().clear();
        dir = test::MakeTempDir(std::string("bl_scene_") +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_");
        // Both folders must exist before write() is used, because an ofstream creates a file but
        // not its parent folder.
        fs::create_directories(dir / "scenes");
        fs::create_directories(dir / "templates");
        // The place in "scenes" is the index: A is 0 and B is 1. "Loop" is a second way to reach
        // B, by name.
        write("build.json", R"({"scenes": ["scenes/A.json", "scenes/B.json"], "named": {"Loop": "scenes/B.json"}})");
        // The ids "root" and "kid" belong to the template. The reference to "kid" has to resolve
        // inside whichever copy is made, not in the scene around it.
        write("templates/Pair.json", R"({"objects": [
            {"id": "root", "name": "Pair", "components": [{"type": "Tracer", "fields": {"Label": "pair", "Other": {"ref": "kid"}}}],
             "children": [{"id": "kid", "name": "Kid"}]}]})");
        // Object "a" refers forward to "p", which comes later in the file, so references can only
        // be resolved once later objects are known. The path "p/Kid" is a scene id followed by a
        // child's name, with the capital K of the name and not the template's id "kid". "Hidden"
        // shares the tag "bus" with "First" but is inactive, which tests the tag search.
        write("scenes/A.json", R"({"name": "A", "objects": [
            {"id": "a", "name": "First", "tag": "bus", "components": [{"type": "Tracer", "fields": {"Label": "a", "Other": {"ref": "p/Kid"}}}]},
            {"id": "p", "template": "templates/Pair.json", "position": [1, 2, 3]},
            {"name": "Hidden", "active": false, "tag": "bus"}]})");
        write("scenes/B.json", R"({"name": "B", "objects": [{"name": "Only", "components": [{"type": "Tracer", "fields": {"Label": "b"}}]}]})");
        cfg = TestConfig();
        cfg.assetsDir = dir.string();
    }
    void TearDown() override { fs::remove_all(dir); }
    // The stream is a temporary, destroyed at the end of the statement. The text is therefore
    // flushed and the file closed before the next line can load it.
    void write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }

    fs::path dir;
    EngineConfig cfg;
};

TEST_F(SceneTest, LoadsObjectsTemplatesAndReferences) {
    Engine e(cfg);
    e.LoadSceneNow("A");
    EXPECT_EQ(e.sceneName(), "A");
    EXPECT_EQ(e.sceneIndex(), 0);
    GameObject* first = e.Find("First");
    ASSERT_NE(first, nullptr);
    GameObject* pair = e.Find("Pair");
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->position(), (Vec3{1, 2, 3}));
    GameObject* kid = pair->FindChild("Kid");
    EXPECT_EQ(first->GetComponent<Tracer>()->Other.get(), kid);        // a path into the template copy
    EXPECT_EQ(pair->GetComponent<Tracer>()->Other.get(), kid);         // the copy's own child
    // "Hidden" carries the tag too, but inactive objects are left out of the result.
    EXPECT_EQ(e.FindGameObjectsWithTag("bus"), std::vector<GameObject*>{first});
    // Creation hooks of the whole scene run in file order before any start hook.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"a.create", "a.enable", "pair.create", "pair.enable"}));
}

TEST_F(SceneTest, SceneLoadAtTheEndOfTheFrameKeepsClassFields) {
    Engine e(cfg);
    e.LoadSceneNow("A");
    // Held as a Ref and not a plain pointer because it is tested after its object is destroyed:
    // the Ref then turns false, where a pointer would dangle.
    Ref<GameObject> first = e.Find("First");
    // Any value other than the declared 7 would do. It must differ so that surviving the scene
    // change (still 42) can be told apart from the reset by a new Engine (back to 7).
    Tracer::ClassCounter = 42;
    e.LoadScene("Loop");
    EXPECT_TRUE(first);  // nothing changes before the end of the frame
    e.Frame(0.02f);
    EXPECT_FALSE(first);
    EXPECT_EQ(e.sceneName(), "B");
    EXPECT_NE(e.Find("Only"), nullptr);
    EXPECT_EQ(Tracer::ClassCounter, 42);
    // The build list has two entries, so only 0 and 1 are valid.
    e.LoadScene(7);  // unknown index: logged, ignored
    e.Frame(0.02f);
    EXPECT_EQ(e.sceneName(), "B");
    // Exactly one error also shows that the earlier change to "Loop" logged nothing.
    EXPECT_EQ(e.log().errors().size(), 1u);
    Engine fresh(cfg);  // a new program run starts from the declared values
    EXPECT_EQ(Tracer::ClassCounter, 7);
}

// Objects nested n deep: {"objects": [{"name": "N", "children": [{"name": "N", ...}]}]}.
std::string Nested(int n) {
    // Built with loops, so a depth of 20000 costs no recursion here. Nested(2) opens two objects
    // and closes both, giving an outer N whose only child is an N with an empty "children" list.
    std::string s = R"({"objects": [)";
    for (int i = 0; i < n; ++i) s += R"({"name": "N", "children": [)";
    for (int i = 0; i < n; ++i) s += "]}";
    return s + "]}";
}

TEST_F(SceneTest, BrokenFilesAreRejectedWholeNamingFileObjectAndField) {
    // Each body holds one mistake, and expect is a part of the message it must cause. Misspelt
    // keys such as "Lable" and "positon" are the input under test; corrected, those bodies would
    // no longer be rejected. The numbers are picked to go wrong if converted unchecked: 4294967301
    // is 2^32 + 5, which cut to 32 bits becomes 5, a valid layer, and 1e39 is above the largest
    // float, about 3.4e38.
    struct Case {
        std::string body;
        std::string expect;
    } cases[] = {
        {R"({"objects": [{"name": "Y", "template": "templates/Gone.json"}]})",
         "object \"Y\": template \"templates/Gone.json\": " },
        {Nested(20000), "objects nested more than 1000 deep"},
        {R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})", "object \"X\": unknown component type \"Nope\""},
        {R"({"objects": [{"name": "X", "components": [{"type": "Tracer", "fields": {"Lable": "a"}}]}]})",
         "object \"X\", component Tracer, field \"Lable\": no such field"},
        {R"({"objects": [{"name": "X", "components": [{"type": "Tracer", "fields": {"Label": 3}}]}]})",
         "object \"X\", component Tracer, field \"Label\": expected a string"},
        {R"({"objects": [{"name": "X", "components": [{"type": "Tracer", "fields": {"Other": {"ref": "ghost"}}}]}]})",
         "object \"X\", component Tracer, field \"Other\": no object with id \"ghost\""},
        {R"({"objects": [{"name": "X", "components": [{"type": "Tracer", "fields": {"Frames": 3}}]}]})",
         "field \"Frames\": is private"},
        {R"({"objects": [{"name": "X", "positon": [0, 0, 0]}]})", "object \"X\": unknown key \"positon\""},
        {R"({"objects": [{"name": "X", "rotation": [0, 0, 0, 2]}]})",
         "object \"X\": field \"rotation\": a rotation must be a unit quaternion"},
        // Numbers are checked before they are converted: nothing becomes an infinity or wraps.
        {R"({"objects": [{"name": "X", "position": [1e39, 0, 0]}]})",
         "object \"X\": field \"position\": 1e+39 is outside the range of a float"},
        {R"({"objects": [{"name": "X", "scale": [1, -1e300, 1]}]})", "field \"scale\": -1e+300 is outside the range of a float"},
        {R"({"objects": [{"name": "X", "euler": [0, 4e38, 0]}]})", "field \"euler\": 4e+38 is outside"},
        {R"({"objects": [{"name": "X", "layer": 4294967301}]})", "field \"layer\": expected a whole number from 0 to 31"},
        {R"({"objects": [{"name": "X", "components": [{"type": "CollectRiders", "fields": {"AiCapacity": 3000000000}}]}]})",
         "field \"AiCapacity\": expected a whole number from -2147483648 to 2147483647, got 3000000000"},
        {R"({"objects": [{"name": "X", "components": [{"type": "CollectRiders", "fields": {"BusHealthValue": 1e39}}]}]})",
         "field \"BusHealthValue\": 1e+39 is outside the range of a float"},
        {R"({"objects": [)", "scenes/Bad.json: not valid JSON"},
        {R"({"objects": [{"name": "X", "components": [{"type": "Button", "fields": {"alsoCall": [{"component": "Tracer", "operation": "Ping", "targt": null}]}}]}]})",
         "field \"alsoCall\": [0]: unknown key \"targt\""},
        {R"({"objects": [{"name": "X", "components": [{"type": "Button", "fields": {"alsoCall": [{"component": "Tracer"}]}}]}]})",
         "field \"alsoCall\": [0]: a call needs \"component\" and \"operation\""},
        {R"({"objects": [{"name": "X", "components": [{"type": "Button", "fields": {"alsoCall": [{"component": "Tracer", "operation": "Ping", "target": {"ref": "ghost"}}]}}]}]})",
         "field \"alsoCall\": [0]: \"target\": no object with id \"ghost\""},
    };
    // Every case gets its own Engine with scene A already running, so there is a scene that a
    // half-finished load could damage.
    for (const Case& c : cases) {
        write("scenes/Bad.json", c.body);
        Engine e(cfg);
        e.LoadSceneNow("A");
        size_t before = e.allObjects().size();
        try {
            // Only SceneError is caught below. Another exception type leaves the loop and fails
            // the test, so the loader has to report every one of these mistakes as a SceneError.
            e.LoadSceneNow("scenes/Bad.json");
            ADD_FAILURE() << "accepted: " << c.body;
        } catch (const SceneError& err) {
            std::string msg = err.what();
            EXPECT_NE(msg.find("Bad.json"), std::string::npos) << msg;
            EXPECT_NE(msg.find(c.expect), std::string::npos) << msg;
        }
        EXPECT_EQ(e.sceneName(), "A");  // the running scene is untouched
        EXPECT_EQ(e.allObjects().size(), before);
    }
}

TEST_F(SceneTest, AButtonCallsItsBoundOperationThenEachFurtherCallInOrder) {
    // Inside a template copy every target points at the copy's own objects.
    write("templates/Panel.json", R"({"objects": [{"id": "panel", "name": "Panel", "children": [
        {"id": "one", "name": "One", "components": [{"type": "Tracer", "fields": {"Label": "one"}}]},
        {"id": "two", "name": "Two", "components": [{"type": "Tracer", "fields": {"Label": "two"}}]},
        {"name": "Go", "components": [{"type": "Button", "fields": {
            "target": {"ref": "one"}, "component": "Tracer", "operation": "Ping",
            "alsoCall": [{"target": {"ref": "two"}, "component": "Tracer", "operation": "Say", "argument": "hi"},
                         {"target": {"ref": "one"}, "component": "Tracer", "operation": "Say", "argument": "again"},
                         {"target": {"ref": "two"}, "component": "Tracer", "operation": "Nope"}]}}]}]}]})");
    // This scene is not in build.json and is loaded by its path.
    write("scenes/C.json", R"({"objects": [{"template": "templates/Panel.json"}]})");
    Engine e(cfg);
    e.LoadSceneNow("scenes/C.json");
    // Loading has already traced the create and enable lines of both Tracers; without this they
    // would precede the button's calls.
    Trace().clear();
    ASSERT_TRUE(PressByName(e, "Go"));
    EXPECT_EQ(Trace(), (std::vector<std::string>{"one.ping", "two.say:hi", "one.say:again"}));
    // A further call that reaches nothing is logged by the button, and the others still ran.
    ASSERT_EQ(e.log().errors().size(), 1u);
    EXPECT_NE(e.log().errors()[0].find("button \"Go\": no component on \"Two\" with operation Tracer.Nope"), std::string::npos)
        << e.log().errors()[0];
}

// Pins the limit from the allowed side: a depth of exactly kMaxDepth loads, and the count shows
// one object per level.
TEST_F(SceneTest, NestingUpToTheLimitLoads) {
    write("scenes/Deep.json", Nested(SceneLoader::kMaxDepth));
    Engine e(cfg);
    e.LoadSceneNow("scenes/Deep.json");
    EXPECT_EQ(e.allObjects().size(), static_cast<size_t>(SceneLoader::kMaxDepth));
}

TEST_F(SceneTest, ScenarioRunnerIsDeterministicAndRecordsEvents) {
    Json script = Json::parse(R"({
        "scene": "A", "seed": 5, "frameTime": 0.02,
        "prefs": {"ints": {"Progress": 3}},
        "steps": [
            {"frames": 3},
            {"call": "Tracer.Say", "arg": "hello"},
            {"frames": 2, "axes": {"Horizontal": 0.5}},
            {"call": "Tracer.Nope"}
        ]})");
    ScenarioResult r1 = RunScenario(script, dir.string());
    ScenarioResult r2 = RunScenario(script, dir.string());
    ASSERT_TRUE(r1.ok) << r1.error;
    // Comparing the whole dump as text means nothing that varies between runs, such as a clock
    // time or an address, may enter it.
    EXPECT_EQ(r1.dump.dump(), r2.dump.dump());
    // 3 + 2 frames; the "call" steps take none.
    EXPECT_EQ(r1.dump["frame"], 5);
    EXPECT_EQ(r1.dump["prefs"]["ints"]["Progress"], 3);
    EXPECT_EQ(r1.dump["classFields"]["Tracer"]["ClassCounter"], 7);
    EXPECT_EQ(r1.dump["notes"].size(), 1u);  // the unknown operation is noted, not fatal
    // Without this flag the loop would pass silently if "First" were absent from the dump.
    bool sawFirst = false;
    for (auto& o : r1.dump["objects"])
        if (o["name"] == "First") {
            sawFirst = true;
            EXPECT_EQ(o["components"][0]["fields"]["Frames"], 5);
            EXPECT_EQ(o["components"][0]["fields"]["Other"].get<std::string>(), "Kid#3");
        }
    EXPECT_TRUE(sawFirst);
}

// "set" writes a field (also a private one) of a component on a named object, a class-wide
// field, or an object's placement, where it stands in the timeline; "dump" records the state
// there; what finds nothing is noted with the reason.
TEST_F(SceneTest, ScenarioSetAndDumpStepsAndNotesThatSayWhy) {
    Json script = Json::parse(R"({
        "scene": "A", "frameTime": 0.02, "sdk": {"ready": true},
        "steps": [
            {"frames": 2},
            {"set": "Tracer.Label", "object": "First", "value": "renamed"},
            {"set": "Tracer.Frames", "object": "First", "value": 100},
            {"set": "Tracer.ClassCounter", "value": 40},
            {"set": "position", "object": "First", "value": [1, 2, 3]},
            {"dump": "after the sets"},
            {"frames": 1},
            {"set": "Tracer.Nope", "object": "First", "value": 1},
            {"set": "Tracer.Label", "object": "Ghost", "value": "x"},
            {"set": "Tracer.Missing", "value": 1},
            {"call": "Tracer.Nope"},
            {"call": "Nobody.Ping"}
        ]})");
    ScenarioResult r = RunScenario(script, dir.string());
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.dump["dumps"].size(), 1u);
    const Json& mid = r.dump["dumps"][0];
    EXPECT_EQ(mid["label"], "after the sets");
    // The "set" and "dump" steps advance no frame, so the state recorded is that of the two frames
    // before them.
    EXPECT_EQ(mid["frame"], 2);
    EXPECT_EQ(mid["classFields"]["Tracer"]["ClassCounter"], 40);
    for (auto& o : mid["objects"])
        if (o["name"] == "First") {
            EXPECT_EQ(o["components"][0]["fields"]["Label"], "renamed");
            EXPECT_EQ(o["components"][0]["fields"]["Frames"], 100);
            EXPECT_EQ(o["position"], Json::parse("[1.0, 2.0, 3.0]"));
        }
    for (auto& o : r.dump["objects"])
        if (o["name"] == "First") {
            // 2 frames, then set to 100, then 1 more frame gives 101.
            EXPECT_EQ(o["components"][0]["fields"]["Frames"], 101) << "frames go on from the set value";
        }
    std::vector<std::string> notes = r.dump["notes"].get<std::vector<std::string>>();
    // In the order the notes arise. The first comes from the script's "sdk" entry, since scene A
    // holds no Boot; the other five come from the last five steps.
    const char* says[] = {"the scene has no Boot", "Tracer has no field \"Nope\"", "no object named \"Ghost\"",
                          "Tracer has no class-wide field \"Missing\"", "Tracer has no operation \"Nope\"",
                          "there is no component type \"Nobody\""};
    // Has to be an ASSERT: the loop below indexes says by the number of notes and would read past
    // its end if there were more.
    ASSERT_EQ(notes.size(), std::size(says)) << r.dump["notes"].dump();
    for (size_t i = 0; i < notes.size(); ++i) EXPECT_NE(notes[i].find(says[i]), std::string::npos) << notes[i];

    // A value of the wrong type ends the run with an error, unlike a name that is not found, which
    // is only noted. Steps are counted from 0 in the message.
    Json wrong = Json::parse(R"({"scene": "A", "steps": [{"set": "Tracer.Frames", "object": "First", "value": "many"}]})");
    ScenarioResult w = RunScenario(wrong, dir.string());
    EXPECT_FALSE(w.ok);
    EXPECT_NE(w.error.find("step 0: \"set\" Tracer.Frames"), std::string::npos) << w.error;
}

}  // namespace
}  // namespace bl::test
