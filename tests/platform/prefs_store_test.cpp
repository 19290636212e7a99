/*
 * Checks that a store of int and float preferences comes back from its JSON file exactly as set,
 * whatever happens between saves. Most tests follow one path: open a file, set values, save, then
 * open the same file with a second store, so that the answer comes from disk and not from memory.
 * Around the main file lie a backup, temporary files and set-aside corrupt files, which the tests
 * plant or inspect to cover interrupted saves, damage and unusable paths. Others run saves through
 * a background writer, compare the text with the JSON library's, and check how the data folder
 * follows the environment.
 */
#include "platform/PrefsStore.h"

#include <gtest/gtest.h>

#include <functional>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "platform/Log.h"
#include "platform/PrefsWriter.h"
#include "platform/Random.h"
#include "support/TempPath.h"

namespace bl {
namespace {

namespace fs = std::filesystem;

// Compares floats by representation: == would accept 0.0 for -0.0. Copying the bytes avoids
// reading a float through an integer pointer, which the language does not allow.
uint32_t Bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// Gives each test its own new folder, a store path inside it and a quiet log, so files left by one
// test cannot be read by another. The path is only a name at first: no store file exists until a
// test writes or saves one.
class PrefsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test::MakeTempDir("busload_prefs_").string();
        path_ = dir_ + "/prefs.json";
        log_.quiet = true;
    }
    void TearDown() override {
        // The error_code form reports a failed removal without throwing out of the teardown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    static void Write(const std::string& path, const std::string& text) {
        // The temporary stream is closed at the end of this statement, so the whole text is in the
        // file before the caller goes on. An existing file is truncated first.
        std::ofstream(path, std::ios::binary) << text;
    }
    // A file that cannot be opened reads as an empty string, so tests that must tell missing from
    // empty use Exists.
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static bool Exists(const std::string& path) { return fs::exists(path); }

    // The text of a store holding one int.
    static std::string StoreText(const std::string& key, int value) {
        // This store is never opened, so it has no path and building the text leaves the disk
        // alone.
        PrefsStore s;
        s.SetInt(key, value);
        return s.serialize();
    }

    std::string dir_, path_;
    ErrorLog log_;
};

TEST_F(PrefsStoreTest, RoundTripKeepsIntsFloatsExactlyAndKeysCaseSensitive) {
    // Covers the ends of the range, the smallest denormal and values without a short exact
    // decimal. 16777217 is 2^24 + 1, which a float cannot hold, so the literal itself is already
    // rounded to 16777216.
    const float floats[] = {0.1f, 1.0f / 3.0f, -2.5f, 16.0f, FLT_MAX, -FLT_MAX, FLT_MIN,
                            std::numeric_limits<float>::denorm_min(), 16777217.0f, 1e-7f, 123456.789f};
    {
        // The inner block ends this store's life before the file is read, so the checks below
        // depend on what was saved.
        PrefsStore s;
        ASSERT_TRUE(s.open(path_, &log_));
        s.SetInt("Progress", 7);
        s.SetInt("progress", -3);  // a different key
        s.SetInt("Min", INT32_MIN);
        s.SetInt("Max", INT32_MAX);
        s.SetFloat("Cash", 1234.56f);
        s.SetFloat("cash", 0.5f);
        s.SetFloat("Neg0", -0.0f);
        for (size_t i = 0; i < std::size(floats); ++i) s.SetFloat("F" + std::to_string(i), floats[i]);
        ASSERT_TRUE(s.save());
    }
    PrefsStore s;
    ASSERT_TRUE(s.open(path_, &log_));
    EXPECT_EQ(s.GetInt("Progress"), 7);
    EXPECT_EQ(s.GetInt("progress"), -3);
    EXPECT_EQ(s.GetInt("PROGRESS"), 0);
    EXPECT_EQ(s.GetInt("Min"), INT32_MIN);
    EXPECT_EQ(s.GetInt("Max"), INT32_MAX);
    EXPECT_EQ(Bits(s.GetFloat("Cash")), Bits(1234.56f));
    EXPECT_EQ(s.GetFloat("cash"), 0.5f);
    EXPECT_EQ(Bits(s.GetFloat("Neg0")), Bits(-0.0f));
    for (size_t i = 0; i < std::size(floats); ++i)
        EXPECT_EQ(Bits(s.GetFloat("F" + std::to_string(i))), Bits(floats[i])) << floats[i];
    EXPECT_EQ(s.GetInt("Missing"), 0);
    EXPECT_EQ(s.GetFloat("Missing"), 0.0f);
    EXPECT_FALSE(s.HasKey("Missing"));
    // Each key has one type: the other getter reads 0.
    EXPECT_EQ(s.GetFloat("Progress"), 0.0f);
    EXPECT_EQ(s.GetInt("Cash"), 0);
    EXPECT_TRUE(s.HasKey("Cash"));
    EXPECT_TRUE(log_.errors().empty());
    // Neither loading nor asking for missing keys counts as a change.
    EXPECT_FALSE(s.dirty());
}

