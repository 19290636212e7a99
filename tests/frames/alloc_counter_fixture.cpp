// Counts heap allocations in this test program: every operator new goes through here. Counting
// is off unless a test arms it, so gtest and set-up allocate freely, and it counts only on the
// thread that armed it: the frame's own allocations, not those of the save writer, which works
// on its own thread at its own pace. To find where a counted
// allocation comes from, run under a debugger with BL_ALLOC_TRAP=1: each one stops there.
#include "frames/alloc_counter_fixture.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <new>

namespace bl::test {
namespace {
thread_local bool t_armed = false;
std::atomic<uint64_t> g_count{0};
}  // namespace

void AllocCounter::arm() {
    g_count = 0;
    t_armed = true;
}
uint64_t AllocCounter::disarm() {
    t_armed = false;
    return g_count;
}
void AllocCounter::note() {
    if (t_armed) {
        g_count.fetch_add(1, std::memory_order_relaxed);
        static const bool trap = std::getenv("BL_ALLOC_TRAP") != nullptr;
        if (trap) ::raise(SIGTRAP);
    }
}

}  // namespace bl::test

void* operator new(std::size_t n) {
    bl::test::AllocCounter::note();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, std::align_val_t a) {
    bl::test::AllocCounter::note();
    std::size_t al = static_cast<std::size_t>(a);
    if (void* p = std::aligned_alloc(al, (n + al - 1) / al * al)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
