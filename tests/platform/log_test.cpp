/*
 * Checks two cooperating recorders: a log that keeps error messages, prints them and forwards them
 * as events, and an event list that stores kind, frame, time and JSON data. The log reaches the
 * list, the frame and the time through optional pointers, so tests attach them step by step and
 * watch what each addition changes. The later tests push the list past its capacity and its
 * reserved string storage, then compare what reads back with separately built expectations.
 */
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bl {
namespace {

TEST(ErrorLog, ErrorIsKeptAndRecordedAsAnEventAtTheCurrentFrameAndTime) {
    EventLog events;
    uint64_t frame = 42;
    double time = 1.5;
    ErrorLog log;
    log.quiet = true;
    // With no event list attached the message still goes into errors(), which is why three errors
    // are expected below but only two events.
    log.error("before the engine is attached");
    EXPECT_EQ(events.count("error"), 0u);

    // Attached before the frame and time pointers, so the next error is recorded with frame 0 and
    // time 0.0.
    log.events = &events;
    log.error("no time yet");
    log.frame = &frame;
    log.time = &time;
    log.error("missing route");
    log.info("not an error");

    ASSERT_EQ(log.errors().size(), 3u);
    EXPECT_EQ(log.errors()[2], "missing route");
    auto errs = events.ofKind("error");
    ASSERT_EQ(errs.size(), 2u);
    EXPECT_EQ(errs[0].frame, 0u);
    EXPECT_EQ(errs[0].time, 0.0);
    EXPECT_EQ(errs[1].frame, 42u);
    EXPECT_EQ(errs[1].time, 1.5);
    EXPECT_EQ(errs[1].data, Json({{"message", "missing route"}}));
    // The total matches the two errors logged after attaching, so info() added no event of another
    // kind either.
    EXPECT_EQ(events.events().size(), 2u) << "info records nothing";
}

TEST(ErrorLog, PrintsToStderrUnlessQuiet) {
    ErrorLog log;
    ::testing::internal::CaptureStderr();
    log.error("boom");
    log.info("note");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "error: boom\nnote\n");
    log.quiet = true;
    ::testing::internal::CaptureStderr();
    log.error("boom");
    log.info("note");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(EventLog, FiltersAndCountsByKind) {
    EventLog ev;
    ev.add(1, 0.1, "sound", Json{{"clip", "a"}});
    ev.add(2, 0.2, "haptic", Json{});
    ev.add(3, 0.3, "sound", Json{{"clip", "b"}});
    EXPECT_EQ(ev.count("sound"), 2u);
    EXPECT_EQ(ev.count("sdk"), 0u);
    auto s = ev.ofKind("sound");
    ASSERT_EQ(s.size(), 2u);
    // Frame 3 shows that the filter skipped the haptic event between the two sounds and kept the
    // order of adding.
    EXPECT_EQ(s[1].frame, 3u);
    EXPECT_EQ(s[1].data["clip"], "b");
    ev.clear();
    EXPECT_TRUE(ev.events().empty());
}

}  // namespace
}  // namespace bl

namespace bl {
namespace {

// A long session keeps only the newest events, in order; counts by kind still see everything.
TEST(EventLogBound, KeepsTheNewestInOrderAndCountsEverything) {
    EventLog log;
    log.setCapacity(10);
    // Multiples of 3 from 0 to 33 give 12 haptic events; the other 23 of the 35 are sounds.
    for (uint64_t i = 0; i < 35; ++i) log.add(i, static_cast<double>(i), i % 3 ? "sound" : "haptic", Json::object());
    const auto& ev = log.events();
    ASSERT_GE(ev.size(), 10u);
    // Trimming may lag, so up to twice the capacity is accepted; the exact size is left open and
    // the checks below are computed from it.
    ASSERT_LE(ev.size(), 20u);
    EXPECT_EQ(log.dropped() + ev.size(), 35u);
    // Frames equal the order of adding. If 15 events remain, the first must be 35 - 15 + 0 = 20
    // and the last 34.
    for (size_t k = 0; k < ev.size(); ++k) EXPECT_EQ(ev[k].frame, 35 - ev.size() + k) << "newest, oldest first";
    EXPECT_EQ(log.count("haptic"), 12u);
    EXPECT_EQ(log.count("sound"), 23u);
    EXPECT_EQ(log.count("none"), 0u);
    log.clear();
    // Clearing also resets the per-kind totals and the dropped count, which trimming alone leaves
    // standing.
    EXPECT_EQ(log.count("sound"), 0u);
    EXPECT_EQ(log.dropped(), 0u);
}

}  // namespace
}  // namespace bl

