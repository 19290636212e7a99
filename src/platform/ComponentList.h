#pragma once
// The components of one object, in the order they were added. Most objects carry one or two,
// so the list keeps two inside itself (in the object's own block, with no block of its own
// to fetch and fill); a third moves them all to a small block, which doubles as it fills.
// The list is as big as a std::vector and reads like one: its entries are the owning pointers,
// in order, and may move when an entry is added.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "platform/SmallBlocks.h"

namespace bl {

class Component;

class ComponentList {
public:
    using Ptr = std::unique_ptr<Component>;
    using value_type = Ptr;
    using iterator = Ptr*;
    using const_iterator = const Ptr*;

    ComponentList() = default;
    ComponentList(const ComponentList&) = delete;
    ComponentList& operator=(const ComponentList&) = delete;
    // Entries go in the order they were added, as a vector's do.
    ~ComponentList() {
        Ptr* d = data();
        for (uint32_t i = 0; i < size_; ++i) d[i].~Ptr();
        if (!inRoom()) FreeSmallBlock(heap_, cap_ * sizeof(Ptr));
    }

    Ptr* begin() { return data(); }
    Ptr* end() { return data() + size_; }
    const Ptr* begin() const { return data(); }
    const Ptr* end() const { return data() + size_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    size_t capacity() const { return cap_; }
    Ptr& operator[](size_t i) { return data()[i]; }
    const Ptr& operator[](size_t i) const { return data()[i]; }
    Ptr& back() { return data()[size_ - 1]; }
    const Ptr& back() const { return data()[size_ - 1]; }

    void push_back(Ptr p) {
        if (size_ == cap_) grow();
        ::new (static_cast<void*>(data() + size_)) Ptr(std::move(p));
        ++size_;
    }
    // Takes out [first, last), moving the later entries down in order (as vector::erase does).
    Ptr* erase(Ptr* first, Ptr* last) {
        Ptr* e = end();
        Ptr* w = std::move(last, e, first);
        for (Ptr* p = w; p != e; ++p) p->~Ptr();
        size_ -= static_cast<uint32_t>(e - w);
        return first;
    }

private:
    static constexpr uint32_t kRoom = 2;
    static constexpr uint32_t kFirstBlock = 64 / sizeof(Ptr);  // the smallest block's worth
    bool inRoom() const { return cap_ == kRoom; }
    Ptr* data() { return inRoom() ? reinterpret_cast<Ptr*>(room_) : heap_; }
    const Ptr* data() const { return inRoom() ? reinterpret_cast<const Ptr*>(room_) : heap_; }
    void grow() {
        const uint32_t cap = inRoom() ? kFirstBlock : cap_ * 2;
        Ptr* to = static_cast<Ptr*>(AllocSmallBlock(cap * sizeof(Ptr)));
        Ptr* from = data();
        for (uint32_t i = 0; i < size_; ++i) {
            ::new (static_cast<void*>(to + i)) Ptr(std::move(from[i]));
            from[i].~Ptr();
        }
        if (!inRoom()) FreeSmallBlock(heap_, cap_ * sizeof(Ptr));
        heap_ = to;
        cap_ = cap;
    }

    uint32_t size_ = 0;
    uint32_t cap_ = kRoom;  // kRoom: the entries are in room_
    union {
        Ptr* heap_;
        alignas(Ptr) unsigned char room_[kRoom * sizeof(Ptr)];
    };
};

}  // namespace bl
