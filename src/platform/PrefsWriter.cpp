#include "platform/PrefsWriter.h"

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#include <unistd.h>
#endif

namespace bl {

namespace {
// The writer yields to the game: on a phone that runs the game on one core, a writer of the
// same priority woken by a save would take that core in the middle of a frame (serialising the
// store) and stretch it. At idle priority it runs when the game waits (for the display, or for
// it in flush()), and never takes the core from it.
void LowerWriterPriority() {
#if defined(__linux__)
    sched_param p{};
    p.sched_priority = 0;
    if (pthread_setschedparam(pthread_self(), SCHED_IDLE, &p) != 0) (void)::nice(19);
#endif
}

#if BL_PREFS_WRITER_THREAD
// Back to normal priority for a write the game waits for. Only a privileged process may leave
// idle priority (most may not): flush does not rely on it.
void RaiseWriterPriority(std::thread& t) {
#if defined(__linux__)
    sched_param p{};
    p.sched_priority = 0;
    (void)pthread_setschedparam(t.native_handle(), SCHED_OTHER, &p);
#else
    (void)t;
#endif
}
#endif
}  // namespace

PrefsWriter::PrefsWriter(bool threaded) : threaded_(threaded && BL_PREFS_WRITER_THREAD != 0) {
    fill_.spares.fill();
    pending_.spares.fill();
    work_.spares.fill();
#if BL_PREFS_WRITER_THREAD
    if (threaded_)
        thread_ = std::thread([this] {
            LowerWriterPriority();
            run();
        });
#endif
}

PrefsWriter::~PrefsWriter() {
#if BL_PREFS_WRITER_THREAD
    if (threaded_) {
        RaiseWriterPriority(thread_);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();  // the thread writes what is still waiting before it ends
    }
#endif
}

void PrefsWriter::submit(PrefsStore& store) {
    if (!store.needsSave()) return;
    ++submitted_;
    if (!threaded_) {
        store.takeSnapshot(fill_);
        std::string error;
        bool ok = PrefsStore::WriteSnapshot(fill_, error);
        fill_.spares.fill();
        ++written_;
        store.saveFinished(ok, error);
        return;
    }
    {
        // Filled in place (a snapshot still waiting is replaced): a copy of values into a
        // buffer that already holds the keys, short enough to do under the lock, which the
        // writer holds only to trade buffers.
        std::lock_guard<std::mutex> lock(mutex_);
        store.takeSnapshot(pending_);
        hasPending_ = true;
    }
    wake_.notify_one();
}

void PrefsWriter::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    bool raised = false;
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || hasPending_; });
        if (!hasPending_) {
            if (stop_) return;
            continue;
        }
        std::swap(work_, pending_);
        // The buffer the game thread fills next has never held the store the first time round:
        // filled from the game thread, it would allocate the path and every key there (a frame
        // saving while this write is still under way). It gets a copy here, once, on this thread.
        if (pending_.path.empty()) {
            pending_.path = work_.path;
            pending_.ints = work_.ints;
            pending_.floats = work_.floats;
        }
        hasPending_ = false;
        busy_ = true;
        giveUp_.store(false, std::memory_order_relaxed);
        const bool stopping = stop_;
        lock.unlock();
        // Raised by a flush: back to idle for this write, which no one waits for (at the end,
        // the destructor waits for it: it stays raised).
        if (raised && !stopping) LowerWriterPriority();
        raised = false;
        if (writeStarting_) writeStarting_();
        std::string error;
        bool ok = PrefsStore::Prepare(work_, prepared_, error, &giveUp_);
        lock.lock();
        // A flush gave this write up: it writes the newest store itself.
        const bool superseded = giveUp_.load(std::memory_order_relaxed) || callerWriting_;
        if (ok && !superseded) {
            filing_ = true;
            lock.unlock();
            ok = PrefsStore::WritePrepared(prepared_, error);
            lock.lock();
            filing_ = false;
        }
        lock.unlock();
        work_.spares.fill();  // on this thread: the game thread's copies never allocate for them
        lock.lock();
        busy_ = false;
        raised = true;  // a flush may have raised it meanwhile; lowering again costs one call
        if (!superseded) {
            ++written_;
            // The newest outcome is the one that counts: a success after an unreported failure
            // means the store on disk is good again.
            outcome_ = Outcome{ok, std::move(error), true};
        }
        // The buffer just written becomes the one the next save fills: it holds the keys, so
        // the game thread's copy into it writes only values.
        if (!hasPending_) std::swap(pending_, work_);
        idle_.notify_all();
    }
}

void PrefsWriter::collect(PrefsStore& store) {
    if (!threaded_) return;
    Outcome o;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!outcome_.fresh) return;
        o = std::move(outcome_);
        outcome_ = Outcome{};
    }
    store.saveFinished(o.ok, o.error);
}

void PrefsWriter::flush(PrefsStore& store) {
    if (!threaded_) {
        submit(store);
        return;
    }
#if BL_PREFS_WRITER_THREAD
    RaiseWriterPriority(thread_);
#endif
    bool mine = false;  // a write of this store was waiting or under way: it is written here instead
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // A write whose files are being replaced goes to its end (a few system calls).
        idle_.wait(lock, [this] { return !filing_; });
        if (hasPending_ && pending_.path == store.path()) {
            hasPending_ = false;
            mine = true;
        }
        if (busy_ && work_.path == store.path()) {
            giveUp_.store(true, std::memory_order_relaxed);
            mine = true;
        }
        // Another store's write (one writer saving two stores: tests) is waited for as it is.
        idle_.wait(lock, [this] { return !hasPending_ && (!busy_ || giveUp_.load(std::memory_order_relaxed)) && !filing_; });
        callerWriting_ = true;
    }
    if (mine || store.needsSave()) {
        ++submitted_;
        // The store as it is now: newer than anything given up above.
        store.takeSnapshot(fill_);
        if (writeStarting_) writeStarting_();
        std::string error;
        bool ok = PrefsStore::Prepare(fill_, ownPrepared_, error) && PrefsStore::WritePrepared(ownPrepared_, error);
        fill_.spares.fill();
        std::lock_guard<std::mutex> lock(mutex_);
        ++written_;
        outcome_ = Outcome{ok, std::move(error), true};
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        callerWriting_ = false;
    }
    collect(store);
}

uint64_t PrefsWriter::written() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return written_;
}

}  // namespace bl