namespace bl {
namespace {

// Events recorded from plain values read back as the JSON the same values would have made,
// number types included (the state dump prints them); other data is kept as it came, also
// across the log's trimming.
TEST(EventLogFields, ReadBackAsTheJsonOfTheSameValues) {
    EventLog log;
    const Vec3 p{1.5f, -0.1f, 3};
    const float volume = 0.7f;
    const std::string source = "a name longer than the short-string buffer";
    log.addFields(7, 0.25, "sound",
                  {{"clip", "synth:shot"}, {"source", source}, {"volume", volume}, {"loop", true}, {"position", p},
                   {"index", -3}});
    // 2^63 does not fit a signed 64-bit integer, so it reads back correctly only if the unsigned
    // type survives.
    log.addFields(8, 0.5, "numbers", {{"i", -1}, {"u", 2u}, {"big", uint64_t{1} << 63}, {"f", 0.1}, {"no", false}});
    log.addFields(9, 0.5, "many", {{"a", 1}, {"b", 2u}, {"c", 3}, {"d", 4}, {"e", 5}, {"f", 6}, {"g", uint64_t{7}}});
    const Json want0{{"clip", "synth:shot"}, {"source", source},   {"volume", volume},
                     {"loop", true},         {"position", WriteVec3(p)}, {"index", -3}};
    const Json want1{{"i", -1}, {"u", 2u}, {"big", uint64_t{1} << 63}, {"f", 0.1}, {"no", false}};
    const Json want2{{"a", 1}, {"b", 2u}, {"c", 3}, {"d", 4}, {"e", 5}, {"f", 6}, {"g", uint64_t{7}}};
    const auto ev = log.events();
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].frame, 7u);
    EXPECT_EQ(ev[0].time, 0.25);
    EXPECT_EQ(ev[0].kind, "sound");
    for (const auto& [got, want] : {std::pair{ev[0].data, want0}, std::pair{ev[1].data, want1}, std::pair{ev[2].data, want2}}) {
        EXPECT_EQ(got.dump(), want.dump());
        // The text alone cannot tell signed 2 from unsigned 2, since both print as "2", so the
        // stored types are compared as well.
        for (auto it = want.begin(); it != want.end(); ++it)
            EXPECT_EQ(got[it.key()].type(), it->type()) << it.key();
    }
}

// Interned strings outgrow the table and the character chunks reserved with the log (and a long
// one gets a chunk of its own): every event still reads back its own strings, and kinds are
// still found and counted.
TEST(EventLogFields, ManyNewStringsReadBackPastTheReservedStorage) {
    EventLog log;
    const std::string longName(9000, 'x');
    std::vector<std::string> names;
    for (int i = 0; i < 5000; ++i) names.push_back(i == 2500 ? longName : "clip-" + std::to_string(i) + std::string(i % 40, 'y'));
    for (int i = 0; i < 5000; ++i) {
        const std::string kind = "kind" + std::to_string(i % 7);
        // One string is new in each event and the other repeats, so both adding and finding
        // interned strings are exercised.
        log.addFields(static_cast<uint64_t>(i), 0.0, kind, {{"clip", names[static_cast<size_t>(i)]}, {"again", names[0]}});
    }
    const auto ev = log.events();
    ASSERT_EQ(ev.size(), 5000u);
    for (size_t i = 0; i < ev.size(); ++i) {
        ASSERT_EQ(ev[i].data["clip"], names[i]) << i;
        ASSERT_EQ(ev[i].data["again"], names[0]) << i;
        ASSERT_EQ(ev[i].kind, "kind" + std::to_string(i % 7)) << i;
    }
    // 5000 = 7 * 714 + 2, so kind0 and kind1 occur 715 times and the other five kinds 714 times.
    EXPECT_EQ(log.count("kind3"), 714u);
    EXPECT_EQ(log.ofKind("kind6").size(), 714u);
    EXPECT_EQ(log.count("never"), 0u);
}

TEST(EventLogFields, OtherDataIsKeptAsItCameAcrossTrimming) {
    EventLog log;
    log.setCapacity(3);
    std::vector<Json> added;
    for (int i = 0; i < 20; ++i) {
        Json d;  // every one different, so a record reading another's JSON shows
        switch (i % 3) {
            case 0: d = Json{{"nested", {{"n", i}}}}; break;
            case 1: d = Json{{"n", i}, {"s", "x"}}; break;
            default: d = Json::array({i, "y"}); break;
        }
        // Null data goes into the newest event, which trimming keeps, so the comparison below
        // covers it.
        if (i == 19) d = Json();
        added.push_back(d);
        log.add(static_cast<uint64_t>(i), i, "k", d);
    }
    const auto ev = log.events();
    ASSERT_EQ(log.dropped() + ev.size(), 20u);
    // The frame was set to the index of adding, so it finds the right original however many older
    // events were dropped.
    for (const Event& e : ev) EXPECT_EQ(e.data.dump(), added[e.frame].dump()) << "event " << e.frame;
    EXPECT_EQ(log.count("k"), 20u);
}

}  // namespace
}  // namespace bl
