#pragma once
// A human figure that can go limp. While alive its eleven body parts (found by name in the
// figure's hierarchy) are held by the animation: kinematic bodies with trigger colliders.
// GoRag() hands them to the physics once, so the figure collapses under its joints, and kicks
// the spine. A figure marked StartDead collapses right after its setup, kicked in a random
// upward direction; a figure marked isPlayer opens the lose panel when it collapses.
//
// Slot order (the same in all three arrays): 0 hips, 1 left thigh, 2 left shin, 3 right thigh,
// 4 right shin, 5 spine, 6 left upper arm, 7 left forearm, 8 head, 9 right upper arm,
// 10 right forearm.
#include <string>
#include <vector>

#include "platform/Component.h"

namespace bl {

class Collider;
class GameObject;
class RigidBody;

class RagdollController : public Component {
public:
    static constexpr int kParts = 11;
    static constexpr int kSpineSlot = 5;
    static constexpr int kCollapsedLayer = 8;
    static constexpr float kLosePanelDelay = 1.2f;

    std::string HipsName = "mixamorig:Hips";
    std::string LeftUpperLegName = "mixamorig:LeftUpLeg";
    std::string LeftLegName = "mixamorig:LeftLeg";
    std::string RightUpperLegName = "mixamorig:RightUpLeg";
    std::string RightLegName = "mixamorig:RightLeg";
    std::string SpineName = "mixamorig:Spine";
    std::string LeftArmName = "mixamorig:LeftArm";
    std::string LeftForearmName = "mixamorig:LeftForeArm";
    std::string HeadName = "mixamorig:Head";
    std::string RightArmName = "mixamorig:RightArm";
    std::string RightForearmName = "mixamorig:RightForeArm";
    std::vector<Ref<RigidBody>> RagBodies;     // private: by slot, filled at start
    std::vector<Ref<Collider>> RagColliders;   // private: by slot, filled at start
    std::vector<std::string> BodyPartNames;    // private: the names searched for, by slot
    int alreadyReportedHit = 0;                // private: GoRag() has run
    bool isPlayer = false;
    bool StartDead = false;

    void OnStart() override;

    // Builds the three arrays from the name fields, then LocateBobyParts().
    void AssignBodyPartNames();
    // Finds the parts among the figure's active objects and makes them kinematic triggers;
    // collapses the figure at once when StartDead is set.
    void LocateBobyParts();
    // Collapses the figure; a second call does nothing.
    void GoRag();

    BL_COMPONENT(RagdollController)

private:
    void Visit(GameObject* o, size_t slot);
};

}  // namespace bl
