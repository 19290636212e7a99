// Haptics, the publisher SDK seam, text resources, resources named by scene files (with errors
// that name the file, object, field and asset) and the events these services leave in the dump.
#include <filesystem>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "TempDir.h"
#include "platform/Engine.h"
#include "platform/Scenario.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/services/HapticsRecorder.h"
#include "platform/services/LocalSdk.h"
#include "platform/services/TextAsset.h"

namespace bl {

// Holds a text resource, as the rival-name list does.
class TextHolder : public Component {
public:
    // Null until it is filled. A scene gives the field a string, and the loader puts the text
    // resource of that name here.
    std::shared_ptr<TextAsset> words;
    BL_COMPONENT(TextHolder)
};
// The name given here is the key a scene's JSON uses under "fields", so renaming it breaks the
// scenes that use it.
void TextHolder::Describe(TypeBuilder<TextHolder>& t) { t.field("words", &TextHolder::words); }
BL_REGISTER(TextHolder)

// Asks every service for something when its operation is called.
class ServiceProbe : public Component {
public:
    // The SDK is initialised as soon as the component exists, before any button can be pressed,
    // which is why its event comes first in the scenario dump.
    void OnCreate() override { engine().sdk().Initialize(); }
    // The calls record their events in this order, and the ScenarioDump test checks them by
    // position, so reordering them breaks it.
    void Fire(int level) {
        engine().haptics().Impact(HapticStyle::Heavy);
        // The sound is optional: an object without an AudioSource still gives the pulse and the
        // notice.
        if (auto* a = GetComponent<AudioSource>()) a->Play();
        engine().sdk().NotifyLevelStarted(level);
    }
    BL_COMPONENT(ServiceProbe)
};
// A button finds the operation by this string and passes its argument as the level.
void ServiceProbe::Describe(TypeBuilder<ServiceProbe>& t) { t.op("Fire", &ServiceProbe::Fire); }
BL_REGISTER(ServiceProbe)

namespace {

// The folder is a parameter so that a test can run the engine on assets it has just written to a
// temporary folder.
EngineConfig Cfg(const std::string& assets = BUSLOAD_ASSETS_DIR) {
    return EngineConfig{.assetsDir = assets, .seed = 1, .quietErrors = true};
}

TEST(Haptics, PulsesAreRecordedAndDroppedWhenSwitchedOff) {
    Engine eng(Cfg());
    auto* rec = dynamic_cast<HapticsRecorder*>(&eng.haptics());
    ASSERT_NE(rec, nullptr) << "the headless recorder is the default";
    std::vector<HapticStyle> rumbled;
    // output receives the pulses that get through, as a real device would. The one sent while
    // switched off must reach neither this list nor the events, and only raises the dropped count.
    rec->output = [&](HapticStyle s) { rumbled.push_back(s); };
    eng.haptics().Impact(HapticStyle::Medium);
    eng.haptics().enabled = false;
    eng.haptics().Impact(HapticStyle::Heavy);
    eng.haptics().enabled = true;
    eng.haptics().Impact(HapticStyle::Heavy);
    auto ev = eng.events().ofKind("haptic");
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].data["style"], "medium");
    EXPECT_EQ(ev[1].data["style"], "heavy");
    EXPECT_EQ(rumbled.size(), 2u);
    EXPECT_EQ(rec->dropped(), 1u);
}

// Reads a log that holds one JSON value per line. A file that cannot be opened gives an empty
// list, as the loop then never runs, while a blank or broken line makes the parser throw.
std::vector<Json> readLines(const std::string& path) {
    std::vector<Json> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) out.push_back(Json::parse(line));
    return out;
}

