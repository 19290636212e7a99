// Counts the heap allocations made on the counting thread while a HeapCount is alive: the
// global allocation functions of the physics test program are replaced, and Bullet's own
// allocator (which does not go through them) is pointed at counting functions too.
#include <LinearMath/btAlignedAllocator.h>

#include <cstddef>
#include <cstdlib>
#include <new>

#include "heap_count_fixture.h"

namespace bl::test {
namespace {
thread_local long* tCounter = nullptr;

void* BulletAlloc(size_t n) {
    if (tCounter) ++*tCounter;
    return std::malloc(n);
}
void BulletFree(void* p) { std::free(p); }

// Before any Bullet object exists: what Bullet allocates is freed by the same functions.
const bool kBulletCounted = [] {
    btAlignedAllocSetCustom(BulletAlloc, BulletFree);
    return true;
}();

}  // namespace

HeapCount::HeapCount() {
    (void)kBulletCounted;
    tCounter = &count_;
}
HeapCount::~HeapCount() { tCounter = nullptr; }

}  // namespace bl::test

namespace {
void* Allocate(std::size_t n, std::size_t align) {
    if (bl::test::tCounter) ++*bl::test::tCounter;
    if (n == 0) n = 1;
    void* p = align > alignof(std::max_align_t) ? std::aligned_alloc(align, (n + align - 1) / align * align) : std::malloc(n);
    if (!p) throw std::bad_alloc();
    return p;
}
}  // namespace

void* operator new(std::size_t n) { return Allocate(n, 0); }
void* operator new[](std::size_t n) { return Allocate(n, 0); }
void* operator new(std::size_t n, std::align_val_t a) { return Allocate(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return Allocate(n, static_cast<std::size_t>(a)); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
