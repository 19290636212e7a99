// The store's guards for hard times: one writer per store (a second game on it plays in memory
// and says so), the final flush written at the caller's priority without waiting on a starved
// writer, and never a file larger than the reader takes.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/Log.h"
#include "platform/PrefsStore.h"
#include "platform/PrefsWriter.h"
#include "support/TempPath.h"

namespace bl {
namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct Dir {
    std::string dir = test::MakeTempDir("busload_guard_").string();
    std::string path = dir + "/prefs.json";
    ~Dir() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// Another process holds the store: this one reads what it saved, writes nothing (no temporary
// file either, so it can never rename one into place), says so once, and has the store again
// once the other process is gone.
TEST(PrefsGuard, ASecondProcessOnAStorePlaysInMemoryAndSaysSoOnce) {
    Dir d;
    {
        PrefsStore first;
        ASSERT_TRUE(first.open(d.path));
        first.SetInt("Progress", 5);
        ASSERT_TRUE(first.save());
    }
    const std::string saved = Read(d.path);
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {  // the first game: holds the store until told to go (or the test ends)
        ::close(ready[0]);
        ::close(done[1]);
        PrefsStore own;
        own.open(d.path);
        char c = own.memoryOnly() ? 'n' : 'y';
        (void)!::write(ready[1], &c, 1);
        (void)!::read(done[0], &c, 1);
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(done[0]);
    // However the test ends, the child hears it (its pipe closes) and goes.
    struct Release {
        int fd;
        pid_t pid;
        void now() {
            if (fd < 0) return;
            ::close(fd);
            fd = -1;
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
        ~Release() { now(); }
    } release{done[1], child};
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(c, 'y') << "the first game holds the store";

    ErrorLog log;
    log.quiet = true;
    PrefsStore second;
    EXPECT_TRUE(second.open(d.path, &log)) << "what the first game saved is read";
    EXPECT_EQ(second.GetInt("Progress"), 5);
    EXPECT_TRUE(second.memoryOnly());
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("in use by another game"), std::string::npos) << log.errors()[0];
    EXPECT_NE(second.notSaved().find("in use by another game"), std::string::npos);
    PrefsWriter writer(true);
    second.setWriter(&writer);
    second.SetInt("Progress", 6);
    writer.submit(second);
    writer.flush(second);
    EXPECT_TRUE(second.save());
    second.setWriter(nullptr);
    EXPECT_EQ(Read(d.path), saved) << "nothing written over the other game's store";
    EXPECT_FALSE(fs::exists(d.path + ".tmp")) << "no temporary file of its own either";
    EXPECT_EQ(log.errors().size(), 1u) << "said once";

    release.now();
    PrefsStore after;
    ASSERT_TRUE(after.open(d.path, &log));
    EXPECT_FALSE(after.memoryOnly()) << "the lock went with the other process";
    after.SetInt("Progress", 7);
    EXPECT_TRUE(after.save());
    EXPECT_EQ(log.errors().size(), 1u);
}

// The flush at quit or pause writes on the caller's thread, at its priority, while the idle
// writer is held at the start of an older write (let go as the flush begins, so a flush that
// waited for it would still end); the older write is given up and never lands over the newer.
TEST(PrefsGuard, TheFlushWritesOnTheCallersThreadAndNeverWaitsForAHeldWrite) {
    Dir d;
    PrefsStore store;
    ASSERT_TRUE(store.open(d.path));
    for (int k = 0; k < 3000; ++k) store.SetInt("Key" + std::to_string(k), k);
    std::optional<PrefsWriter> writer(std::in_place, true);
    std::mutex m;
    std::condition_variable cv;
    bool held = false, flushing = false;
    std::atomic<int> writerPolicy{-1}, callerPolicy{-1};
    const std::thread::id caller = std::this_thread::get_id();
    writer->setWriteStarting([&] {
        if (std::this_thread::get_id() == caller) {
            callerPolicy = ::sched_getscheduler(0);
            return;
        }
        writerPolicy = ::sched_getscheduler(0);
        std::unique_lock<std::mutex> lock(m);
        held = true;
        cv.notify_all();
        cv.wait(lock, [&] { return flushing; });
    });
    store.SetInt("Count", 1);
    writer->submit(store);
    {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return held; });
    }
    EXPECT_EQ(writerPolicy.load(), SCHED_IDLE) << "the writer takes no core from a frame";

    store.SetInt("Count", 2);
    {
        std::lock_guard<std::mutex> lock(m);
        flushing = true;
    }
    cv.notify_all();
    writer->flush(store);
    EXPECT_EQ(callerPolicy.load(), SCHED_OTHER) << "the flush writes at the caller's priority";
    PrefsStore back;
    ASSERT_TRUE(back.open(d.path));
    EXPECT_EQ(back.GetInt("Count"), 2);
    EXPECT_EQ(back.GetInt("Key2999"), 2999);

    writer.reset();  // the given-up write ends
    ASSERT_TRUE(back.open(d.path));
    EXPECT_EQ(back.GetInt("Count"), 2) << "the given-up older write never lands";
    EXPECT_FALSE(store.dirty());
}

// Never a file the reader refuses: a store whose usual text is over the limit is written without
// blanks; one over the limit even so is not written (the file keeps the last save, and the save
// says why); and a main file over the limit falls back to the backup like a corrupt one.
TEST(PrefsGuard, TheWriterNeverWritesAFileTheReaderRefuses) {
    struct Limit {
        explicit Limit(size_t n) { PrefsStore::SetMaxFileSizeForTests(n); }
        ~Limit() { PrefsStore::SetMaxFileSizeForTests(PrefsStore::kMaxFileSize); }
    } limit(4000);
    Dir d;
    ErrorLog log;
    log.quiet = true;
    PrefsStore s;
    ASSERT_TRUE(s.open(d.path, &log));
    for (int k = 0; k < 300; ++k) s.SetInt("K" + std::to_string(k), k);
    ASSERT_GT(s.serialize().size(), 4000u) << "the usual text is over the limit";
    ASSERT_TRUE(s.save());
    const std::string compact = Read(d.path);
    EXPECT_LE(compact.size(), 4000u);
    EXPECT_EQ(compact.find('\n'), compact.size() - 1) << "one line";
    PrefsStore back;
    ASSERT_TRUE(back.open(d.path, &log));
    EXPECT_EQ(back.ints(), s.ints());

    for (int k = 300; k < 600; ++k) s.SetInt("K" + std::to_string(k), k);
    EXPECT_FALSE(s.save());
    EXPECT_EQ(Read(d.path), compact) << "the last save stays";
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("larger than the 4000"), std::string::npos) << log.errors()[0];
    EXPECT_NE(s.notSaved().find("larger than"), std::string::npos);

