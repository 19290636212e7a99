#pragma once
// Base of everything a field can reference (scene objects, components, shared resources),
// and the weak reference that reads as null once its target is destroyed.
#include <memory>
#include <new>
#include <string>

#include "platform/SmallBlocks.h"

namespace bl {

class EngineObject {
public:
    EngineObject() = default;
    EngineObject(const EngineObject&) = delete;
    EngineObject& operator=(const EngineObject&) = delete;
    virtual ~EngineObject() { DropToken(alive_); }

    // What a reference holds to learn that the object is gone. Made at the first request, so
    // an object nothing refers to (most of a burst of spawned objects) costs no heap block for
    // it; once the object is destroyed the token handed out is an expired one.
    const std::weak_ptr<char> token() const {
        if (!alive_ && !expired_) alive_ = MakeToken();
        return alive_ ? std::weak_ptr<char>(*alive_) : std::weak_ptr<char>();
    }
    bool alive() const { return !expired_; }

private:
    friend class Engine;
    // Called when the object is destroyed: every reference to it reads null from now on.
    void expire() {
        expired_ = true;
        DropToken(alive_);
        alive_ = nullptr;
    }
    // The token's owning pointer lives in a small block of its own, so that an object (every
    // scene object and component) holds one pointer for it, not a shared pointer's two.
    using Token = std::shared_ptr<char>;
    static Token* MakeToken() {
        Token t = std::make_shared<char>(0);
        return ::new (AllocSmallBlock(sizeof(Token))) Token(std::move(t));
    }
    static void DropToken(Token* t) noexcept {
        if (!t) return;
        t->~Token();
        FreeSmallBlock(t, sizeof(Token));
    }

    mutable Token* alive_ = nullptr;
    bool expired_ = false;
};

// A reference to an engine object that becomes null when the object is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : p_(p) {
        if (p) tok_ = static_cast<const EngineObject*>(p)->token();
    }
    template <class U>
    Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}

    T* get() const { return (p_ && !tok_.expired()) ? p_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* o) const { return get() == o; }

private:
    std::weak_ptr<char> tok_;
    T* p_ = nullptr;
};

}  // namespace bl
