#pragma once
// Heap allocations made on any thread of this test program while armed.
#include <cstdint>

namespace bl::test {

struct AllocCounter {
    static void arm();
    static uint64_t disarm();  // the allocations since arm()
    static void note();
};

}  // namespace bl::test
