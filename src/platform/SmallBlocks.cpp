#include "platform/SmallBlocks.h"

#include <cstdlib>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define BL_SMALL_BLOCKS_PLAIN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BL_SMALL_BLOCKS_PLAIN 1
#endif
#endif

namespace bl {

namespace {

// Size classes of 64 bytes up to 2 KiB; larger requests go to the heap each time.
constexpr std::size_t kClass = 64;

std::size_t ClassOf(std::size_t n) { return (n + kClass - 1) / kClass; }  // 1-based; 0 for n == 0

#ifndef BL_SMALL_BLOCKS_PLAIN
constexpr std::size_t kClasses = 32;
// A chunk holds at least this many bytes of blocks (and at least four blocks).
constexpr std::size_t kChunkBytes = 16 * 1024;
struct FreeBlock {
    FreeBlock* next;
};
// Each chunk starts with a header linking it to the thread's earlier chunks, so they stay
// reachable for leak checkers; the blocks follow it (16 bytes in, keeping the heap's alignment).
struct ChunkHeader {
    ChunkHeader* next;
};
constexpr std::size_t kHeader = 16;
static_assert(sizeof(ChunkHeader) <= kHeader);
// Plain data with no destructor: blocks may be freed while the program ends, after a
// thread-local object with a destructor would have gone.
struct Pool {
    FreeBlock* lists[kClasses];
    ChunkHeader* chunks;
};
thread_local Pool t_pool{};

FreeBlock* Refill(std::size_t c) {
    const std::size_t size = c * kClass;
    std::size_t count = kChunkBytes / size;
    if (count < 4) count = 4;
    auto* raw = static_cast<unsigned char*>(::operator new(kHeader + count * size));
    auto* header = reinterpret_cast<ChunkHeader*>(raw);
    header->next = t_pool.chunks;
    t_pool.chunks = header;
    // Linked so that the chunk's blocks are handed out in address order.
    FreeBlock* head = nullptr;
    for (std::size_t i = count; i-- > 0;) head = ::new (raw + kHeader + i * size) FreeBlock{head};
    return head;
}
#endif

}  // namespace

bool SmallBlocksPooled() {
#ifdef BL_SMALL_BLOCKS_PLAIN
    return false;
#else
    return true;
#endif
}

void* AllocSmallBlock(std::size_t n) {
    const std::size_t c = ClassOf(n);
#ifdef BL_SMALL_BLOCKS_PLAIN
    (void)c;
    return ::operator new(n ? n : 1);
#else
    if (c == 0 || c > kClasses) return ::operator new(n ? n : 1);
    FreeBlock*& head = t_pool.lists[c - 1];
    if (!head) head = Refill(c);
    void* block = std::exchange(head, head->next);
    if (head) {
        // The next block of this size is fetched into the cache now, for writing, so that
        // the next object made of it does not wait for memory line by line.
        auto* next = reinterpret_cast<const char*>(head);
        for (std::size_t at = 0; at < c * kClass; at += 64) __builtin_prefetch(next + at, 1, 3);
    }
    return block;
#endif
}

void FreeSmallBlock(void* p, std::size_t n) noexcept {
    if (!p) return;
    const std::size_t c = ClassOf(n);
#ifdef BL_SMALL_BLOCKS_PLAIN
    (void)c;
    ::operator delete(p);
#else
    if (c == 0 || c > kClasses) {
        ::operator delete(p);
        return;
    }
    FreeBlock*& head = t_pool.lists[c - 1];
    head = ::new (p) FreeBlock{head};
#endif
}

}  // namespace bl
