/*
 * Hides a waypoint's mesh when play starts and, when asked, picks one of its linked markers at
 * random.
 */
#include "police/WaypointLinked.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/render/MeshRenderer.h"

namespace bl {

void WaypointLinked::Describe(TypeBuilder<WaypointLinked>& t) { t.field("LinkedWays", &WaypointLinked::LinkedWays); }

void WaypointLinked::OnStart() {
    if (MeshRenderer* r = GetComponent<MeshRenderer>()) r->setEnabled(false);
}

GameObject* WaypointLinked::DrawNext() {
    GameObject* next = nullptr;
    if (!LinkedWays.empty()) {
        const int n = static_cast<int>(LinkedWays.size());
        // The index stays inside the list only if Range leaves out its upper bound: three entries
        // give 0, 1 or 2.
        next = LinkedWays[static_cast<size_t>(engine().random().Range(0, n))].get();
    }
    // An unset entry comes to light only when it is drawn.
    if (!next && !loggedEmptyDraw_) {
        loggedEmptyDraw_ = true;
        engine().log().error("WaypointLinked on \"" + name() + "\": " +
                             (LinkedWays.empty() ? std::string("LinkedWays is empty") : std::string("a LinkedWays entry is not set")) +
                             "; patrol cars keep their target");
    }
    return next;
}

BL_REGISTER(WaypointLinked)

}  // namespace bl
