#pragma once
// Writes the preference store off the game thread, so a save never stalls a frame.
//
// The game thread hands over a snapshot of the store (submit) and goes on; a writer thread
// writes it with the store's durable steps (temporary file, flush, backup, rename, directory
// flush). Only the newest snapshot waiting matters: one handed over while another waits replaces
// it. Outcomes are reported back on the game thread (collect), where the store logs a failure.
// flush() waits until everything handed over is on the disk; the destructor flushes.
//
// The snapshot waits in a kept buffer that the game thread fills in place and the writer trades
// for the one it writes; after a write the buffer written becomes the waiting one again, so the
// next hand-over copies only values into storage that already holds the keys, and the writer
// tops up its spare entries for new keys on its own thread. The writer thread runs at idle
// priority, so on a single core it never takes the core from a frame.
//
// flush() (quit, pause) never waits on that idle thread for long: where another program keeps
// the core busy, an idle thread may get almost none of it. The writer gives up the write it is
// preparing (it looks for that every thousand keys or so), the caller writes the newest store on
// its own thread, at its own priority, and waits only for a write whose files are already being
// replaced (a few system calls). Where the system allows it, the writer is also raised to normal
// priority until its next write.
//
// Builds without threads (the web build) write at submit, on the caller's thread; the engine
// calls submit at the same points and at the same rate either way.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/PrefsStore.h"

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define BL_PREFS_WRITER_THREAD 0
#else
#define BL_PREFS_WRITER_THREAD 1
#endif

namespace bl {

class PrefsWriter {
public:
    // threaded = false writes at submit even where threads exist (the web build's path).
    explicit PrefsWriter(bool threaded = BL_PREFS_WRITER_THREAD != 0);
    ~PrefsWriter();
    PrefsWriter(const PrefsWriter&) = delete;
    PrefsWriter& operator=(const PrefsWriter&) = delete;

    bool threaded() const { return threaded_; }
    // Takes the store's snapshot if it needs a save. Returns at once on the threaded path.
    void submit(PrefsStore& store);
    // Reports finished writes to the store (which logs a failure once). Game thread only.
    void collect(PrefsStore& store);
    // Waits until every snapshot handed over is written, then reports to the store.
    void flush(PrefsStore& store);
    // Snapshots handed over and written so far (for tests and benchmarks); a snapshot replaced
    // while waiting is handed over but never written.
    uint64_t submitted() const { return submitted_; }
    uint64_t written() const;
    // For tests: runs as each write starts, on the thread that writes it (the writer's, or the
    // caller's in flush), so a test can hold a write under way. Set it before the first submit.
    void setWriteStarting(std::function<void()> f) { writeStarting_ = std::move(f); }

private:
    struct Outcome {
        bool ok = true;
        std::string error;
        bool fresh = false;  // not yet reported
    };
    void run();

    bool threaded_;
    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    PrefsStore::Snapshot fill_;     // game thread: filled at submit without a thread
    PrefsStore::Snapshot pending_;  // under the mutex: filled at submit, waiting when hasPending_
    PrefsStore::Snapshot work_;     // writer thread: being written
    PrefsStore::Prepared prepared_; // writer thread: its text and the backup's
    PrefsStore::Prepared ownPrepared_;  // the caller's, in flush
    bool hasPending_ = false;
    bool busy_ = false;
    bool filing_ = false;           // the writer is replacing files (past the point of giving up)
    bool callerWriting_ = false;    // flush is writing on the caller's thread
    std::atomic<bool> giveUp_{false};  // the writer's current write is superseded
    bool stop_ = false;
    uint64_t written_ = 0;
    uint64_t submitted_ = 0;  // game thread only
    Outcome outcome_;
    std::function<void()> writeStarting_;
#if BL_PREFS_WRITER_THREAD
    std::thread thread_;
#endif
};

}  // namespace bl
