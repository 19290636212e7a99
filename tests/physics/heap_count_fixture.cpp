// Counts the heap allocations made on the counting thread while a HeapCount is alive: the
// program's operator new calls CountNew (tests/support/CountingNew.cpp), and Bullet's own
// allocator (which does not go through them) is pointed at counting functions too.
#include <LinearMath/btAlignedAllocator.h>

#include <cstddef>
#include <cstdlib>

#include "heap_count_fixture.h"
#include "support/CountingNew.h"

namespace bl::test {
namespace {
thread_local long* tCounter = nullptr;

void* BulletAlloc(size_t n) {
    if (tCounter) ++*tCounter;
    return std::malloc(n);
}
void BulletFree(void* p) { std::free(p); }

void CountNew() {
    if (tCounter) ++*tCounter;
}

// Before any Bullet object exists: what Bullet allocates is freed by the same functions.
const bool kBulletCounted = [] {
    btAlignedAllocSetCustom(BulletAlloc, BulletFree);
    SetAllocationHook(CountNew);
    return true;
}();

}  // namespace

HeapCount::HeapCount() {
    (void)kBulletCounted;
    tCounter = &count_;
}
HeapCount::~HeapCount() { tCounter = nullptr; }

}  // namespace bl::test
