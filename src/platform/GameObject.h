#pragma once
// A scene object: name, tag, layer, active flags, its place in the hierarchy, its transform
// and the components attached to it. Objects own their children.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/InlineList.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/SmallBlocks.h"

namespace bl {

class Engine;

// The components of one object, in the order they were added: the first two inside the object.
using ComponentList = InlineList<std::unique_ptr<Component>, 2>;

class GameObject : public EngineObject {
public:
    GameObject() : GameObject(std::string("GameObject")) {}
    explicit GameObject(const std::string& name);
    explicit GameObject(std::string&& name);
    ~GameObject() override;
    BL_SMALL_BLOCKS

    // Identity.
    const std::string& name() const { return name_; }
    void setName(const std::string& n);
    const std::string& tag() const { return tag_ ? *tag_ : UntaggedText(); }
    void setTag(const std::string& t);
    bool CompareTag(const std::string& t) const { return tag() == t; }
    int layer = 0;
    uint64_t serial() const { return serial_; }  // creation order within the engine
    Engine* engine() const { return engine_; }
    bool isTemplate() const { return engine_ == nullptr; }  // a stored template, never run
    bool destroyed() const { return destroyRequested_; }

    // Activity.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool on);

    // Hierarchy.
    GameObject* parent() const { return parent_; }
    size_t childCount() const { return children().size(); }
    GameObject* child(size_t i) const { return i < children().size() ? children_[i].get() : nullptr; }
    const std::vector<std::unique_ptr<GameObject>>& children() const {
        if (childHoles_ > 0) closeChildHoles();
        return children_;
    }
    // Reparents under p (nullptr: a root). worldStays keeps the world placement.
    void SetParent(GameObject* p, bool worldStays = true);
    GameObject* FindChild(const std::string& n) const;  // direct child by name, active or not
    GameObject* root();

    // Transform: local values.
    Vec3 localPosition;
    Quat localRotation;
    Vec3 localScale{1, 1, 1};
    Vec3 localEulerAngles() const { return localRotation.eulerAngles(); }
    void setLocalEulerAngles(Vec3 e) { localRotation = Euler(e); }

    // Transform: world values, composed through the parents. Each object keeps the world values
    // it last composed with the local values and the parent's state they came from; a read
    // recomposes only when a local value anywhere up the chain changed (the local fields may be
    // written directly, so a read compares them instead of relying on setters).
    Vec3 position() const;
    void setPosition(Vec3 p);
    Quat rotation() const;
    void setRotation(Quat q);
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vec3 e) { setRotation(Euler(e)); }
    Vec3 lossyScale() const;
    // The three world values with one check of the parent chain.
    void worldPlacement(Vec3& position, Quat& rotation, Vec3& lossyScale) const {
        const Placement& c = placement();
        position = c.position;
        rotation = c.rotation;
        lossyScale = c.lossyScale;
    }
    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }
    Vec3 TransformPoint(Vec3 p) const;
    Vec3 InverseTransformPoint(Vec3 p) const;
    Vec3 TransformDirection(Vec3 d) const { return rotation() * d; }
    Vec3 InverseTransformDirection(Vec3 d) const { return Inverse(rotation()) * d; }
    void LookAt(Vec3 target, Vec3 up = Vec3::up());
    void Rotate(Vec3 eulerDegrees);  // about the object's own axes
    void Translate(Vec3 d) { setPosition(position() + d); }  // in world space
    // Changes whenever the world placement (position, rotation or scale) may have changed:
    // equal numbers mean the placement read then and now is the same.
    uint64_t placementVersion() const { return placement().version; }
    // While one of these lives, no local value anywhere changes (the physics world's sync reads
    // thousands of placements between the game's hooks): each object's placement is checked
    // against its local values once, and further reads take it as it is, so a read no longer
    // walks the parent chain again for every collider below the same parents.
    class PlacementFreeze {
    public:
        PlacementFreeze();
        ~PlacementFreeze();
        PlacementFreeze(const PlacementFreeze&) = delete;
        PlacementFreeze& operator=(const PlacementFreeze&) = delete;
    };

    // Components.
    const ComponentList& components() const { return components_; }
    // Runs the component's hooks as a scene object's would when the object is live (defined
    // with the engine's object creation, EngineObjects.cpp).
    Component* AddComponent(const TypeInfo& t);
    template <class T>
    T* AddComponent() {
        return static_cast<T*>(AddComponent(T::StaticType()));
    }
    Component* GetComponent(const TypeInfo& t) const;
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* p = dynamic_cast<T*>(c.get())) return p;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* p = dynamic_cast<T*>(c.get())) out.push_back(p);
        return out;
    }
    // On this object or its descendants, depth first; inactive objects only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_ && !isTemplate()) return nullptr;
        if (auto* p = GetComponent<T>()) return p;
        for (auto& ch : children())
            if (auto* p = ch->GetComponentInChildren<T>(includeInactive)) return p;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collect<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (auto* p = o->GetComponent<T>()) return p;
        return nullptr;
    }

