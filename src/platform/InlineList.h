#pragma once
// A short list kept mostly inside its owner: the first kRoom entries live in the list itself,
// with no block of their own to fetch and fill; one more moves them all to a small block,
// which doubles as it fills (and is kept when the list is emptied). It reads like a
// std::vector: its entries in the order they were added, iterators plain pointers, entries
// that may move when one is added. An object's components (mostly one or two) and a body's
// colliders (mostly one) are kept in one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "platform/SmallBlocks.h"

namespace bl {

template <class T, uint32_t kRoom>
class InlineList {
public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    InlineList() = default;
    InlineList(const InlineList&) = delete;
    InlineList& operator=(const InlineList&) = delete;
    InlineList(InlineList&& o) noexcept { take(o); }
    InlineList& operator=(InlineList&& o) noexcept {
        if (this != &o) {
            release();
            take(o);
        }
        return *this;
    }
    ~InlineList() { release(); }

    T* begin() { return data(); }
    T* end() { return data() + size_; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    size_t capacity() const { return cap_; }
    T& operator[](size_t i) { return data()[i]; }
    const T& operator[](size_t i) const { return data()[i]; }
    T& back() { return data()[size_ - 1]; }
    const T& back() const { return data()[size_ - 1]; }

    void push_back(T v) {
        if (size_ == cap_) grow();
        ::new (static_cast<void*>(data() + size_)) T(std::move(v));
        ++size_;
    }
    // Takes out [first, last), moving the later entries down in order (as vector::erase does).
    T* erase(T* first, T* last) {
        T* e = end();
        T* w = std::move(last, e, first);
        for (T* p = w; p != e; ++p) p->~T();
        size_ -= static_cast<uint32_t>(e - w);
        return first;
    }
    void clear() { erase(begin(), end()); }

private:
    static constexpr uint32_t kFirstBlock = 64 / sizeof(T) > kRoom ? 64 / sizeof(T) : 2 * kRoom;
    bool inRoom() const { return cap_ == kRoom; }
    T* data() { return inRoom() ? reinterpret_cast<T*>(room_) : heap_; }
    const T* data() const { return inRoom() ? reinterpret_cast<const T*>(room_) : heap_; }
    void grow() {
        const uint32_t cap = inRoom() ? kFirstBlock : cap_ * 2;
        T* to = static_cast<T*>(AllocSmallBlock(cap * sizeof(T)));
        moveInto(to);
        if (!inRoom()) FreeSmallBlock(heap_, cap_ * sizeof(T));
        heap_ = to;
        cap_ = cap;
    }
    // Moves the entries to `to`, leaving none here (the count stays).
    void moveInto(T* to) {
        T* from = data();
        for (uint32_t i = 0; i < size_; ++i) {
            ::new (static_cast<void*>(to + i)) T(std::move(from[i]));
            from[i].~T();
        }
    }
    void release() {
        clear();
        if (!inRoom()) FreeSmallBlock(heap_, cap_ * sizeof(T));
        cap_ = kRoom;
    }
    // Takes o's entries (its block, or its room's entries one by one); o is left empty, in room.
    void take(InlineList& o) {
        size_ = o.size_;
        cap_ = o.cap_;
        if (o.inRoom()) o.moveInto(reinterpret_cast<T*>(room_));
        else heap_ = o.heap_;
        o.size_ = 0;
        o.cap_ = kRoom;
    }

    uint32_t size_ = 0;
    uint32_t cap_ = kRoom;  // kRoom: the entries are in room_
    union {
        T* heap_;
        alignas(T) unsigned char room_[kRoom * sizeof(T)];
    };
};

}  // namespace bl
