#pragma once
// Small fixed-size blocks for the engine's many little objects (scene objects, components,
// their component lists, the physics world's slots): per-thread free lists by 64-byte size
// class, refilled a chunk at a time, so spawning a thousand objects takes a few dozen heap
// blocks instead of several thousand, and a block freed is the next one handed out. Chunks are
// kept for the life of the program (a scene loaded again reuses them). Blocks have the heap's
// own alignment (16 bytes); over-aligned classes go to the heap. Under the address sanitizer every block is its own heap allocation, so a use after
// free is still caught.
#include <cstddef>
#include <new>

namespace bl {

void* AllocSmallBlock(std::size_t n);
void FreeSmallBlock(void* p, std::size_t n) noexcept;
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
