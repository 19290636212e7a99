/*
 * Drives the player's bus: each frame applies gravity, then, while the level is running, moves the
 * bus by the two input axes and eases its body and wheels toward the heading. Both moves go
 * through MoveBy to the same capsule mover, and the late frame puts the bus back at road height.
 * Failure travels through GameManager::LevelFailed: the police trigger here is one place that sets
 * it, and OnFrame answers it once with the lose panel.
 */
#include "bus/PlayerController.h"

#include "level/E3Panels.h"
#include "level/GameManager.h"
#include "level/SavedValues.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/CapsuleMover.h"
#include "platform/physics/Collider.h"

namespace bl {

void PlayerController::MoveBy(Vec3 d) {
    if (CapsuleMover* m = controller.get()) m->Move(d);
}

void PlayerController::OnStart() {
    SavedValues::Check(engine());
    PrefsStore& prefs = engine().prefs();
    // Zero counts as no saved speed, so the default is stored first and the read below picks it
    // up.
    if (prefs.GetFloat("BusSpeed") == 0) prefs.SetFloat("BusSpeed", kDefaultSpeed);
    moveSpeed = prefs.GetFloat("BusSpeed");
}

void PlayerController::OnFrame() {
    const float dt = engine().deltaTime();
    CapsuleMover* mover = controller.get();
    groundedPlayer = mover && mover->isGrounded();
    // Without this reset the fall speed would keep building up while the bus stands on the ground;
    // an upward speed is left alone.
    if (groundedPlayer && playerVelocity.y < 0) playerVelocity.y = 0;
    playerVelocity.y += gravityValue * dt;
    MoveBy(playerVelocity * dt);
    if (GameObject* body = AnimatedChild.get()) {
        const float y = body->localEulerAngles().y;
        ShowLocalBusY = y;
    }
    // Only steering waits for a running level; the gravity move above also happens before the
    // start and after the end.
    if (GameManager::GameStarted && !GameManager::LevelFailed && !GameManager::LevelPassed) JoystickControls();
    // LevelFailed stays set over many frames, so EndOnce lets this block run once. A wrecked bus
    // sets ExplodedFail before LevelFailed, which skips the police ending but still brings the
    // lose panel.
    if (GameManager::LevelFailed && EndOnce == 0) {
        EndOnce = 1;
        if (!GameManager::ExplodedFail)
            if (GameObject* ending = ThePoliceEnding.get()) ending->SetActive(true);
        E3Panels::ShowLosePanel(kLosePanelDelay);
    }
}

void PlayerController::JoystickControls() {
    const Input& in = engine().input();
    const float h = in.GetAxis("Horizontal");
    const float v = in.GetAxis("Vertical");
    const float s = moveSpeed;
    const float dt = engine().deltaTime();
    CurrentX = h;
    CurrentZ = v;
    moveDirection = {h, 0, v};
    rot = Quat(0, 0, 0, 0);
    MoveBy({h * s * dt, 0, v * s * dt});
    // With one axis centred (arrow keys, a straight drag) the heading is the same look rotation
    // with that axis as 0, so the all-zero rotation is never a target. With the stick released
    // nothing turns and every part keeps its rotation.
    if (h == 0 && v == 0) return;
    rot = LookRotation(moveDirection, Vec3::up());
    GameObject* body = AnimatedChild.get();
    if (!body) return;
    // Each step covers a share of the angle still left, so the turn slows as the body nears the
    // heading.
    body->setRotation(Slerp(body->rotation(), rot, kBodyEasing * dt));
    if (GameObject* w = WheelL.get()) w->setRotation(Slerp(w->rotation(), rot, kWheelEasing * dt));
    if (GameObject* w = WheelR.get()) w->setRotation(Slerp(w->rotation(), rot, kWheelEasing * dt));
    // Read after the body has turned: InBus and WheelSet start from its new rotation, not their
    // own, and so end one easing step ahead of it.
    const Quat bodyRot = body->rotation();
    if (GameObject* p = InBus.get()) p->setRotation(Slerp(bodyRot, rot, kBodyEasing * dt));
    if (GameObject* p = WheelSet.get()) p->setRotation(Slerp(bodyRot, rot, kBodyEasing * dt));
}

void PlayerController::OnLateFrame() {
    GameObject* self = gameObject();
    const Vec3 p = self->position();
    // Undoes whatever height the frame's moves gave the bus, keeping x and z.
    if (p.y != kRoadHeight) self->setPosition({p.x, kRoadHeight, p.z});
}

void PlayerController::OnTriggerEnter(Collider& other) {
    // Only a wanted level of exactly 5 counts; at 4, touching the radius changes nothing.
    if (!other.CompareTag("PoliceRadius") || GameManager::WantedLevel != 5.0f) return;
    // The pursuer that owns the radius (its parent) stops, if it is an agent.
    GameObject* o = other.gameObject();
    GameObject* pursuer = o ? o->parent() : nullptr;
    if (NavAgent* agent = pursuer ? pursuer->GetComponent<NavAgent>() : nullptr) agent->setEnabled(false);
    // Set even when no pursuer or agent was found, so the contact alone loses the level.
    GameManager::LevelFailed = true;
}

void PlayerController::Describe(TypeBuilder<PlayerController>& t) {
    t.field("controller", &PlayerController::controller)
        .field("moveSpeed", &PlayerController::moveSpeed)
        .field("MaxMoveSpeed", &PlayerController::MaxMoveSpeed)
        .field("AnimatedChild", &PlayerController::AnimatedChild)
        .hidden("moveDirection", &PlayerController::moveDirection)
        .hidden("playerVelocity", &PlayerController::playerVelocity)
        .field("groundedPlayer", &PlayerController::groundedPlayer)
        .hidden("gravityValue", &PlayerController::gravityValue)
        .hidden("CurrentX", &PlayerController::CurrentX)
        .hidden("CurrentZ", &PlayerController::CurrentZ)
        .field("rot", &PlayerController::rot)
        .field("WheelL", &PlayerController::WheelL)
        .field("WheelR", &PlayerController::WheelR)
        .field("WheelTurnAmount", &PlayerController::WheelTurnAmount)
        .field("ShowLocalBusY", &PlayerController::ShowLocalBusY)
        .hidden("TurnY", &PlayerController::TurnY)
        .field("WheelSet", &PlayerController::WheelSet)
        .field("InBus", &PlayerController::InBus)
        .field("ThePoliceEnding", &PlayerController::ThePoliceEnding)
        .hidden("EndOnce", &PlayerController::EndOnce)
        .op("JoystickControls", &PlayerController::JoystickControls);
}

BL_REGISTER(PlayerController)

}  // namespace bl
