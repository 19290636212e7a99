#pragma once
// The human figure every person of the game is made of (waiting passengers, walkers, officers,
// runners, seated passengers): a rig of the eleven bones the ragdoll looks up by name
// ("mixamorig:Hips" and the rest) as child 0, and the body, a skinned mesh following those
// bones, as child 1 (the renderer whose material is a passenger's colour). The figure's origin
// is between its feet; it is 1.85 units tall.
//
// With `ragdoll` set each bone also carries a kinematic rigid body, a trigger collider and a
// joint to its parent bone, which is what a figure that can go limp needs.
#include <string>

#include "common/MeshRecipe.h"
#include "common/SceneObject.h"

namespace contentgen {

class FigureModel {
public:
    static constexpr int kBones = 11;
    // In the ragdoll's slot order: hips, left thigh, left shin, right thigh, right shin, spine,
    // left upper arm, left forearm, head, right upper arm, right forearm.
    static const char* const kBoneNames[kBones];
    // The body mesh, each part bound to its bone slot (assets/meshes/Figure.json).
    static MeshRecipe BodyMesh();

    struct Options {
        std::string idPrefix;             // ids must be unique in a file: "p12_" ...
        std::string mesh = "Figure";      // body mesh
        std::string material = "default"; // body material
        bool ragdoll = false;
    };
    // The figure: root `name`, child 0 the rig (hips first), child 1 "Body". Add components to
    // the returned root as needed.
    static SceneObject Build(const std::string& name, const Options& options);
    // The id of a bone object in a figure built with that prefix (for references).
    static std::string BoneId(const std::string& idPrefix, int slot);
};

}  // namespace contentgen
