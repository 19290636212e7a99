#pragma once
// Heap allocations made on the thread that armed the counter, while armed, with the call stack
// of each (the first kTraces since arm()).
#include <cstddef>
#include <cstdint>
#include <string>

namespace bl::test {

struct AllocCounter {
    static constexpr int kTraces = 1024;
    static void arm();
    static uint64_t disarm();  // the allocations since arm()
    static void note();
    // The call stacks kept since the last arm() (at most kTraces).
    static int traces();
    // The innermost function of the game that made allocation i (below it are only the standard
    // library and the allocator): its qualified name without parameters or template arguments,
    // for instance "bl::PhysicsWorld::Impl::collect"; "" when no frame of the game has a name.
    static std::string where(int i);
    // Prints the kept stacks to stderr (addr2line -C -f -e <binary> <offset> names the frames
    // the symbol table does not).
    static void printTraces();
};

}  // namespace bl::test