TEST_F(PrefsStoreTest, EveryFloatRoundTripsThroughTheText) {
    // The fixed seed repeats the same bit patterns on each run. Taking raw bits spreads the values
    // over all exponents, denormals included, which picking from a numeric range would hardly
    // reach.
    Random r(99);
    PrefsStore s;
    for (int i = 0; i < 3000; ++i) {
        uint32_t b = r.next();
        float f;
        std::memcpy(&f, &b, sizeof f);
        // About one pattern in 256 has all exponent bits set and is an infinity or a NaN; the next
        // test covers those.
        if (!std::isfinite(f)) continue;
        s.SetFloat("K" + std::to_string(i), f);
    }
    PrefsStore t;
    std::string why;
    ASSERT_TRUE(t.deserialize(s.serialize(), &why)) << why;
    // Equal sizes rule out extra keys in the copy, while the loop below finds any lost or altered
    // ones.
    ASSERT_EQ(t.floats().size(), s.floats().size());
    for (const auto& [k, v] : s.floats()) ASSERT_EQ(Bits(t.GetFloat(k)), Bits(v)) << k << " " << v;
}

TEST_F(PrefsStoreTest, NonFiniteFloatsAreWrittenAsValidJsonAndReadBack) {
    PrefsStore s;
    s.SetFloat("Nan", std::numeric_limits<float>::quiet_NaN());
    s.SetFloat("Inf", std::numeric_limits<float>::infinity());
    s.SetFloat("NegInf", -std::numeric_limits<float>::infinity());
    const std::string text = s.serialize();
    // With exceptions turned off, bad text gives a discarded value, which the next check turns
    // into a readable failure.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << text;
    // JSON has no number for NaN and the library would write null for it, losing which value it
    // was; the store must write something it can read back.
    EXPECT_FALSE(j["floats"]["Nan"].is_null());
    PrefsStore t;
    ASSERT_TRUE(t.deserialize(text, nullptr));
    // A NaN is unequal even to itself, so EXPECT_EQ could not be used here.
    EXPECT_TRUE(std::isnan(t.GetFloat("Nan")));
    EXPECT_EQ(t.GetFloat("Inf"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(t.GetFloat("NegInf"), -std::numeric_limits<float>::infinity());
}

TEST_F(PrefsStoreTest, WritingTheOtherTypeReplacesTheKey) {
    PrefsStore s;
    ASSERT_TRUE(s.open(path_, &log_));
    s.SetFloat("Capacity", 16.5f);
    s.SetInt("Capacity", 20);
    EXPECT_EQ(s.GetInt("Capacity"), 20);
    EXPECT_EQ(s.GetFloat("Capacity"), 0.0f);
    // The getter would read 0 even for a stored 0, so the map itself is checked: setting an int
    // must remove the float entry of the same name, or the file would hold the key twice and be
    // rejected on loading.
    EXPECT_EQ(s.floats().count("Capacity"), 0u);
    s.SetFloat("Capacity", 17.0f);
    EXPECT_EQ(s.ints().count("Capacity"), 0u);
    ASSERT_TRUE(s.save());
    PrefsStore t;
    ASSERT_TRUE(t.open(path_, &log_));
    EXPECT_EQ(t.GetFloat("Capacity"), 17.0f);
    EXPECT_EQ(t.GetInt("Capacity"), 0);
}

TEST_F(PrefsStoreTest, SavesOnlyWhenSomethingChanged) {
    PrefsStore s;
    ASSERT_TRUE(s.open(path_, &log_));
    EXPECT_FALSE(s.dirty());
    // Having nothing to write counts as success, so callers may save at any time without checking
    // dirty() first.
    ASSERT_TRUE(s.save());
    EXPECT_FALSE(Exists(path_)) << "a fresh store with nothing set writes nothing";

    s.SetInt("Progress", 1);
    EXPECT_TRUE(s.dirty());
    ASSERT_TRUE(s.save());
    EXPECT_FALSE(s.dirty());
    ASSERT_TRUE(Exists(path_));

    // Not dirty: the file on disk is left alone, even rewriting the same value.
    Write(path_, "sentinel");
    // Setting a key to the value it already has leaves the store unchanged, so the save below must
    // not replace the sentinel text.
    s.SetInt("Progress", 1);
    EXPECT_FALSE(s.dirty());
    ASSERT_TRUE(s.save());
    EXPECT_EQ(Read(path_), "sentinel");

    s.SetInt("Progress", 2);
    ASSERT_TRUE(s.save());
    EXPECT_NE(Read(path_), "sentinel");
}

TEST_F(PrefsStoreTest, InMemoryStoreNeverTouchesTheDisk) {
    PrefsStore s;
    s.SetInt("A", 1);
    // Without open() there is no path, and save() reports success although it writes nothing.
    EXPECT_TRUE(s.save());
    EXPECT_TRUE(s.path().empty());
}

TEST_F(PrefsStoreTest, SaveCreatesTheDirectoryAndKeepsThePreviousFileAsBackup) {
    const std::string nested = dir_ + "/a/b/prefs.json";
    PrefsStore s;
    ASSERT_TRUE(s.open(nested, &log_));
    s.SetInt("Progress", 1);
    ASSERT_TRUE(s.save());
    const std::string first = Read(nested);
    EXPECT_FALSE(Exists(nested + ".bak")) << "no previous file to back up";
    s.SetInt("Progress", 2);
    ASSERT_TRUE(s.save());
    // The backup is byte for byte the file the previous save produced, one save behind the main
    // file.
    EXPECT_EQ(Read(nested + ".bak"), first);
    EXPECT_FALSE(Exists(nested + ".tmp"));
    EXPECT_FALSE(Exists(nested + ".bak.tmp"));

    // Parsed with the library and not with the store, so the layout on disk is pinned
    // independently of the store's own reader.
    nlohmann::json j = nlohmann::json::parse(Read(nested));
    EXPECT_EQ(j["format"], "busload-prefs");
    EXPECT_EQ(j["version"], 1);
    EXPECT_EQ(j["ints"]["Progress"], 2);
}

TEST_F(PrefsStoreTest, StopAtAnyStepOfASaveLeavesTheOldOrTheNewStore) {
    const std::string older = StoreText("Progress", 1);
    const std::string old = StoreText("Progress", 2);
    const std::string fresh = StoreText("Progress", 3);
    // Half of the text is cut off before its closing braces and so cannot be parsed, like a file
    // whose writing was interrupted.
    const std::string partial = fresh.substr(0, fresh.size() / 2);
    const std::string bak = path_ + ".bak";
    const std::string tmp = path_ + ".tmp";
    const std::string bakTmp = bak + ".tmp";
    // The files on disk after each step of saving `fresh` over `old` (backup `older`).
    struct Step {
        const char* name;
        std::string main, tmpFile, bakTmpFile, bakFile;  // empty: no such file
    } steps[] = {
        {"before", old, "", "", older},
        {"temporary half written", old, partial, "", older},
        {"temporary written", old, fresh, "", older},
        {"backup copy half written", old, fresh, old.substr(0, 10), older},
        {"backup copy written", old, fresh, old, older},
        {"backup renamed", old, fresh, "", old},
        {"temporary renamed", fresh, "", "", old},
        {"main file lost, temporary left", "", fresh, "", old},
        {"first save stopped", "", partial, "", ""},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.name);
        // Removes whatever the previous step and its follow-up save left, so each step starts from
        // exactly the files listed for it.
        for (const std::string& f : {path_, tmp, bakTmp, bak, path_ + ".corrupt"}) fs::remove(f);
        if (!st.main.empty()) Write(path_, st.main);
        if (!st.tmpFile.empty()) Write(tmp, st.tmpFile);
        if (!st.bakTmpFile.empty()) Write(bakTmp, st.bakTmpFile);
        if (!st.bakFile.empty()) Write(bak, st.bakFile);

        ErrorLog log;
        log.quiet = true;
        PrefsStore s;
        EXPECT_TRUE(s.open(path_, &log));
        // When the main file is missing, the temporary holds 3 and the backup 2. Either is
        // accepted, because each is a whole state from one save.
        int p = s.GetInt("Progress");
        // Only half a temporary file exists here, so there is nothing to restore: the store opens
        // empty, reports success and logs no error.
        if (std::string(st.name) == "first save stopped") EXPECT_EQ(p, 0);  // the old store was empty
        else EXPECT_TRUE(p == 2 || p == 3) << "read " << p;
        EXPECT_TRUE(log.errors().empty());

        // The next save completes normally over whatever was left behind.
        s.SetInt("Progress", 4);
        // Leftover temporaries must not block a save; afterwards the new value loads and the
        // temporary name is gone again.
        ASSERT_TRUE(s.save());
        PrefsStore t;
        ASSERT_TRUE(t.open(path_, &log));
        EXPECT_EQ(t.GetInt("Progress"), 4);
        EXPECT_FALSE(Exists(tmp));
    }
}

TEST_F(PrefsStoreTest, KilledWhileSavingLeavesAConsistentStore) {
    // Saved on the calling thread, and handed to the background writer as fast as it takes them
    // (with enough keys that a kill often lands inside a write).
    for (bool background : {false, true}) {
        // The rounds share one path, so each child continues from the store its predecessor left,
        // and the background rounds start on the file of the direct ones.
        for (int round = 0; round < 20; ++round) {
            SCOPED_TRACE(std::string(background ? "background writer" : "direct save") + ", round " +
                         std::to_string(round));
            pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                PrefsStore s;
                s.open(path_, nullptr);
                // Created after the fork, since fork copies only the calling thread: a writer
                // thread started in the parent would not exist in the child.
                PrefsWriter writer(true);
                // The loop has no exit, so the child never returns into the test framework and
                // ends only by the kill below.
                for (int i = s.GetInt("Count") + 1;; ++i) {
                    s.SetInt("Count", i);
                    // Ties two keys together: with Count 7, Half must be 3.5. A store mixing two
                    // saves would break the relation.
                    s.SetFloat("Half", static_cast<float>(i) * 0.5f);
                    if (!background) {
                        s.save();
                        continue;
                    }
                    for (int k = 0; k < 300; ++k) s.SetInt("Key" + std::to_string(k), i);
                    writer.submit(s);
                }
            }
            // The delay grows from 500 to 500 + 700 * 19 = 13800 microseconds, moving the kill
            // from the child's start into its later saves.
            usleep(static_cast<useconds_t>(500 + 700 * round));
            kill(child, SIGKILL);
            int status = 0;
            // Waits until the child is gone, so it cannot still be changing the files while the
            // parent reads them.
            waitpid(child, &status, 0);

            ErrorLog log;
            log.quiet = true;
            PrefsStore s;
            EXPECT_TRUE(s.open(path_, &log));
            EXPECT_TRUE(log.errors().empty()) << log.errors()[0];
            // A kill before the first save also passes, because both missing keys read as 0.
            EXPECT_EQ(s.GetFloat("Half"), static_cast<float>(s.GetInt("Count")) * 0.5f) << "keys from two different saves";
            // An early background kill may leave a store from the direct rounds, which has no Key
            // entries. Once Key0 exists, all 300 keys must carry the same number as Count.
            if (background && s.HasKey("Key0")) {
                for (int k = 0; k < 300; ++k) ASSERT_EQ(s.GetInt("Key" + std::to_string(k)), s.GetInt("Count")) << k;
            }
        }
    }
}

