#pragma once
// Physics layers the content puts objects on, beyond the named ones of assets/physics/layers.json
// (where every layer not listed touches every other).

namespace contentgen {

// The collapsed ragdoll: limp figures and every ragdoll bone.
constexpr int kCollapsedRagdollLayer = 8;
// Street walkers while they walk: a layer of their own, so that one collider of the chaser can
// leave them out (a struck walker goes to the collapsed ragdoll layer).
constexpr int kWalkerLayer = 10;

}  // namespace contentgen
