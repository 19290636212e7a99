#pragma once
// Small fixed-size blocks for the engine's many little objects (scene objects, components,
// their component lists, the physics world's slots): per-thread free lists by 64-byte size
// class, refilled a chunk at a time, so spawning a thousand objects takes a few dozen heap
// blocks instead of several thousand, and a block freed is the next one handed out. Chunks are
// kept for the life of the program (a scene loaded again reuses them). Blocks start on a
// cache-line boundary (64 bytes, more than the heap's own 16); classes aligned beyond the
// heap's go to the heap, as they always did. Under the address sanitizer every block is its
// own heap allocation, so a use after free is still caught.
//
// Taking and giving back a block are inline: with the size known where `new` is written, the
// common case is a load from the free list and a store, with no call.
#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define BL_SMALL_BLOCKS_PLAIN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BL_SMALL_BLOCKS_PLAIN 1
#endif
#endif

namespace bl {

namespace detail {
#ifndef BL_SMALL_BLOCKS_PLAIN
// Size classes of 64 bytes up to 2 KiB; larger requests go to the heap each time.
constexpr std::size_t kSmallClass = 64;
constexpr std::size_t kSmallClasses = 32;
inline std::size_t SmallClassOf(std::size_t n) { return (n + kSmallClass - 1) / kSmallClass; }  // 1-based; 0 for 0
struct FreeBlock {
    FreeBlock* next;
};
// The thread's pool: a free list per class, and the part of each class's newest chunk not yet
// handed out. Plain data with no destructor and no dynamic initialisation: blocks may be freed
// while the program ends, after a thread-local object with a destructor would have gone, and
// reaching it needs no initialisation check.
struct SmallPool {
    FreeBlock* lists[kSmallClasses];
    unsigned char* fresh[kSmallClasses];     // the next block never handed out
    unsigned char* freshEnd[kSmallClasses];  // the end of that chunk
    void* chunks;                            // every chunk, linked through its header
};
extern thread_local constinit SmallPool t_smallPool;
// Spawning is bound by memory: a block was last touched a frame or more ago, and the object
// built in it waits for it line by line. Taking a block fetches the class's free block after
// next into the cache for writing, so that an object of that size finds its block there even
// when the blocks come from far out (a burst after other work, the blocks freed long ago, in
// no order the processor's own prefetching follows). Two ahead rather than one: the next
// block's link, read to find it, was fetched by the take before, so the read does not wait.
inline void PrefetchBlock(const void* p, std::size_t c) {
    if (!p) return;
    for (std::size_t at = 0; at < c * kSmallClass; at += 64) __builtin_prefetch(static_cast<const char*>(p) + at, 1, 3);
}
#endif
// The rest of AllocSmallBlock: a fresh block (from a new chunk when need be), or the heap.
void* AllocSmallBlockSlow(std::size_t n);
}  // namespace detail

inline void* AllocSmallBlock(std::size_t n) {
#ifndef BL_SMALL_BLOCKS_PLAIN
    const std::size_t c = detail::SmallClassOf(n);
    if (c - 1 < detail::kSmallClasses) {  // 0 wraps around: the heap
        detail::FreeBlock*& head = detail::t_smallPool.lists[c - 1];
        if (detail::FreeBlock* b = head) {
            head = b->next;
            if (head) detail::PrefetchBlock(head->next, c);
            return b;
        }
    }
#endif
    return detail::AllocSmallBlockSlow(n);
}

inline void FreeSmallBlock(void* p, std::size_t n) noexcept {
    if (!p) return;
#ifndef BL_SMALL_BLOCKS_PLAIN
    const std::size_t c = detail::SmallClassOf(n);
    if (c - 1 < detail::kSmallClasses) {
        detail::FreeBlock*& head = detail::t_smallPool.lists[c - 1];
        head = ::new (p) detail::FreeBlock{head};
        return;
    }
#else
    (void)n;
#endif
    ::operator delete(p);
}

// False under the address sanitizer, where every block is a heap allocation of its own.
bool SmallBlocksPooled();

// Class-level allocation through the small blocks: `BL_SMALL_BLOCKS` in a class body gives it
// (and every class derived from it; a virtual destructor hands over the real size) these
// operators.
#define BL_SMALL_BLOCKS                                                                          \
    static void* operator new(std::size_t n) { return ::bl::AllocSmallBlock(n); }                \
    static void operator delete(void* p, std::size_t n) noexcept { ::bl::FreeSmallBlock(p, n); } \
    static void* operator new(std::size_t n, std::align_val_t a) { return ::operator new(n, a); } \
    static void operator delete(void* p, std::align_val_t a) noexcept { ::operator delete(p, a); }

// A standard allocator over the small blocks, for short lists kept per object.
template <class T>
struct SmallBlockAllocator {
    using value_type = T;
    SmallBlockAllocator() noexcept = default;
    template <class U>
    SmallBlockAllocator(const SmallBlockAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(AllocSmallBlock(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { FreeSmallBlock(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const SmallBlockAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace bl
