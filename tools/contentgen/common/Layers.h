#pragma once
// Physics layers the content puts objects on, beyond the named ones of assets/physics/layers.json
// (where every layer not listed touches every other).

namespace contentgen {

// The collapsed ragdoll: limp figures and every ragdoll bone.
constexpr int kCollapsedRagdollLayer = 8;
// Waiting passengers: the only layer the player's passenger reach meets.
constexpr int kWaitingPassengerLayer = 10;
// The player's passenger reach, a trigger that touches only waiting passengers (layers.json).
constexpr int kPassengerReachLayer = 11;
// Street walkers while they walk: a layer of their own, so that one collider of the chaser can
// leave them out (a struck walker goes to the collapsed ragdoll layer). Not the waiting
// passengers' layer: the passenger reach must never meet a walker.
constexpr int kWalkerLayer = 12;

}  // namespace contentgen
