/*
 * Drives a car along linked markers by setting its transform directly. OnStart picks the nearest
 * marker, OnFrame moves and turns toward the one held in CurrentWayRequired, and OnTriggerEnter
 * replaces it when a marker is touched. PoliceSearchRadius stands apart from the driving and runs
 * only when called by name or from other code.
 */
#include "police/MoveToWaypoint.h"

#include <limits>

#include "level/GameManager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/physics/Collider.h"
#include "police/WaypointLinked.h"

namespace bl {

void MoveToWaypoint::Describe(TypeBuilder<MoveToWaypoint>& t) {
    t.hidden("CurrentWayRequired", &MoveToWaypoint::CurrentWayRequired)
        .hidden("policeDriveSpeed", &MoveToWaypoint::policeDriveSpeed)
        .hidden("policeLookAtSpeed", &MoveToWaypoint::policeLookAtSpeed)
        .field("AlertRadius1", &MoveToWaypoint::AlertRadius1)
        .field("AlertRadius2", &MoveToWaypoint::AlertRadius2)
        .field("AlertRadius3", &MoveToWaypoint::AlertRadius3)
        .op("PoliceSearchRadius", &MoveToWaypoint::PoliceSearchRadius);
}

// With no marker found the reference stays empty and OnFrame leaves the car where it is.
void MoveToWaypoint::OnStart() { CurrentWayRequired = FindClosestTarget("wayPoint"); }

GameObject* MoveToWaypoint::FindClosestTarget(const std::string& trgt) const {
    const Vec3 here = gameObject()->position();
    GameObject* best = nullptr;
    float bestSq = std::numeric_limits<float>::infinity();
    for (GameObject* o : engine().FindGameObjectsWithTag(trgt)) {
        // Squared distances order the same way as real ones and save a square root: 3 and 4 units
        // compare as 9 and 16.
        const float sq = (o->position() - here).sqrMagnitude();
        if (sq < bestSq) {
            bestSq = sq;
            best = o;
        }
    }
    return best;
}

void MoveToWaypoint::OnFrame() {
    GameObject* marker = CurrentWayRequired.get();
    if (!marker || GameManager::LevelFailed) return;
    GameObject* self = gameObject();
    const float dt = engine().deltaTime();
    const Vec3 m = marker->position();
    const Vec3 from = self->position();
    // The marker's height is replaced by the car's own, so a marker above or below the road cannot
    // lift or sink the car.
    const Vec3 target{m.x, from.y, m.z};
    // The step is limited to the remaining distance, so the car stops on the marker instead of
    // overshooting. At speed 5 and a 0.02 s frame it is at most 0.1 units.
    const Vec3 at = MoveTowards(from, target, policeDriveSpeed * dt);
    self->setPosition(at);
    // On the marker (or too close to it for a direction) there is nothing to face: the car
    // keeps its heading rather than swinging round to the world's forward.
    const Vec3 ahead = (target - at).normalized();
    if (ahead.sqrMagnitude() == 0.0f) return;
    // Blends from the current rotation by a share of the remaining turn, 4 * 0.02 = 0.08 in a 0.02
    // s frame, so the turn is quick at first and eases out.
    self->setRotation(Lerp(self->rotation(), LookRotation(ahead, Vec3::up()), policeLookAtSpeed * dt));
}

void MoveToWaypoint::OnTriggerEnter(Collider& other) {
    GameObject* marker = other.gameObject();
    if (!marker || marker->tag() != "wayPoint") return;
    WaypointLinked* links = marker->GetComponent<WaypointLinked>();
    if (!links) return;
    // Any touched waypoint redirects the car, even one it was not driving to. When no next marker
    // is drawn, the present one stays the target.
    if (GameObject* next = links->DrawNext()) CurrentWayRequired = next;
}

void MoveToWaypoint::PoliceSearchRadius() {
    const float a = GameManager::wantedIncreaseAmount;
    auto set = [](const Ref<GameObject>& o, bool on) {
        if (o) o->SetActive(on);
    };
    if (a < 3) {
        set(AlertRadius1, true);
        set(AlertRadius2, false);
        set(AlertRadius3, false);
    } else if (a < 4) {
        set(AlertRadius1, false);
        set(AlertRadius2, true);
        set(AlertRadius3, false);
    } else if (a > 4) {
        set(AlertRadius1, false);
        set(AlertRadius2, false);
        set(AlertRadius3, true);
    }
}

BL_REGISTER(MoveToWaypoint)

}  // namespace bl
