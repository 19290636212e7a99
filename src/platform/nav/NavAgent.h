#pragma once
// A navigation agent: walks its object over the navigation mesh toward a destination, around
// obstacles and other agents, and turns it to face its motion. The object is kept on the mesh
// surface (plus baseOffset). A destination off the mesh, or one that cannot be reached, leads to
// the nearest point that can. Disabled, the agent stops where it is and ignores destinations;
// enabled again it starts from where its object is, without a destination. Moving the object by
// code moves the agent there (to the nearest point on the mesh).
#include "platform/Component.h"
#include "platform/Math.h"

namespace bl {

class Navigation;
struct AgentSlot;

class NavAgent : public Component {
public:
    float speed = 3.5f;          // units per second
    float acceleration = 8.0f;   // units per second squared
    float angularSpeed = 120.0f; // degrees per second
    float stoppingDistance = 0.0f;
    float radius = 0.5f;
    float height = 2.0f;
    float baseOffset = 0.0f;     // the object stands this high above the mesh surface
    bool updateRotation = true;

    // Plans a path to `target` now. False when ignored (disabled or inactive agent) or when
    // neither the agent nor the target is near the navigation mesh.
    bool SetDestination(Vec3 target);
    // Jumps to the nearest mesh point to `position`, dropping the path. False when none is near.
    bool Warp(Vec3 position);
    void ResetPath();

    Vec3 destination() const;       // where the path ends (the reachable point nearest the target)
    bool hasPath() const;
    bool pathPending() const;       // paths are planned at once: always false
    bool isPathPartial() const;     // the target could not be reached
    bool isOnNavMesh() const;
    float remainingDistance() const;  // along the path; 0 without one
    Vec3 velocity() const;

    void OnEnable() override;
    void OnDisable() override;
    ~NavAgent() override;

    BL_COMPONENT(NavAgent)

private:
    friend class Navigation;
    Navigation* nav_ = nullptr;
    AgentSlot* slot_ = nullptr;
};

}  // namespace bl
