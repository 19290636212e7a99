/*
 * Plays short scripts through RunScenario in this process and checks the JSON dump each run
 * leaves. Component looks up one object's component in a dump and Health reads a bus's health
 * through it, so the first test can compare two runs that differ by a single call. The second test
 * separates calls that run but leave a note from scripts refused as bad, and the last one checks
 * the plan that navigation agents write into the dump.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Scenario.h"

namespace bl {
namespace {

// The pointer leads into `dump`, so it is good only while that dump lives unchanged. Null when no
// object of that name has the type; a namesake without it does not end the search.
const Json* Component(const Json& dump, const std::string& object, const std::string& type) {
    for (const Json& o : dump["objects"])
        if (o["name"] == object)
            for (const Json& c : o["components"])
                if (c["type"] == type) return &c;
    return nullptr;
}

// -1 marks a bus that is absent or has no CollectRiders, so a check for more than 0 also proves
// that the bus is in the dump.
double Health(const Json& dump, const std::string& bus) {
    const Json* c = Component(dump, bus, "CollectRiders");
    return c ? (*c)["fields"]["BusHealthValue"].get<double>() : -1;
}

// A call with "on" acts on that object's component only; without it, on the first active one.
TEST(ScenarioCallOn, ACallReachesTheNamedObjectOnly) {
    // The rivals race from level 3.
    const Json start = Json::array({{{"frames", 30}}, {{"press", "StartGameButton"}}, {{"frames", 30}}});
    const Json level3 = {{"ints", {{"Progress", 3}}}};
    Json hitSteps = start, noneSteps = start;
    // Both scripts end with one more frame after the same press and waits, so the call is the only
    // difference between the two runs and any change in health comes from it.
    hitSteps.push_back({{"call", "CollectRiders.TakeHeathOff"}, {"on", "RivalBus2"}, {"frames", 1}});
    noneSteps.push_back({{"frames", 1}});
    const ScenarioResult hit = RunScenario({{"scene", "Boot"}, {"prefs", level3}, {"steps", hitSteps}});
    ASSERT_TRUE(hit.ok) << hit.error;
    EXPECT_TRUE(hit.dump["notes"].empty()) << hit.dump["notes"].dump();
    const ScenarioResult none = RunScenario({{"scene", "Boot"}, {"prefs", level3}, {"steps", noneSteps}});
    ASSERT_GT(Health(none.dump, "RivalBus2"), 0);
    EXPECT_LT(Health(hit.dump, "RivalBus2"), Health(none.dump, "RivalBus2"));
    for (const char* other : {"PlayerBus", "RivalBus1", "RivalBus3"})
        EXPECT_EQ(Health(hit.dump, other), Health(none.dump, other)) << other;
}

// What a call on a named object could not do is noted, naming the object; a malformed "on" is
// refused before anything runs.
TEST(ScenarioCallOn, WhatCouldNotBeCalledIsNotedAndBadKeysRefused) {
    const struct {
        Json step;
        std::string note;
    } noted[] = {
        {{{"call", "CollectRiders.TakeHeathOff"}, {"on", "NoSuchBus"}}, "on \"NoSuchBus\": no object named \"NoSuchBus\""},
        {{{"call", "CollectRiders.TakeHeathOff"}, {"on", "Main Camera"}}, "\"Main Camera\" has no CollectRiders"},
        {{{"call", "CollectRiders.Fly"}, {"on", "RivalBus2"}}, "CollectRiders has no operation \"Fly\""},
    };
    for (const auto& c : noted) {
        const ScenarioResult r = RunScenario({{"scene", "World1"}, {"steps", Json::array({c.step})}});
        ASSERT_TRUE(r.ok) << r.error;
        // The script itself still succeeds: a call that finds no target costs one note, not the
        // run.
        ASSERT_EQ(r.dump["notes"].size(), 1u) << c.step.dump();
        EXPECT_NE(r.dump["notes"][0].get<std::string>().find(c.note), std::string::npos) << r.dump["notes"][0];
    }
    const struct {
        Json step;
        std::string error;
    } refused[] = {
        {{{"on", "RivalBus2"}, {"frames", 1}}, "step 0: \"on\" names the object of a \"call\""},
        {{{"call", "CollectRiders.TakeHeathOff"}, {"on", 2}}, "step 0: \"on\""},
        {{{"call", "CollectRiders.TakeHeathOff"}, {"on", ""}}, "step 0: \"on\" must name an object"},
    };
    for (const auto& c : refused) {
        const ScenarioResult r = RunScenario({{"scene", "World1"}, {"steps", Json::array({c.step})}});
        EXPECT_TRUE(r.badScript) << c.step.dump();
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    }
}

// Every navigation agent shows where its path ends, how fast it moves and its path's state.
TEST(ScenarioDump, NavigationAgentsShowTheirPlan) {
    const ScenarioResult r = RunScenario({{"scene", "World1"}, {"steps", Json::array({{{"frames", 120}}})}});
    ASSERT_TRUE(r.ok) << r.error;
    int agents = 0, moving = 0;
    for (const Json& o : r.dump["objects"])
        for (const Json& c : o["components"]) {
            if (c["type"] != "NavAgent") continue;
            ++agents;
            ASSERT_TRUE(c.contains("agent")) << o["id"];
            const Json& a = c["agent"];
            for (const char* k : {"hasPath", "isPathPartial", "isOnNavMesh"}) EXPECT_TRUE(a[k].is_boolean()) << k;
            // A destination is written as an array exactly when the agent has a path, so a reader
            // of the dump must check hasPath first.
            EXPECT_EQ(a["destination"].is_array(), a["hasPath"].get<bool>()) << a.dump();
            EXPECT_EQ(a["velocity"].size(), 3u);
            if (a["hasPath"].get<bool>() && a["speed"].get<double>() > 0.1) ++moving;
        }
    EXPECT_GT(agents, 0);
    EXPECT_GT(moving, 0) << "after two seconds some agent walks a path";
}

}  // namespace
}  // namespace bl