// The shortest decimal that reads back as the same float, as a double.
double ShortestDouble(float f) {
    char buf[64];
    // Tries 1 to 9 significant digits, and 9 are enough to identify any float. For 0.1f one digit
    // already works: "0.1" converts back to the same float, so 0.1 is returned and not
    // 0.10000000149011612.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(f));
        double d = std::strtod(buf, nullptr);
        // The range test comes before the cast, because converting a double beyond the float range
        // is undefined. The sign test is needed because 0.0 == -0.0 holds.
        if (std::fabs(d) <= FLT_MAX && static_cast<float>(d) == f && std::signbit(d) == std::signbit(f)) return d;
    }
    // Reached by FLT_MAX: the shorter decimals either give another float or, like 3.4028235e38,
    // lie just above the float range, so its exact double value is used.
    return static_cast<double>(f);
}

// The text is written key by key; it must be exactly what the JSON library writes for the same
// store, for any key (escapes, bad UTF-8) and any float (non-finite, negative zero).
TEST_F(PrefsStoreTest, SerializedTextIsTheLibrarysIndentedForm) {
    auto libraryText = [](const PrefsStore& s) {
        // The ordered type writes members as inserted; the library's plain type would sort them
        // and put floats before format.
        nlohmann::ordered_json root;
        root["format"] = "busload-prefs";
        root["version"] = 1;
        // Made as objects explicitly, because an untouched JSON value would be written as null and
        // not as {} for an empty store.
        nlohmann::ordered_json ints = nlohmann::ordered_json::object(), floats = nlohmann::ordered_json::object();
        for (const auto& [k, v] : s.ints()) ints[k] = v;
        for (const auto& [k, v] : s.floats()) {
            if (std::isnan(v)) floats[k] = "NaN";
            else if (std::isinf(v)) floats[k] = v > 0 ? "Infinity" : "-Infinity";
            else floats[k] = ShortestDouble(v);
        }
        root["ints"] = ints;
        root["floats"] = floats;
        // Indents by two spaces, leaves valid UTF-8 unescaped and puts the replacement character
        // in place of bad bytes, where the library's default handling would throw.
        return root.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    };
    struct Case {
        const char* what;
        std::function<void(PrefsStore&)> fill;
    } cases[] = {
        {"empty", [](PrefsStore&) {}},
        {"ints only", [](PrefsStore& s) { s.SetInt("Progress", 3), s.SetInt("A", INT32_MIN); }},
        {"floats only", [](PrefsStore& s) { s.SetFloat("Cash", 12.5f), s.SetFloat("z", -0.0f); }},
        {"odd keys", [](PrefsStore& s) {
             s.SetInt("quote\"back\\slash", 1);
             s.SetInt("line\nbreak\ttab\x01", 2);
             s.SetFloat(std::string("bad\xff\xfeutf8"), 3);
             // Valid non-ASCII UTF-8, which must pass through as it is, in contrast to the invalid
             // bytes of the key before it.
             s.SetFloat("\xc3\xa9t\xc3\xa9", 4);
             s.SetInt("", 5);
         }},
        {"non-finite", [](PrefsStore& s) {
             s.SetFloat("n", std::numeric_limits<float>::quiet_NaN());
             s.SetFloat("i", std::numeric_limits<float>::infinity());
             s.SetFloat("m", -std::numeric_limits<float>::infinity());
             s.SetFloat("tiny", std::numeric_limits<float>::denorm_min());
             s.SetFloat("big", FLT_MAX);
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        PrefsStore s;
        c.fill(s);
        EXPECT_EQ(s.serialize(), libraryText(s));
    }
}

// The background writer and the thread-free path of the web build behave the same.
TEST_F(PrefsStoreTest, WriterSavesTheNewestSnapshotAndReportsFailuresOnTheCallersThread) {
    for (bool threaded : {true, false}) {
        SCOPED_TRACE(threaded ? "threaded" : "thread-free");
        // The second pass uses the same path, and a file left by the first could make it pass
        // without writing.
        fs::remove(path_);
        fs::remove(path_ + ".bak");
        PrefsWriter w(threaded);
        PrefsStore s;
        ASSERT_TRUE(s.open(path_, &log_));
        s.setWriter(&w);
        for (int i = 1; i <= 50; ++i) {
            s.SetInt("Count", i);
            // Takes over the current contents and marks the store unchanged at once, before the
            // outcome of the write has been collected.
            w.submit(s);
            EXPECT_FALSE(s.dirty()) << "handed over";
        }
        w.flush(s);
        EXPECT_GE(w.written(), 1u);
        // Fewer than 50 writes are fine, because a newer snapshot may replace one still waiting.
        // Only the last has to reach the disk.
        EXPECT_LE(w.written(), 50u);
        PrefsStore back;
        ASSERT_TRUE(back.open(path_, &log_));
        EXPECT_EQ(back.GetInt("Count"), 50) << "the newest snapshot is the one on disk";
        // A direct save goes through the writer and waits for it.
        s.SetInt("Count", 51);
        ASSERT_TRUE(s.save());
        ASSERT_TRUE(back.open(path_, &log_));
        EXPECT_EQ(back.GetInt("Count"), 51);

        // A failing write: reported once, on collect, and the store stays changed so it retries.
        Write(dir_ + "/file", "x");
        ErrorLog log;
        log.quiet = true;
        PrefsStore bad;
        ASSERT_TRUE(bad.open(dir_ + "/file/prefs.json", &log));
        bad.setWriter(&w);
        bad.SetInt("Progress", 1);
        w.submit(bad);
        w.flush(bad);
        // submit() cleared the mark, and collecting the failure in flush() set it again; without
        // that the value would not be retried.
        EXPECT_TRUE(bad.dirty());
        w.submit(bad);
        w.flush(bad);
        // The second attempt fails for the same reason but adds no second message.
        EXPECT_EQ(log.errors().size(), 1u);
        // A direct save through the writer waits for the result, so it can return the failure to
        // the caller.
        EXPECT_FALSE(bad.save());
        bad.setWriter(nullptr);
        s.setWriter(nullptr);
    }
    EXPECT_TRUE(log_.errors().empty());
}

// The writer keeps its snapshot buffers from save to save and updates them in place: keys that
// come, go or change type between saves must still give exactly the store on disk.
TEST_F(PrefsStoreTest, WriterSnapshotsFollowKeysComingAndGoing) {
    for (bool threaded : {true, false}) {
        SCOPED_TRACE(threaded ? "threaded" : "thread-free");
        PrefsWriter w(threaded);
        PrefsStore s;
        // The second pass loads what the first one saved (Z, Y and A). That does no harm, since
        // each check compares the file with the store's own text and not with fixed contents.
        ASSERT_TRUE(s.open(path_, &log_));
        s.setWriter(&w);
        // The steps build on one another. A starts as an int and F as a float, then they swap
        // types in one step, so a snapshot that only added keys would keep stale entries in both
        // maps.
        const std::function<void()> steps[] = {
            [&] { s.SetInt("B", 1); },
            [&] { s.SetInt("A", 2); s.SetInt("C", 3); s.SetFloat("F", 0.5f); },
            [&] { s.SetInt("B", 4); },
            [&] { s.SetFloat("A", 1.5f); s.SetInt("F", 7); },  // each changes type: leaves one map
            [&] { s.SetInt("D a key longer than the short-string buffer", 5); },
            [&] { s.clear(); s.SetInt("Z", 9); },
            [&] { s.SetInt("Y", 8); s.SetFloat("A", 2.5f); },
        };
        for (size_t k = 0; k < std::size(steps); ++k) {
            steps[k]();
            w.submit(s);
            // Waits after each step, so every intermediate snapshot reaches the disk and none is
            // replaced by the next before it can be compared.
            w.flush(s);
            EXPECT_EQ(Read(path_), s.serialize()) << "after step " << k;
        }
        s.setWriter(nullptr);
    }
    EXPECT_TRUE(log_.errors().empty());
}

TEST_F(PrefsStoreTest, StoreRestoredFromBackupRewritesTheMainFileAtTheNextSave) {
    Write(path_ + ".bak", StoreText("Progress", 5));
    PrefsStore s;
    ASSERT_TRUE(s.open(path_, &log_));
    EXPECT_EQ(s.GetInt("Progress"), 5);
    // Counts as changed although no value was set; otherwise save() would skip the write and the
    // main file would stay missing.
    EXPECT_TRUE(s.dirty());
    ASSERT_TRUE(s.save());
    PrefsStore t;
    std::string why;
    // Reads the main file's text directly, because open() could hide a bad main file by falling
    // back to the backup.
    ASSERT_TRUE(t.deserialize(Read(path_), &why)) << why;
    EXPECT_EQ(t.GetInt("Progress"), 5);
}

// Each text breaks a rule of the format: it must be one complete JSON object with the right format
// name and version 1, ints must be whole and fit 32 bits (3000000000 exceeds 2147483647), floats
// must be in range, keys must be valid UTF-8, and no key may appear in both sections. Add new
// entries at the end, because a later test picks the one at index 9 by position.
const char* const kCorruptFiles[] = {
    "",
    "{",
    "not json at all",
    "[1, 2, 3]",
    R"({"format":"other-game","version":1,"ints":{},"floats":{}})",
    R"({"version":1,"ints":{},"floats":{}})",
    R"({"format":"busload-prefs","version":2,"ints":{},"floats":{}})",
    R"({"format":"busload-prefs","version":"1","ints":{},"floats":{}})",
    R"({"format":"busload-prefs","version":1,"ints":[],"floats":{}})",
    R"({"format":"busload-prefs","version":1,"ints":{"Progress":1.5},"floats":{}})",
    R"({"format":"busload-prefs","version":1,"ints":{"Progress":3000000000},"floats":{}})",
    R"({"format":"busload-prefs","version":1,"ints":{},"floats":{"Cash":"lots"}})",
    R"({"format":"busload-prefs","version":1,"ints":{},"floats":{"Cash":1e300}})",
    R"({"format":"busload-prefs","version":1,"ints":{"Cash":1},"floats":{"Cash":1}})",
    "{\"format\":\"busload-prefs\",\"version\":1,\"ints\":{\"\xff\":1}}",
    R"({"format":"busload-prefs","version":1,"ints":{"Progress":2}} trailing)",
};

TEST_F(PrefsStoreTest, CorruptFileIsReportedOnceKeptAsideAndTheBackupUsed) {
    // An earlier corrupt file is never overwritten: the new one takes the next free name.
    for (const char* bad : kCorruptFiles) {
        SCOPED_TRACE(bad);
        Write(path_ + ".corrupt", "an older corrupt file");
        Write(path_, bad);
        Write(path_ + ".bak", StoreText("Progress", 9));
        ErrorLog log;
        log.quiet = true;
        PrefsStore s;
        // Opening succeeds because the backup supplied the contents, yet the damage is still
        // logged.
        EXPECT_TRUE(s.open(path_, &log));
        EXPECT_EQ(s.GetInt("Progress"), 9);
        ASSERT_EQ(log.errors().size(), 1u);
        EXPECT_NE(log.errors()[0].find(path_), std::string::npos) << log.errors()[0];
        EXPECT_EQ(Read(path_ + ".corrupt"), "an older corrupt file");
        EXPECT_EQ(Read(path_ + ".corrupt.1"), bad);
        // The bad file was moved, not copied, so the next save finds no main file and cannot turn
        // the corrupt text into the backup.
        EXPECT_FALSE(Exists(path_));

        // The next save writes a good main file and keeps the good backup.
        s.SetInt("Progress", 10);
        ASSERT_TRUE(s.save());
        PrefsStore t;
        ASSERT_TRUE(t.open(path_, &log));
        EXPECT_EQ(t.GetInt("Progress"), 10);
        // Opening again after the save adds no error, so the count stays at the one from the first
        // open.
        EXPECT_EQ(log.errors().size(), 1u);
        fs::remove(path_);
        fs::remove(path_ + ".bak");
        // Frees the name, so the next text is again expected under .corrupt.1 and not under a
        // higher number.
        fs::remove(path_ + ".corrupt.1");
    }
}

TEST_F(PrefsStoreTest, CorruptFileWithoutAGoodBackupGivesAnEmptyUsableStore) {
    // The cast gives both list elements the same type, without which the list's type could not be
    // deduced from nullptr and a string.
    for (const char* backup : {static_cast<const char*>(nullptr), "{broken"}) {
        SCOPED_TRACE(backup ? backup : "no backup");
        fs::remove(path_ + ".bak");
        if (backup) Write(path_ + ".bak", backup);
        Write(path_, "{\"format\":\"busload-prefs\",");
        ErrorLog log;
        log.quiet = true;
        PrefsStore s;
        // False tells the caller that stored data was lost, but the store remains attached to its
        // path and can save there.
        EXPECT_FALSE(s.open(path_, &log));
        EXPECT_TRUE(s.ints().empty());
        EXPECT_TRUE(s.floats().empty());
        // One message covers the whole opening, even when both the main file and the backup are
        // broken.
        EXPECT_EQ(log.errors().size(), 1u);
        EXPECT_TRUE(Exists(path_ + ".corrupt"));
        fs::remove(path_ + ".corrupt");

        s.SetFloat("Cash", 100.0f);
        ASSERT_TRUE(s.save());
        s.SetFloat("Cash", 200.0f);
        ASSERT_TRUE(s.save());  // the second save makes a backup of the first
        PrefsStore t;
        ASSERT_TRUE(t.open(path_, &log));
        EXPECT_EQ(t.GetFloat("Cash"), 200.0f);
        // A garbage backup is kept aside, never overwritten by the saves.
        if (backup) {
            EXPECT_EQ(Read(path_ + ".bak.corrupt"), backup);
        }
        fs::remove(path_);
    }
}

TEST_F(PrefsStoreTest, MissingMainFileWithBrokenBackupStartsEmptyWithOneError) {
    Write(path_ + ".bak", "garbage");
    PrefsStore s;
    // A missing main file alone is a normal first start and opens with true. A broken backup shows
    // that earlier data existed, so here the result is false.
    EXPECT_FALSE(s.open(path_, &log_));
    EXPECT_TRUE(s.ints().empty());
    EXPECT_EQ(log_.errors().size(), 1u);
}

TEST_F(PrefsStoreTest, AStoreThatCannotBeUsedIsLeftAloneAndNothingIsSavedOverIt) {
    struct Case {
        const char* what;
        // A function and not ready data, because each case has to be built on disk just before its
        // turn, after the previous one was removed.
        std::function<bool()> make;  // false: this case cannot be made here
    } cases[] = {
        {"a folder of the user's", [&] {
             fs::create_directory(path_);
             Write(path_ + "/notes.txt", "mine");
             return true;
         }},
        {"a named pipe (opening it would wait forever)", [&] { return ::mkfifo(path_.c_str(), 0644) == 0; }},
        {"a file without read permission", [&] {
             Write(path_, StoreText("Progress", 12));
             ::chmod(path_.c_str(), 0);
             return ::access(path_.c_str(), R_OK) != 0;  // root reads it anyway
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes a folder with its contents as well as a pipe or file, since the cases put
        // different things at the same path.
        fs::remove_all(path_);
        if (!c.make()) continue;
        ErrorLog log;
        log.quiet = true;
        PrefsStore s;
        // Unlike a corrupt file, which is moved aside and replaced at the next save, such a path
        // is not touched and the store stops writing for good.
        EXPECT_FALSE(s.open(path_, &log));
        EXPECT_TRUE(s.memoryOnly());
        ASSERT_EQ(log.errors().size(), 1u);
        EXPECT_NE(log.errors()[0].find("left as it is"), std::string::npos) << log.errors()[0];
        s.SetInt("Progress", 1);
        // Reports success although nothing reaches the disk, so callers do not treat each later
        // save as a new failure.
        EXPECT_TRUE(s.save());
        EXPECT_EQ(s.GetInt("Progress"), 1) << "play goes on in memory";
        EXPECT_FALSE(Exists(path_ + ".corrupt")) << "nothing was moved";
        EXPECT_FALSE(Exists(path_ + ".bak"));
        EXPECT_EQ(log.errors().size(), 1u) << "said once";
        ::chmod(path_.c_str(), 0644);
    }
    // Holds even when the last case was skipped, because its setup writes the file before testing
    // whether it can be read.
    EXPECT_EQ(Read(path_), StoreText("Progress", 12)) << "the unreadable store is untouched";
    fs::remove_all(path_);
}

TEST_F(PrefsStoreTest, FailedSaveReturnsFalseStaysDirtyAndLogsOnce) {
    Write(dir_ + "/file", "x");
    PrefsStore s;
    ASSERT_TRUE(s.open(dir_ + "/file/prefs.json", &log_));  // parent is a regular file
    // Opening found no store and no error; the obstacle shows only when save() needs a directory
    // where a regular file stands.
    s.SetInt("Progress", 1);
    EXPECT_FALSE(s.save());
    EXPECT_FALSE(s.save());
    // Staying changed after a failure lets a later save try again with the same values.
    EXPECT_TRUE(s.dirty());
    EXPECT_EQ(log_.errors().size(), 1u);
}

TEST_F(PrefsStoreTest, DeserializeRejectsBadTextAndKeepsTheContents) {
    PrefsStore s;
    s.SetInt("Keep", 1);
    std::string why;
    // Index 9 is the text whose Progress is 1.5, a fraction where an int is required.
    EXPECT_FALSE(s.deserialize(kCorruptFiles[9], &why));
    EXPECT_NE(why.find("Progress"), std::string::npos) << why;  // names the bad key
    // Loading is all or nothing: a rejected text leaves the earlier contents in place.
    EXPECT_EQ(s.GetInt("Keep"), 1);
    // Sections may be absent; unknown members are ignored.
    EXPECT_TRUE(s.deserialize(R"({"format":"busload-prefs","version":1,"note":"x"})", &why)) << why;
    // A successful load replaces everything, so Keep is gone although the text had no ints section
    // at all.
    EXPECT_TRUE(s.ints().empty());
}

TEST(PrefsStoreDefaultDataDir, FollowsTheEnvironment) {
    // Copies the value, because the pointer from getenv may stop being valid once the variable is
    // changed. An empty optional means unset, which differs from set but empty.
    auto saved = [](const char* name) {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    // Taken before the first change and put back at the end, since the environment belongs to the
    // whole process and other tests, such as the one below, depend on it.
    const auto own = saved("BUSLOAD_DATA_DIR"), xdg = saved("XDG_DATA_HOME"), home = saved("HOME");
    auto set = [](const char* name, const char* v) {
        if (v) setenv(name, v, 1);
        else unsetenv(name);
    };
    // The order of choice is the program's own variable, used exactly as given, then XDG_DATA_HOME
    // with /busload added, then a folder under HOME. An empty own variable counts as unset, and a
    // relative XDG_DATA_HOME is passed over.
    const struct {
        const char *own, *xdg, *home, *want;
    } cases[] = {
        {"/data/bl", "/x", "/h", "/data/bl"},
        {nullptr, "/x", "/h", "/x/busload"},
        {"", "/x", "/h", "/x/busload"},
        {nullptr, "relative", "/h", "/h/.local/share/busload"},
        {nullptr, nullptr, "/h", "/h/.local/share/busload"},
    };
    for (const auto& c : cases) {
        set("BUSLOAD_DATA_DIR", c.own);
        set("XDG_DATA_HOME", c.xdg);
        set("HOME", c.home);
        EXPECT_EQ(PrefsStore::DefaultDataDir(), c.want);
    }
    set("BUSLOAD_DATA_DIR", own ? own->c_str() : nullptr);
    set("XDG_DATA_HOME", xdg ? xdg->c_str() : nullptr);
    set("HOME", home ? home->c_str() : nullptr);
}

}  // namespace
}  // namespace bl

namespace bl {
namespace {

// However the test executable is started (by ctest or by hand), engines in it write their
// store and analytics log under a folder of the run's own, never in the user's home.
TEST(PrefsStoreDefaultDataDir, TestsNeverWriteInTheHomeFolder) {
    const char* home = std::getenv("HOME");
    const std::string dir = PrefsStore::DefaultDataDir();
    if (home && *home) {
        // Searching backwards from position 0 can match only at the start, so a result of 0 would
        // mean the folder lies under the home data folder.
        EXPECT_NE(dir.rfind(std::string(home) + "/.local/share", 0), 0u) << dir;
    }
    // A relative name like this would depend on the directory the tests were started from.
    EXPECT_NE(dir, "busload-data");
}

}  // namespace
}  // namespace bl