TEST(LocalSdk, LogsTheThreeNoticesWithTheirLevelsOnlyAfterReady) {
    TempDir dir;
    Engine eng(Cfg());
    auto* sdk = dynamic_cast<LocalSdk*>(&eng.sdk());
    ASSERT_NE(sdk, nullptr);
    // The folder "nested" is not made here, so the SDK has to create it before its first line can
    // be written.
    std::string log = dir.str() + "/nested/analytics.jsonl";
    sdk->setLogPath(log);
    int readyCalls = 0;
    uint64_t readyFrame = 0;
    sdk->AddReadyListener([&] {
        ++readyCalls;
        readyFrame = eng.frameCount();
    });
    // One frame passes before Initialize, so readiness is due in frame 2. This tells a count that
    // starts at initialisation from one that starts with the engine.
    eng.Frame(0.02f);
    sdk->Initialize();
    sdk->NotifyLevelStarted(1);  // before ready: dropped
    EXPECT_FALSE(sdk->ready());
    eng.Frame(0.02f);
    EXPECT_TRUE(sdk->ready());
    EXPECT_EQ(readyCalls, 1);
    EXPECT_EQ(readyFrame, 2u) << "the frame after initialisation";
    // The value does not fit in 32 bits, so a level narrowed anywhere on its way to the log would
    // come back changed.
    const int64_t big = 5000000000LL;  // needs all 64 bits
    sdk->NotifyLevelStarted(big);
    sdk->NotifyLevelCompleted(big);
    sdk->NotifyLevelFailed(7);
    eng.Frame(0.02f);
    EXPECT_EQ(readyCalls, 1) << "called once";

    auto lines = readLines(log);
    // Only notices sent after readiness are written. The early one is missing, and initialize and
    // ready appear among the engine's events but not in the log.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["event"], "level_started");
    EXPECT_EQ(lines[0]["level"].get<int64_t>(), big);
    EXPECT_EQ(lines[1]["event"], "level_completed");
    EXPECT_EQ(lines[1]["level"].get<int64_t>(), big);
    EXPECT_EQ(lines[2]["event"], "level_failed");
    EXPECT_EQ(lines[2]["level"].get<int64_t>(), 7);
    auto sdkEvents = eng.events().ofKind("sdk");
    // By position: 0 is initialize, 1 is ready, and 2 to 4 are the notices in the order sent, so
    // the last one carries level 7.
    ASSERT_EQ(sdkEvents.size(), 5u);  // initialize, ready, three notices
    EXPECT_EQ(sdkEvents[1].data["event"], "ready");
    EXPECT_EQ(sdkEvents[4].data["level"], 7);
    auto dropped = eng.events().ofKind("sdk_dropped");
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0].data["level"], 1);

    // A listener added after readiness is still called, at the next frame.
    bool late = false;
    sdk->AddReadyListener([&] { late = true; });
    // Even with the SDK ready, AddReadyListener does not call back from within itself; the caller
    // can finish its own set-up first.
    EXPECT_FALSE(late);
    eng.Frame(0.02f);
    EXPECT_TRUE(late);
}

TEST(LocalSdk, ReadinessCanBeDelayedOrWithheld) {
    // A positive delay makes the SDK ready that many frames after Initialize, 0 makes it ready
    // inside the call, and -1 withholds readiness for good.
    struct Case {
        int afterFrames;
        int readyAtFrame;  // 0: never within 10 frames; -1: inside Initialize
    } cases[] = {{1, 1}, {3, 3}, {0, -1}, {-1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.afterFrames);
        TempDir dir;
        Engine eng(Cfg());
        auto* sdk = dynamic_cast<LocalSdk*>(&eng.sdk());
        sdk->setLogPath(dir.str() + "/a.jsonl");
        sdk->readyAfterFrames = c.afterFrames;
        int at = 0;
        // Inside Initialize the frame count is still 0, but 0 in at already means the listener was
        // never called, so that case is stored as -1.
        sdk->AddReadyListener([&] { at = eng.frameCount() == 0 ? -1 : static_cast<int>(eng.frameCount()); });
        sdk->Initialize();
        for (int i = 0; i < 10; ++i) {
            // One notice goes out before each frame. With readiness withheld all ten are dropped,
            // which is the count checked below.
            sdk->NotifyLevelStarted(2);
            eng.Frame(0.02f);
        }
        EXPECT_EQ(at, c.readyAtFrame);
        if (c.readyAtFrame == 0) {
            EXPECT_FALSE(std::filesystem::exists(dir.str() + "/a.jsonl")) << "nothing logged before ready";
            EXPECT_EQ(sdk->droppedCount(), 10u);
        }
    }
}