private:
    friend class Engine;
    friend class Component;
    friend class SceneLoader;
    template <class T>
    void collect(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_ && !isTemplate()) return;
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* p = dynamic_cast<T*>(c.get())) out.push_back(p);
        for (auto& ch : children()) ch->template collect<T>(out, includeInactive);
    }
    void refreshActive(bool parentActive);

    // The world placement composed from the local values below, with the same arithmetic (and so
    // the same bits) as composing it through the parents on every read.
    struct Placement {
        Vec3 localPosition, localScale;  // the local values it was composed from
        Quat localRotation;
        uint64_t parentVersion = 0;      // the parent's version it was composed from
        uint64_t version = 0;            // bumped at every recomposition
        uint64_t checkedIn = 0;          // the freeze in which it was last checked (0: none)
        bool valid = false;              // false: recompose at the next read (new or reparented)
        Vec3 position, lossyScale;
        Quat rotation;
    };
    const Placement& placement() const;
    mutable Placement placement_;

    std::string name_;
    // The tag, kept once per distinct text for the whole program (a game uses a handful of
    // tags on thousands of objects, so an object holds a pointer, not a copy); null is
    // "Untagged", which a new object therefore gets with no text to build.
    const std::string* tag_ = nullptr;
    static const std::string& UntaggedText() {
        static const std::string untagged("Untagged");
        return untagged;
    }
    static const std::string* InternTag(const std::string& t);
    Engine* engine_ = nullptr;
    uint64_t serial_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyRequested_ = false;
    bool live_ = false;  // part of the running engine (hooks may run)
    GameObject* parent_ = nullptr;
    // Taking a child out leaves a hole at its place (found through its sibling index), closed
    // up in one pass at the next read of the list or at the end of the frame: removing N
    // children costs N, and the others keep their order.
    mutable std::vector<std::unique_ptr<GameObject>> children_;
    mutable size_t childHoles_ = 0;
    size_t siblingIndex_ = 0;  // its place among its parent's children, or in the engine's roots
    void addChild(std::unique_ptr<GameObject> c);
    std::unique_ptr<GameObject> takeChild(GameObject* c);
    void closeChildHoles() const;
    // The sibling lists' own steps, shared by the child lists and the engine's roots: append
    // with the index, take out leaving a hole (null when not in the list), close the holes.
    using Siblings = std::vector<std::unique_ptr<GameObject>>;
    static void PutLast(Siblings& list, std::unique_ptr<GameObject> o) {
        o->siblingIndex_ = list.size();
        list.push_back(std::move(o));
    }
    static std::unique_ptr<GameObject> TakeOut(Siblings& list, GameObject* o);
    static void CloseHoles(Siblings& list);
    ComponentList components_;
};

template <class T>
T* Component::GetComponent() const {
    return owner_ ? owner_->GetComponent<T>() : nullptr;
}

}  // namespace bl
