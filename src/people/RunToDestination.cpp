#include "people/RunToDestination.h"

#include "platform/Engine.h"

namespace bl {

void RunToDestination::Describe(TypeBuilder<RunToDestination>& t) {
    t.field("RunHere", &RunToDestination::RunHere).hidden("GoToThisPoint", &RunToDestination::GoToThisPoint);
}

void RunToDestination::OnFrame() {
    GameObject* self = gameObject();
    if (GameObject* target = RunHere.get()) {
        const Vec3 here = self->position();
        const Vec3 there = target->position();
        GoToThisPoint = Vec3(there.x, here.y, there.z);
        const Vec3 now = MoveTowards(here, GoToThisPoint, kRunSpeed * engine().deltaTime());
        self->setPosition(now);
        if (Distance(now, GoToThisPoint) < kArrivedDistance) engine().Destroy(self);
    }
    // Faces the target point every frame, set or not (an unset target leaves it at the origin).
    self->LookAt(GoToThisPoint);
}

BL_REGISTER(RunToDestination)

}  // namespace bl
