#pragma once
// Small police scenes assembled in code: a spawner with its spawn points, a chaser template
// tagged "cop" and the standard police; a car wash with its spray and message next to a player
// bus that carries its paints; and patrol cars on a few waypoint markers with real colliders.
#include <memory>
#include <string>
#include <vector>

#include "bus/ColorChange.h"
#include "level/GameManager.h"
#include "platform/Engine.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "police/CPICops.h"
#include "police/CopWash.h"
#include "police/MoveToWaypoint.h"
#include "police/WaypointLinked.h"
#include "platform/physics/BoxCollider.h"

namespace bl::test {

template <class T>
T* Add(Engine& e, GameObject* o) {
    return static_cast<T*>(e.AddComponent(o, T::StaticType()));
}

struct SpawnerOptions {
    int spawnPoints = 3;
    bool gameManager = false;  // a GameManager in the scene (start hook: wanted level, test mode)
    bool isTest = false;
    float testWanted = 0.8f;
    uint64_t seed = 1;
};

class PoliceRig {
public:
    explicit PoliceRig(SpawnerOptions o = {});

    Engine eng;
    GameObject* chaserTemplate = nullptr;  // under an inactive holder, so never counted itself
    GameObject* standardCops = nullptr;
    std::vector<GameObject*> spawns;
    CPICops* spawner = nullptr;
    GameManager* gm = nullptr;

    // Live chaser copies (active objects tagged "cop").
    std::vector<GameObject*> cops() const { return eng.FindGameObjectsWithTag("cop"); }
    size_t copCount() const { return eng.CountWithTag("cop"); }
    // One offence: the wanted level grows by the in-level increment, in single precision.
    void offence() { GameManager::WantedLevel += GameManager::wantedIncreaseAmount; }
    void frames(int n = 1, float dt = 1.0f / 60.0f);
    size_t errorsContaining(const std::string& s) const;
};

// The spawner rig plus a car wash and a player bus with three paints.
class WashRig : public PoliceRig {
public:
    explicit WashRig(int paints = 3);

    GameObject* wash = nullptr;
    CopWash* copWash = nullptr;
    GameObject* splash = nullptr;
    GameObject* message = nullptr;
    GameObject* bus = nullptr;
    ColorChange* paint = nullptr;
    MeshRenderer* bodyRenderer = nullptr;
    std::vector<std::shared_ptr<Material>> mats;

    // An object entering the wash's trigger, as the physics delivers it.
    void enter(GameObject* o);
    // Runs frames until game time has advanced by `seconds` (0.01 s frames).
    void advance(float seconds);
};

}  // namespace bl::test