TEST(LocalSdk, AnUnwritableLogIsReportedOnceAndNoticesStillRecorded) {
    TempDir dir;
    // This plain file takes the name that the log path below uses as a folder, so the log can be
    // neither created nor opened.
    dir.write("file", "x");
    Engine eng(Cfg());
    auto* sdk = dynamic_cast<LocalSdk*>(&eng.sdk());
    sdk->setLogPath(dir.str() + "/file/analytics.jsonl");  // a file where a folder should be
    // With 0 the SDK is ready inside Initialize, so both notices are accepted without running a
    // frame.
    sdk->readyAfterFrames = 0;
    sdk->Initialize();
    sdk->NotifyLevelStarted(1);
    sdk->NotifyLevelCompleted(1);
    // Two notices fail to be written but leave one error: a broken log must not fill the error
    // list with a line per notice.
    EXPECT_EQ(eng.log().errors().size(), 1u);
    // Initialize, ready and the two notices make 4, so the events do not depend on the log file.
    EXPECT_EQ(eng.events().count("sdk"), 4u);
}

TEST(TextAsset, LoadedByNameOrPathWithBytesIntact) {
    TempDir dir;
    // The text holds a backslash followed by the letter n as two characters, and further on a real
    // carriage return and line feed. Neither may be translated on loading.
    dir.write("text/names.txt", "Big\\nBus\r\nZed");
    dir.write("lists/other", "a b");
    Engine eng(Cfg(dir.str()));
    // A bare name is found in the text folder with or without its extension.
    auto byName = eng.resources().get<TextAsset>("names");
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName->text, "Big\\nBus\r\nZed");
    EXPECT_EQ(eng.resources().get<TextAsset>("names.txt")->text, byName->text);
    // A name with a folder in it is taken from the root of the assets, and the file needs no
    // extension.
    ASSERT_TRUE(eng.resources().get<TextAsset>("lists/other"));
    EXPECT_EQ(eng.resources().get<TextAsset>("lists/other")->text, "a b");
    // A text that does not exist gives a null pointer and no exception, so callers have to check
    // the result.
    EXPECT_FALSE(eng.resources().get<TextAsset>("missing"));
    EXPECT_FALSE(eng.resources().get<TextAsset>("../outside")) << "names stay inside the assets folder";
}

// Both SceneResources tests load this scene, so each has to write bus, paint, names and walker
// into its own folder first. Names with a prefix, such as "synth:coin" or "shape:ring", need no
// file. The two Animators show a controller written inline and one given by name.
const char* kScene = R"({"objects": [
  {"name": "Body", "components": [
    {"type": "MeshFilter", "fields": {"mesh": "bus"}},
    {"type": "MeshRenderer", "fields": {"material": "paint"}},
    {"type": "AudioSource", "fields": {"clip": "synth:coin", "volume": 0.5}},
    {"type": "TextHolder", "fields": {"words": "names"}},
    {"type": "Animator", "fields": {"controller": {"states": [{"name": "Idle"}]}}}
  ]},
  {"name": "Ring", "components": [{"type": "SpriteRenderer", "fields": {"sprite": "shape:ring", "color": "#00ff00"}}]},
  {"name": "Car", "components": [{"type": "MeshFilter", "fields": {"mesh": "primitive:cylinder:8"}},
                                 {"type": "Animator", "fields": {"controller": "walker"}}]}
]})";

