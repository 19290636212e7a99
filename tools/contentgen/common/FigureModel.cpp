/*
 * Builds a jointed human figure from one table of bones, and the blocky mesh that goes with it.
 * The slot number links everything: it indexes the bone names and definitions, tags each mesh
 * part, and orders the bone references given to the renderer. Build turns the table into a tree of
 * objects, adds physics parts when asked for a ragdoll, and sets the skinned body beside the bone
 * tree under one root.
 */
#include "common/FigureModel.h"

#include <vector>

namespace contentgen {

// Listed in the order of the Slot enum and of kDefs; moving an entry in one of the three without
// the others would give bones the wrong name, place or parent.
const char* const FigureModel::kBoneNames[kBones] = {
    "mixamorig:Hips",  "mixamorig:LeftUpLeg",  "mixamorig:LeftLeg",  "mixamorig:RightUpLeg",
    "mixamorig:RightLeg", "mixamorig:Spine",   "mixamorig:LeftArm",  "mixamorig:LeftForeArm",
    "mixamorig:Head",  "mixamorig:RightArm",   "mixamorig:RightForeArm"};

namespace {

enum Slot { Hips, LUpLeg, LLeg, RUpLeg, RLeg, Spine, LArm, LForeArm, Head, RArm, RForeArm };

// The pivot is measured from the figure's origin, but the collider's centre from the bone's own
// pivot. For a thigh, pivot height 0.9 plus centre -0.21 gives 0.69, the height of its box in
// BodyMesh.
struct BoneDef {
    int parent;           // slot, -1 for the hips
    bl::Vec3 pivot;       // position in the figure's space (standing pose)
    bl::Vec3 boxCentre;   // collider, in the bone's space
    bl::Vec3 boxSize;
    float mass;
    bl::Vec3 axis;        // joint axis (along the limb)
    float swing, twist;
};

// Left limbs have negative x and right limbs mirror them. The hips have no parent, so their swing
// and twist limits go unused.
const BoneDef kDefs[FigureModel::kBones] = {
    {-1, {0, 0.95f, 0}, {0, 0, 0}, {0.34f, 0.2f, 0.2f}, 3.0f, {0, 1, 0}, 0, 0},
    {Hips, {-0.1f, 0.9f, 0}, {0, -0.21f, 0}, {0.15f, 0.42f, 0.17f}, 1.5f, {0, -1, 0}, 60, 15},
    {LUpLeg, {-0.1f, 0.48f, 0}, {0, -0.22f, 0.02f}, {0.13f, 0.46f, 0.16f}, 1.0f, {0, -1, 0}, 70, 10},
    {Hips, {0.1f, 0.9f, 0}, {0, -0.21f, 0}, {0.15f, 0.42f, 0.17f}, 1.5f, {0, -1, 0}, 60, 15},
    {RUpLeg, {0.1f, 0.48f, 0}, {0, -0.22f, 0.02f}, {0.13f, 0.46f, 0.16f}, 1.0f, {0, -1, 0}, 70, 10},
    {Hips, {0, 1.05f, 0}, {0, 0.22f, 0}, {0.4f, 0.42f, 0.24f}, 3.0f, {0, 1, 0}, 30, 20},
    {Spine, {-0.24f, 1.45f, 0}, {-0.01f, -0.14f, 0}, {0.11f, 0.3f, 0.12f}, 1.0f, {0, -1, 0}, 80, 30},
    {LArm, {-0.25f, 1.17f, 0}, {0, -0.17f, 0}, {0.1f, 0.36f, 0.11f}, 0.8f, {0, -1, 0}, 80, 20},
    {Spine, {0, 1.55f, 0}, {0, 0.13f, 0}, {0.3f, 0.32f, 0.3f}, 1.0f, {0, 1, 0}, 35, 30},
    {Spine, {0.24f, 1.45f, 0}, {0.01f, -0.14f, 0}, {0.11f, 0.3f, 0.12f}, 1.0f, {0, -1, 0}, 80, 30},
    {RArm, {0.25f, 1.17f, 0}, {0, -0.17f, 0}, {0.1f, 0.36f, 0.11f}, 0.8f, {0, -1, 0}, 80, 20},
};

}  // namespace

// Parts are placed in the figure's space, in the same standing pose as the pivots. The last
// argument is the slot of the bone the part belongs to, so a changed pivot usually needs its part
// moved as well.
MeshRecipe FigureModel::BodyMesh() {
    // Mostly white, so the body material's colour is the figure's colour; legs and feet a
    // little darker so the silhouette reads at a distance.
    const bl::Color body{1, 1, 1, 1}, legs{0.78f, 0.78f, 0.8f, 1}, feet{0.3f, 0.3f, 0.32f, 1};
    const bl::Color face{0.97f, 0.97f, 0.97f, 1}, eyes{0.12f, 0.12f, 0.14f, 1};
    MeshRecipe m;
    m.add("cube", {0, 0.95f, 0}, {0.34f, 0.2f, 0.2f}, legs, 0, {}, Hips);
    m.add("cube", {0, 1.27f, 0}, {0.4f, 0.44f, 0.24f}, body, 0, {}, Spine);
    m.add("cylinder", {0, 1.52f, 0}, {0.12f, 0.08f, 0.12f}, face, 8, {}, Head);
    m.add("sphere", {0, 1.69f, 0}, {0.32f, 0.34f, 0.32f}, face, 10, {}, Head);
    m.add("cube", {-0.07f, 1.72f, 0.15f}, {0.05f, 0.07f, 0.03f}, eyes, 0, {}, Head);
    m.add("cube", {0.07f, 1.72f, 0.15f}, {0.05f, 0.07f, 0.03f}, eyes, 0, {}, Head);
    for (int side = 0; side < 2; ++side) {
        float s = side == 0 ? -1.0f : 1.0f;
        int up = side == 0 ? LUpLeg : RUpLeg, low = side == 0 ? LLeg : RLeg;
        int arm = side == 0 ? LArm : RArm, fore = side == 0 ? LForeArm : RForeArm;
        // The thigh spans 0.48 to 0.9 in height, exactly from the knee pivot to the hip pivot, so
        // the leg bends at its ends.
        m.add("cube", {0.1f * s, 0.69f, 0}, {0.15f, 0.42f, 0.17f}, legs, 0, {}, up);
        m.add("cube", {0.1f * s, 0.27f, 0}, {0.13f, 0.42f, 0.15f}, legs, 0, {}, low);
        m.add("cube", {0.1f * s, 0.04f, 0.05f}, {0.14f, 0.08f, 0.26f}, feet, 0, {}, low);
        m.add("cube", {0.25f * s, 1.31f, 0}, {0.11f, 0.3f, 0.12f}, body, 0, {}, arm);
        m.add("cube", {0.25f * s, 1.04f, 0}, {0.1f, 0.26f, 0.1f}, body, 0, {}, fore);
        m.add("sphere", {0.25f * s, 0.87f, 0}, {0.11f, 0.11f, 0.11f}, face, 6, {}, fore);
    }
    return m;
}

// Drops the name up to the colon and puts the prefix in front: with prefix "A", slot LLeg gives
// "ALeftLeg". Figures that share a set of ids need different prefixes, or their bones would get
// the same id.
std::string FigureModel::BoneId(const std::string& idPrefix, int slot) {
    std::string n = kBoneNames[slot];
    return idPrefix + n.substr(n.find(':') + 1);
}

SceneObject FigureModel::Build(const std::string& name, const Options& o) {
    std::vector<SceneObject> bones;
    bones.reserve(kBones);
    for (int i = 0; i < kBones; ++i) {
        const BoneDef& d = kDefs[i];
        // Objects are placed relative to their parent, so the parent's pivot is subtracted: a left
        // shin at height 0.48 under a thigh at 0.9 gets a local height of -0.42.
        bl::Vec3 local = d.parent < 0 ? d.pivot : d.pivot - kDefs[d.parent].pivot;
        SceneObject b(kBoneNames[i]);
        b.id(BoneId(o.idPrefix, i)).at(local);
        if (o.ragdoll) {
            // The collapsed-ragdoll layer: buses drive through limp limbs instead of
            // running aground on them, and explosion cubes pass them by.
            b.layer(8);
            // Bodies start kinematic and boxes start as triggers, so the limbs neither fall nor
            // push anything until those flags are changed.
            b.component("RigidBody", {{"mass", Num(d.mass)}, {"isKinematic", true}, {"angularDrag", Num(0.5)}});
            b.component("BoxCollider", {{"isTrigger", true}, {"center", Vec(d.boxCentre)}, {"size", Vec(d.boxSize)}});
            // Each bone except the hips is jointed to its parent, which is named by id and so need
            // not be assembled yet.
            if (d.parent >= 0)
                b.component("ConeTwistJoint", {{"connectedBody", Ref(BoneId(o.idPrefix, d.parent))},
                                               {"axis", Vec(d.axis)},
                                               {"swingLimit", Num(d.swing)},
                                               {"twistLimit", Num(d.twist)}});
        }
        bones.push_back(std::move(b));
    }
    // Assemble the hierarchy from the leaves up: forearms under arms, shins under thighs, arms
    // and head under the spine, legs and spine under the hips.
    auto take = [&](int slot) { return bones[slot]; };
    // take returns a copy, and the spine gets its arms and head before it is added to the hips.
    SceneObject spine = take(Spine);
    spine.child(take(LArm).child(take(LForeArm))).child(take(Head)).child(take(RArm).child(take(RForeArm)));
    SceneObject hips = take(Hips);
    hips.child(take(LUpLeg).child(take(LLeg))).child(take(RUpLeg).child(take(RLeg))).child(spine);

    // Must stay in slot order, since the mesh parts refer to bones by slot.
    Json boneRefs = Json::array();
    for (int i = 0; i < kBones; ++i) boneRefs.push_back(Ref(BoneId(o.idPrefix, i)));
    SceneObject body("Body");
    body.id(o.idPrefix + "Body")
        .component("SkinnedMeshRenderer", {{"mesh", o.mesh},
                                           {"material", o.material},
                                           {"bones", boneRefs},
                                           {"rootBone", Ref(BoneId(o.idPrefix, Hips))}});
    // Child order matters: the bone tree is child 0 and the coloured body child 1, the same layout
    // the seated passengers use.
    SceneObject root(name);
    root.child(hips).child(body);
    return root;
}

}  // namespace contentgen