    // Over the limit on the disk (written by something else): the backup is used.
    PrefsStore::SetMaxFileSizeForTests(PrefsStore::kMaxFileSize);
    {
        PrefsStore big;
        ASSERT_TRUE(big.open(d.dir + "/big.json", &log));
        big.SetInt("Progress", 3);
        ASSERT_TRUE(big.save());
        for (int k = 0; k < 600; ++k) big.SetInt("K" + std::to_string(k), k);
        ASSERT_TRUE(big.save());  // the small store is now the backup
    }
    PrefsStore::SetMaxFileSizeForTests(4000);
    ErrorLog log2;
    log2.quiet = true;
    PrefsStore fallback;
    EXPECT_TRUE(fallback.open(d.dir + "/big.json", &log2));
    EXPECT_FALSE(fallback.memoryOnly());
    EXPECT_EQ(fallback.GetInt("Progress"), 3);
    EXPECT_FALSE(fallback.HasKey("K0")) << "the backup's contents";
    ASSERT_EQ(log2.errors().size(), 1u);
    EXPECT_NE(log2.errors()[0].find("larger than 4000 bytes"), std::string::npos) << log2.errors()[0];
    EXPECT_TRUE(fs::exists(d.dir + "/big.json.corrupt")) << "kept aside";
}

}  // namespace
}  // namespace bl