TEST(SceneResources, ScenesNameMaterialsMeshesClipsSpritesTextsAndAnimators) {
    TempDir dir;
    dir.write("materials/paint.json", R"({"color": "#ffcc00", "properties": {"_EmissionColor": [0, 0, 0, 1]}})");
    // A part can be another mesh by name: the bus takes in the wheel, which is a file of its own.
    dir.write("meshes/bus.json", R"({"parts": [{"primitive": "cube", "scale": [2, 1, 5]}, {"mesh": "wheel", "position": [1, -0.5, 2]}]})");
    dir.write("meshes/wheel.json", R"({"parts": [{"primitive": "cylinder", "segments": 12, "euler": [0, 0, 90]}]})");
    dir.write("text/names.txt", "Ann Bo");
    dir.write("animators/walker.json", R"({"states": [{"name": "Walk", "clip": {"loop": true, "length": 1}}]})");
    std::string scene = dir.write("scenes/S.json", kScene);
    Engine eng(Cfg(dir.str()));
    ASSERT_NO_THROW(eng.LoadSceneNow(scene));
    GameObject* body = eng.Find("Body");
    ASSERT_NE(body, nullptr);
    auto* mr = body->GetComponent<MeshRenderer>();
    ASSERT_TRUE(mr->sharedMaterial);
    // In "#ffcc00" the green byte cc is 204, and 204 / 255 is 0.8.
    EXPECT_TRUE(ColorEquals(mr->sharedMaterial->color, Color(1, 0.8f, 0, 1)));
    // 24 vertices come from the cube of the bus, and the rest from the wheel it includes, a
    // cylinder of 12 segments.
    EXPECT_EQ(body->GetComponent<MeshFilter>()->mesh->vertexCount(), 24u + Mesh::Cylinder(12)->vertexCount());
    EXPECT_NEAR(body->GetComponent<AudioSource>()->clip->length(), 0.27f, 1e-3f);
    EXPECT_EQ(body->GetComponent<TextHolder>()->words->text, "Ann Bo");
    EXPECT_EQ(eng.Find("Ring")->GetComponent<SpriteRenderer>()->sprite->shape, "ring");
    EXPECT_EQ(eng.Find("Car")->GetComponent<MeshFilter>()->mesh->vertexCount(), Mesh::Cylinder(8)->vertexCount());
    // The animators get one frame to enter their first state before it is read.
    eng.Frame(0.02f);
    EXPECT_EQ(body->GetComponent<Animator>()->currentState(), "Idle");
    EXPECT_EQ(eng.Find("Car")->GetComponent<Animator>()->currentState(), "Walk");
    // Both renderers that name "paint" share the one loaded material.
    EXPECT_EQ(eng.resources().get<Material>("paint"), mr->sharedMaterial);
}

TEST(SceneResources, BrokenAssetsNameTheSceneObjectFieldAndFile) {
    // mentions is the piece of the message that tells this fault from the others: a colour that is
    // no colour, JSON cut short, a mesh that includes itself, and index 1 where there is a single
    // vertex.
    struct Case {
        const char* file;
        const char* content;
        const char* mentions;
    } cases[] = {
        {"materials/paint.json", R"({"color": "yellow"})", "\"color\""},
        {"materials/paint.json", R"({"color": [1, 0, 0)", "not valid JSON"},
        {"meshes/bus.json", R"({"parts": [{"primitive": "cube"}, {"mesh": "bus"}]})", "includes itself"},
        {"meshes/bus.json", R"({"vertices": [[0, 0, 0]], "triangles": [0, 0, 1]})", "outside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        TempDir dir;
        dir.write("materials/paint.json", "{}");
        dir.write("meshes/bus.json", R"({"parts": [{"primitive": "cube"}]})");
        dir.write("meshes/wheel.json", R"({"parts": [{"primitive": "cube"}]})");
        dir.write("text/names.txt", "");
        dir.write("animators/walker.json", R"({"states": []})");
        // Every file the scene names has been written by now, and the one under test replaces its
        // namesake. A missing file therefore cannot be what makes the load fail.
        dir.write(c.file, c.content);
        std::string scene = dir.write("scenes/S.json", kScene);
        Engine eng(Cfg(dir.str()));
        try {
            eng.LoadSceneNow(scene);
            // Getting here means that a broken asset was accepted. ADD_FAILURE records it without
            // leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "loaded";
        } catch (const SceneError& e) {
            std::string m = e.what();
            // Together the four checks make the message lead from the scene through the object and
            // the asset file to the fault itself.
            EXPECT_NE(m.find("S.json"), std::string::npos) << m;
            EXPECT_NE(m.find("Body"), std::string::npos) << m;
            EXPECT_NE(m.find(c.file), std::string::npos) << m;
            EXPECT_NE(m.find(c.mentions), std::string::npos) << m;
        }
    }
    // A name that no loader knows is an unknown resource, named as such.
    TempDir dir;
    std::string scene = dir.write("scenes/S.json", R"({"objects": [{"name": "X", "components": [
        {"type": "MeshRenderer", "fields": {"material": "nowhere"}}]}]})");
    Engine eng(Cfg(dir.str()));
    try {
        eng.LoadSceneNow(scene);
        ADD_FAILURE();
    } catch (const SceneError& e) {
        EXPECT_NE(std::string(e.what()).find("unknown material \"nowhere\""), std::string::npos) << e.what();
    }
}

