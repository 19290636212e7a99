// Counts heap allocations in this test program: every operator new calls note() (through the
// program's allocation functions, tests/support/CountingNew.cpp). Counting
// is off unless a test arms it, so gtest and set-up allocate freely, and it counts only on the
// thread that armed it: the frame's own allocations, not those of the save writer, which works
// on its own thread at its own pace. The call stack of each allocation is kept in storage of its
// own, so that a test can say which function allocated; BL_ALLOC_TRACE=1 makes the test print
// the stacks, and under a debugger BL_ALLOC_TRAP=1 stops at each allocation.
#include "frames/alloc_counter_fixture.h"

#include "support/CountingNew.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <unistd.h>
#if __has_include(<execinfo.h>)
#include <execinfo.h>
#define BL_HAVE_BACKTRACE 1
#endif

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace bl::test {
namespace {
thread_local bool t_armed = false;
std::atomic<uint64_t> g_count{0};

constexpr int kDepth = 32;
thread_local void* t_frames[AllocCounter::kTraces][kDepth];
thread_local int t_depth[AllocCounter::kTraces];
thread_local int t_traces = 0;

// The call stack, where the C library can walk it (WebAssembly's cannot: the count stays, the
// stacks are empty there).
int Backtrace(void** frames, int depth) {
#ifdef BL_HAVE_BACKTRACE
    return backtrace(frames, depth);
#else
    (void)frames, (void)depth;
    return 0;
#endif
}

void WarmUnwinder() {
    static const bool warm = [] {
        void* f[2];
        Backtrace(f, 2);  // its first call loads the unwinder, which allocates
        return true;
    }();
    (void)warm;
}

// "void bl::A::f<int>(int) const" -> "bl::A::f": template arguments, parameters and a return
// type taken off.
std::string QualifiedName(const std::string& demangled) {
    std::string out;
    int depth = 0;
    for (char ch : demangled) {
        if (ch == '<') ++depth;
        else if (ch == '>') --depth;
        else if (depth == 0 && ch == '(') break;
        else if (depth == 0) out += ch;
    }
    const size_t space = out.rfind(' ');
    return space == std::string::npos ? out : out.substr(space + 1);
}
}  // namespace

void AllocCounter::arm() {
    SetAllocationHook(&AllocCounter::note);
    WarmUnwinder();
    g_count = 0;
    t_traces = 0;
    t_armed = true;
}
uint64_t AllocCounter::disarm() {
    t_armed = false;
    return g_count;
}
void AllocCounter::note() {
    if (!t_armed) return;
    g_count.fetch_add(1, std::memory_order_relaxed);
    if (t_traces < kTraces) {
        t_armed = false;  // the unwinder must not count itself
        t_depth[t_traces] = Backtrace(t_frames[t_traces], kDepth);
        ++t_traces;
        t_armed = true;
    }
    static const bool trap = std::getenv("BL_ALLOC_TRAP") != nullptr;
    if (trap) ::raise(SIGTRAP);
}

int AllocCounter::traces() { return t_traces; }

std::string AllocCounter::where(int i) {
    if (i < 0 || i >= t_traces) return "";
    for (int f = 0; f < t_depth[i]; ++f) {
        Dl_info info;
        // A return address points just past its call: one byte back is inside the caller.
        void* at = static_cast<char*>(t_frames[i][f]) - 1;
        if (!dladdr(at, &info) || !info.dli_sname) continue;
        int status = 0;
        char* d = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
        const std::string name = QualifiedName(status == 0 && d ? d : info.dli_sname);
        std::free(d);
        if (name.rfind("bl::", 0) == 0 && name.rfind("bl::test::", 0) != 0) return name;
    }
    return "";
}

void AllocCounter::printTraces() {
    for (int i = 0; i < t_traces; ++i) {
        std::fprintf(stderr, "-- allocation %d:\n", i + 1);
        std::fflush(stderr);
#ifdef BL_HAVE_BACKTRACE
        backtrace_symbols_fd(t_frames[i], t_depth[i], STDERR_FILENO);
#endif
    }
}

}  // namespace bl::test
