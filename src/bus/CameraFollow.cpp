/*
 * Each late frame picks a speed, then steps this object toward a point offset from the player, so
 * a faster bus pulls ahead of it.
 */
#include "bus/CameraFollow.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace bl {

void CameraFollow::OnLateFrame() {
    Engine& e = engine();
    // Overwritten every frame, so a value stored in speed beforehand has no effect.
    if (!CPIFollowMode) speed = kFixedSpeed;
    else speed = e.input().pointerHeld ? kTouchedSpeed : kUntouchedSpeed;
    GameObject* player = ThePlayer.get();
    if (!player) return;
    GameObject* self = gameObject();
    const Vec3 here = self->position();
    const Vec3 bus = player->position();
    // Taking y from here spends the whole step on x and z; by default a bus at z 100 gives 80.5.
    const Vec3 target{bus.x + OffsetX, here.y, bus.z + OffsexZ};
    // Straight toward the target by at most speed x frame time, landing exactly on it.
    self->setPosition(MoveTowards(here, target, speed * e.deltaTime()));
}

void CameraFollow::Describe(TypeBuilder<CameraFollow>& t) {
    t.field("ThePlayer", &CameraFollow::ThePlayer)
        .field("OffsetX", &CameraFollow::OffsetX)
        .field("OffsexZ", &CameraFollow::OffsexZ)
        .hidden("speed", &CameraFollow::speed)
        .field("CPIFollowMode", &CameraFollow::CPIFollowMode);
}

BL_REGISTER(CameraFollow)

}  // namespace bl