// Through the scenario runner: a button press by name asks for a pulse, a sound and an SDK
// notice; the dump lists them with their frames.
TEST(ScenarioDump, ShowsHapticSoundAndSdkEvents) {
    TempDir dir;
    // The scene number in the script below is an index into this list.
    dir.write("build.json", R"({"scenes": ["scenes/S.json"]})");
    dir.write("scenes/S.json", R"({"objects": [
      {"name": "Boot", "components": [{"type": "ServiceProbe"},
                                      {"type": "AudioSource", "fields": {"clip": "synth:pop"}}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Go", "components": [{"type": "UIRect"}, {"type": "Image"},
          {"type": "Button", "fields": {"component": "ServiceProbe", "operation": "Fire", "argument": 12}}]}]}
    ]})");
    // The SDK becomes ready after two frames, so the first press comes too early for its notice,
    // while the second, three frames later, gets through.
    Json script = Json::parse(R"({"scene": 0, "sdk": {"afterFrames": 2}, "steps": [
        {"press": "Go"}, {"frames": 3}, {"press": "Go"}, {"frames": 1}]})");
    // Kept in memory, the store leaves no analytics log in the data folder either.
    ::setenv("BUSLOAD_DATA_DIR", (dir.str() + "/home").c_str(), 1);
    // This run has no "save" entry. The data folder set above is there so that a log written by
    // mistake would turn up in a known place.
    ASSERT_TRUE(RunScenario(script, dir.str()).ok);
    ::unsetenv("BUSLOAD_DATA_DIR");
    EXPECT_FALSE(std::filesystem::exists(dir.str() + "/home/analytics.jsonl")) << "a run without a store file logs nothing";
    // With a store file, the log is written beside it.
    script["save"] = dir.str() + "/data/prefs.json";
    ScenarioResult r = RunScenario(script, dir.str());
    ASSERT_TRUE(r.ok) << r.error;
    // Press and scene events are left out, so the positions checked below depend on the services
    // alone.
    std::vector<std::pair<std::string, Json>> seen;
    for (const Json& e : r.dump["events"])
        if (e["kind"] != "press" && e["kind"] != "scene") seen.push_back({e["kind"].get<std::string>(), e["data"]});
    // Initialize is 0; the first press gives haptic, sound and sdk_dropped as 1 to 3; ready is 4;
    // the second press gives haptic, sound and its notice as 5 to 7.
    ASSERT_EQ(seen.size(), 8u) << r.dump["events"].dump();
    // First press, before ready: the notice is dropped; the pulse and the sound are not.
    EXPECT_EQ(seen[0].first, "sdk");  // initialize, from the probe's creation hook
    EXPECT_EQ(seen[1].first, "haptic");
    EXPECT_EQ(seen[1].second["style"], "heavy");
    EXPECT_EQ(seen[2].first, "sound");
    EXPECT_EQ(seen[2].second["clip"], "synth:pop");
    EXPECT_EQ(seen[3].first, "sdk_dropped");
    EXPECT_EQ(seen[4].first, "sdk");
    EXPECT_EQ(seen[4].second["event"], "ready");
    EXPECT_EQ(seen[7].first, "sdk");
    EXPECT_EQ(seen[7].second["event"], "level_started");
    // 12 is the button's argument, carried through Fire into the notice.
    EXPECT_EQ(seen[7].second["level"], 12);
    auto lines = readLines(dir.str() + "/data/analytics.jsonl");
    // One line for two presses: the notice dropped before readiness is not written later.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["level"], 12);
}

}  // namespace
}  // namespace bl
