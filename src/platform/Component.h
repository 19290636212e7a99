#pragma once
// A component attached to a scene object. The game's behaviours and the platform's own
// components (colliders, renderers, labels...) all derive from it; the engine calls the
// hooks below while the object is active in the hierarchy and the component is enabled.
#include <string>

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Routine.h"
#include "platform/SmallBlocks.h"
#include "platform/TypeInfo.h"

namespace bl {

class Engine;
class GameObject;
class Collider;

// The argument of the collision hook.
struct Collision {
    GameObject* gameObject = nullptr;  // the other party's scene object
    Collider* collider = nullptr;      // the other party's collider
    Vec3 point;                        // a contact point in world space
    Vec3 normal;                       // contact normal pointing toward this object
    Vec3 relativeVelocity;
};

class Component : public EngineObject {
public:
    Component() = default;
    ~Component() override = default;
    BL_SMALL_BLOCKS

    virtual const TypeInfo& type() const = 0;
    static const TypeInfo& StaticType();

    GameObject* gameObject() const { return owner_; }
    Engine& engine() const;
    const std::string& name() const;  // the object's name

    // Behaviour enabled flag; switching it runs the enable and disable hooks.
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled, on an object active in the hierarchy, created.
    bool isActiveAndEnabled() const;
    bool startedFlag() const { return started_; }
    bool destroyedFlag() const { return destroyed_; }

    // Hooks.
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnStart() {}
    virtual void OnFrame() {}
    virtual void OnLateFrame() {}
    virtual void OnPhysicsStep() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollision(const Collision&) {}
    virtual void OnDestroy() {}

    // Timed routines. A routine started by name must be declared with TypeBuilder::routine.
    // Starting one on an inactive object does nothing.
    void StartRoutine(Routine r, const std::string& name = "");
    void StartRoutine(const std::string& name, const Arg& arg = {});
    void StopRoutine(const std::string& name);  // every running routine of that name on this component
    void StopAllRoutines();

    // Repeating and delayed calls of an operation by name (declared with TypeBuilder::op), in game time.
    void Invoke(const std::string& op, float delay);
    void InvokeRepeating(const std::string& op, float firstDelay, float interval);
    void CancelInvoke(const std::string& op);
    bool IsInvoking(const std::string& op) const;

    // Calls a declared operation by name; false when there is none.
    bool CallOp(const std::string& op, const Arg& arg = {});

    // Convenience lookups on the own object.
    template <class T>
    T* GetComponent() const;

private:
    friend class Engine;
    friend class GameObject;
    friend class SceneLoader;
    // The flags first: they fill the room left after the base's own flag, so that a component
    // with no fields of its own takes half a cache line.
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyed_ = false;
    bool enabledHookRan_ = false;  // OnEnable ran without a matching OnDisable
    GameObject* owner_ = nullptr;
};

}  // namespace bl
