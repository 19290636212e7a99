#include "platform/PrefsWriter.h"

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#include <unistd.h>
#endif

namespace bl {

namespace {
#if BL_PREFS_WRITER_THREAD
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
        lock.unlock();
        if (writeStarting_) writeStarting_();
        std::string error;
        bool ok = PrefsStore::WriteSnapshot(work_, error);
        work_.spares.fill();  // on this thread: the game thread's copies never allocate for them
        lock.lock();
        busy_ = false;
        ++written_;
        // The buffer just written becomes the one the next save fills: it holds the keys, so
        // the game thread's copy into it writes only values.
        if (!hasPending_) std::swap(pending_, work_);
        // The newest outcome is the one that counts: a success after an unreported failure
        // means the store on disk is good again.
        outcome_ = Outcome{ok, std::move(error), true};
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
    submit(store);
    if (threaded_) {
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait(lock, [this] { return !hasPending_ && !busy_; });
    }
    collect(store);
}

uint64_t PrefsWriter::written() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return written_;
}

}  // namespace bl
