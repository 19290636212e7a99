#pragma once
// Breakable scenery (trees, the chaser police car): when a bus drives into it, the object bursts
// into small coloured cubes built from its own mesh and is removed. Each triangle yields cube
// cells on a line through its centre; a gap counter that runs through the whole mesh lets only
// one cell in every GapAmount + 1 make a cube. The cubes live in a "Cubes" container, fly apart
// under an explosion force and shrink away (ShrinkPop); the container removes itself once its
// last cube is gone.
//
// A burst caused by the player's bus books an offence: the breaking sound, one wanted step, a
// police emoji (the first five on an installation, "EmojiCount") or an angry one after that, and
// the trees and police-cars mission counters. A rival bus (one carrying AiPlayerController)
// gets the cubes and the haptic pulse only. Every burst plays the medium haptic pulse, with a
// 0.1-s cool-down.
#include <memory>

#include "platform/Component.h"

namespace bl {

class GameObject;
class Material;

class ExplodeMesh : public Component {
public:
    float cubeSize = 0.6f;
    std::shared_ptr<Material> cubeMaterial;
    float ExplodingForce = 500;     // private, fixed
    Ref<GameObject> cubeParent;     // private: the container of the burst
    int cubesInRow = 1;             // private, fixed: cells per axis on each triangle
    Color CubeColor;
    int GapAmount = 3;
    bool CanVibe = true;            // private: haptic cool-down flag
    bool CanPop = true;
    bool ItsATree = true;
    bool ItsACopCar = false;
    bool RaiseWantedLevel = true;
    bool WasAiBus = false;          // private
    int Gaps = 0;                   // private: carries over from triangle to triangle

    static constexpr int kCubeLayer = 7;
    static constexpr float kVibeCooldown = 0.1f;
    static constexpr float kRaise = 0.5f;         // the container is raised by this after the build
    static constexpr float kContainerScale = 0.7f;
    static constexpr float kForceRadius = 10;

    void OnCollision(const Collision& collision) override;

    void VibrateTime();
    Routine NextVibe();
    void Explode();
    void ApplyExplosionForce(float force);

    BL_COMPONENT(ExplodeMesh)

private:
    void Burst(GameObject* by);
    void MakeCube(GameObject* container, Vec3 worldPosition);
    void BookOffence();
};

}  // namespace bl
