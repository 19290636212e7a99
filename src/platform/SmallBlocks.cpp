#include "platform/SmallBlocks.h"

namespace bl {

namespace detail {

#ifndef BL_SMALL_BLOCKS_PLAIN
thread_local constinit SmallPool t_smallPool{};

namespace {
// A chunk holds at least this many bytes of blocks (and at least four blocks).
constexpr std::size_t kChunkBytes = 16 * 1024;
// Each chunk starts with a header linking it to the thread's earlier chunks, so they stay
// reachable for leak checkers; the blocks follow it. Chunks start on a cache line and the
// header takes a whole one, so every block starts on a line of its own: an object of five
// lines' size touches five lines, not six, and a one-line block one, not two.
struct ChunkHeader {
    void* next;
};
constexpr std::size_t kLine = 64;
constexpr std::size_t kHeader = kLine;
static_assert(sizeof(ChunkHeader) <= kHeader);
}  // namespace
#endif

void* AllocSmallBlockSlow(std::size_t n) {
#ifndef BL_SMALL_BLOCKS_PLAIN
    const std::size_t c = SmallClassOf(n);
    if (c - 1 < kSmallClasses) {
        // The free list is empty: the next block of the newest chunk, handed out in address
        // order, or a new chunk. A chunk is carved as it is used, not threaded whole up front.
        SmallPool& pool = t_smallPool;
        const std::size_t size = c * kSmallClass;
        if (pool.fresh[c - 1] == pool.freshEnd[c - 1]) {
            std::size_t count = kChunkBytes / size;
            if (count < 4) count = 4;
            auto* raw = static_cast<unsigned char*>(::operator new(kHeader + count * size, std::align_val_t{kLine}));
            ::new (raw) ChunkHeader{pool.chunks};
            pool.chunks = raw;
            pool.fresh[c - 1] = raw + kHeader;
            pool.freshEnd[c - 1] = raw + kHeader + count * size;
        }
        unsigned char* b = pool.fresh[c - 1];
        pool.fresh[c - 1] = b + size;
        return b;
    }
#endif
    return ::operator new(n ? n : 1);
}

}  // namespace detail

bool SmallBlocksPooled() {
#ifdef BL_SMALL_BLOCKS_PLAIN
    return false;
#else
    return true;
#endif
}

}  // namespace bl
