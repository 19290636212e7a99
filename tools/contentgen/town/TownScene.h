#pragma once
// Builds one world scene (World1..World6, Stage1Loop) from its layout:
//   "LevelFlow"   copy of templates/level/LevelFlow.json; its GameManager gets the three
//                 MapPolice objects and its LevelsManager the four stages
//   "Town"        ground, streets, buildings, trees, the three rings, the car wash, markers,
//                 the police groups, "BreakingSound" and the navigation mesh
//   "Stage1".."Stage4"  (inactive) the passenger pools of each stage
//   "PlayerBus"   copy of templates/bus/PlayerBus.json, tagged "bus"
//   "AiBuses"     the rivals' group (BusGroupOn, GetNameList) with the three rival buses,
//                 inactive, each wearing a copy of templates/rivals/NameTag.json
//   "Main Camera" the camera, behind the bus
// Content for behaviours that are not in this build yet is left out (see ComponentTypeExists),
// so the scene loads in the build that wrote it; a "$comment" says what comes there.
#include <set>
#include <string>

#include "common/SceneObject.h"
#include "town/TownLayout.h"

namespace contentgen {

class TownScene {
public:
    // `generated`: the files other content modules wrote in this run. When the bus module has
    // written the passenger template, each passenger gets its stage's colours; when it has
    // written the ring templates (templates/people/DropCircleBlue.json ...), the squares hold
    // copies of those, else the town's own rings.
    TownScene(const TownLayout& layout, const std::set<std::string>& generated);

    Json build() const;

    static constexpr const char* kLevelFlowTemplate = "templates/level/LevelFlow.json";
    static constexpr const char* kPlayerBusTemplate = "templates/bus/PlayerBus.json";
    static constexpr const char* kPassengerTemplate = "templates/people/WaitingPassenger.json";
    static constexpr const char* kChaserTemplate = "templates/police/PoliceNavigator.json";
    static const char* const kPassengerMaterials[3];  // blue, orange, purple
    static const char* const kRingNames[3];
    static bl::Color RingColor(int ring);

private:
    SceneObject levelFlow() const;
    SceneObject town() const;
    SceneObject buildings() const;
    SceneObject trees() const;
    SceneObject ring(int k) const;
    SceneObject carWash() const;
    SceneObject wayPoints() const;
    SceneObject markers() const;
    SceneObject bananas() const;
    SceneObject policeCar(const std::string& id, bl::Vec3 position, float yaw) const;
    SceneObject policeGroups(int which) const;
    SceneObject policeSpawner() const;
    SceneObject navigation() const;
    SceneObject walkers() const;
    SceneObject stage(const TownLayout::Stage& st) const;
    SceneObject playerBus() const;
    SceneObject rivals() const;
    SceneObject camera() const;

    const TownLayout& L_;
    bool realPassengers_;
    bool ringTemplates_;
    bool chaserTemplate_;  // the chaser template exists: the spawner references it
};

}  // namespace contentgen
