// Content module "police": the chaser car the spawner copies (templates/police/
// PoliceNavigator.json) with the two officers it carries, the officers' animator and the
// shot-sound copy every shot makes (templates/police/GunSound.json).
//
// The chaser is the shared PoliceCar model with the town's light bar. While it hunts, its body
// (a convex mesh collider) is a trigger, so it never shoves the bus or the traffic; the catch
// makes the body solid, and a slightly larger trigger box, which stays a trigger, notices the
// bus touching the car again (the touch that arms it). The box leaves out the walkers' layer and
// the collapsed ragdoll layer, so a walker meets only the body and a blow counts once. Officers
// are inactive figures with the ragdoll rig, each with its run-to point and muzzle.
//
// Runs before "town" (name order), so the town sees these files as written in the same run.
#include <string>
#include <vector>

#include "AssetWriter.h"
#include "common/FigureModel.h"
#include "common/JsonValues.h"
#include "common/Layers.h"
#include "common/SceneObject.h"

namespace contentgen {
namespace {

using bl::Vec3;

constexpr const char* kChaser = "templates/police/PoliceNavigator.json";
constexpr const char* kGunSound = "templates/police/GunSound.json";
constexpr const char* kOfficerAnimator = "OfficerOnFoot";
constexpr int kOfficers = 2;

bool Has(const char* type) { return ComponentTypeExists(type); }

enum Slot { Hips, LUpLeg, LLeg, RUpLeg, RLeg, Spine, LArm, LForeArm, Head, RArm, RForeArm };

// Path from a figure's root to a bone, for animation tracks.
std::string BonePath(int slot) {
    const std::string hips = FigureModel::kBoneNames[Hips];
    const std::string spine = hips + "/" + FigureModel::kBoneNames[Spine];
    switch (slot) {
        case Hips: return hips;
        case LUpLeg: case RUpLeg: case Spine: return hips + "/" + FigureModel::kBoneNames[slot];
        case LLeg: return BonePath(LUpLeg) + "/" + FigureModel::kBoneNames[LLeg];
        case RLeg: return BonePath(RUpLeg) + "/" + FigureModel::kBoneNames[RLeg];
        case LArm: case Head: case RArm: return spine + "/" + FigureModel::kBoneNames[slot];
        case LForeArm: return BonePath(LArm) + "/" + FigureModel::kBoneNames[LForeArm];
        default: return BonePath(RArm) + "/" + FigureModel::kBoneNames[RForeArm];
    }
}

// A rotation track: keys of [time, x, y, z] Euler degrees.
Json Track(int slot, const std::vector<std::vector<float>>& keys) {
    Json k = Json::array();
    for (const auto& key : keys) {
        Json one = Json::array();
        for (float v : key) one.push_back(Num(v));
        k.push_back(one);
    }
    return Json{{"path", BonePath(slot)}, {"property", "rotation"}, {"keys", k}};
}

// Running out of the car, then (bool "TakeAim") standing with both arms raised at the bus.
Json OfficerAnimator() {
    const float t = 0.4f, h = t / 2;
    Json run = {{"name", "Run"},
                {"default", true},
                {"clip",
                 {{"loop", true},
                  {"length", Num(t)},
                  {"tracks", Json::array({Track(LUpLeg, {{0, 35, 0, 0}, {h, -35, 0, 0}, {t, 35, 0, 0}}),
                                          Track(RUpLeg, {{0, -35, 0, 0}, {h, 35, 0, 0}, {t, -35, 0, 0}}),
                                          Track(LLeg, {{0, -10, 0, 0}, {h, -50, 0, 0}, {t, -10, 0, 0}}),
                                          Track(RLeg, {{0, -50, 0, 0}, {h, -10, 0, 0}, {t, -50, 0, 0}}),
                                          Track(LArm, {{0, -35, 0, 0}, {h, 35, 0, 0}, {t, -35, 0, 0}}),
                                          Track(RArm, {{0, 35, 0, 0}, {h, -35, 0, 0}, {t, 35, 0, 0}}),
                                          Track(Spine, {{0, 10, 0, 0}, {t, 10, 0, 0}})})}}}};
    // Arms along +z (a rotation of -90 about x turns a hanging arm forward), feet apart.
    Json aim = {{"name", "Aim"},
                {"clip",
                 {{"loop", true},
                  {"length", 1},
                  {"tracks", Json::array({Track(RArm, {{0, -88, 0, 0}, {1, -88, 0, 0}}),
                                          Track(LArm, {{0, -80, 0, 25}, {1, -80, 0, 25}}),
                                          Track(LForeArm, {{0, 0, 0, -20}, {1, 0, 0, -20}}),
                                          Track(LUpLeg, {{0, 0, 0, -8}, {1, 0, 0, -8}}),
                                          Track(RUpLeg, {{0, 0, 0, 8}, {1, 0, 0, 8}})})}}}};
    return Json{{"states", Json::array({run, aim})},
                {"transitions", Json::array({{{"from", "*"}, {"to", "Aim"}, {"bool", "TakeAim"}, {"value", true}}})},
                {"bools", {{"TakeAim", false}}}};
}

SceneObject GunSound() {
    SceneObject s("GunSound");
    s.comment("copied at every shot; plays the shot once and removes itself");
    s.component("AudioSource", {{"clip", "synth:shot"}, {"volume", Num(0.6)}, {"playOnEnable", true}});
    if (Has("KillOff")) s.component("KillOff");
    return s;
}

// The town's light bar (the same objects and lamps as the patrol cars).
SceneObject LightBar(const std::string& carId) {
    SceneObject bar("LightBar");
    bar.id(carId + "LightBar").at({0, 1.62f, -0.2f});
    struct Lamp {
        const char* name;
        const char* glowName;
        float x;
        const char* mat;
        bl::Color glow;
    };
    for (const Lamp& l : {Lamp{"RedLight", "RedGlow", -0.3f, "PoliceLightRed", bl::Color{1, 0.15f, 0.1f, 0.8f}},
                          Lamp{"BlueLight", "BlueGlow", 0.3f, "PoliceLightBlue", bl::Color{0.2f, 0.4f, 1, 0.8f}}}) {
        SceneObject lamp(l.name);
        lamp.id(carId + l.name).at({l.x, 0, 0}).scale({0.42f, 0.16f, 0.26f}).mesh("primitive:cube", l.mat);
        SceneObject glow(l.glowName);
        glow.id(carId + l.glowName).at({l.x, 0.25f, 0}).scale(2.2f)
            .component("SpriteRenderer", {{"sprite", "shape:circle"}, {"color", Col(l.glow)}});
        bar.child(lamp).child(glow);
    }
    if (Has("CopLights"))
        bar.component("CopLights", {{"BlueLight", Ref(carId + "BlueLight")},
                                    {"RedLight", Ref(carId + "RedLight")},
                                    {"BlueGlow", Ref(carId + "BlueGlow")},
                                    {"RedGlow", Ref(carId + "RedGlow")}});
    return bar;
}

// The effect the armed car sets off; detached from the car, it removes itself.
SceneObject ExplodeFx() {
    SceneObject fx("ExplodeFx");
    fx.id("explodeFx").active(false).at({0, 2.2f, 0}).euler({47.1f, 0, 0}).scale(5);  // faces the world camera
    fx.component("SpriteRenderer", {{"sprite", "shape:star"}, {"color", Col(Hex("#ff7a1a"))}});
    fx.component("AudioSource", {{"clip", "synth:crash"}, {"playOnEnable", true}});
    if (Has("KillOff")) fx.component("KillOff");
    SceneObject core("ExplodeCore");
    core.at({0, 0, -0.01f}).scale(0.55f).component("SpriteRenderer", {{"sprite", "shape:star"}, {"color", Col(Hex("#ffe14d"))}});
    fx.child(core);
    return fx;
}

SceneObject Officer(int k, float side) {
    const std::string id = "officer" + std::to_string(k);
    FigureModel::Options o;
    o.idPrefix = id + "_";
    o.ragdoll = true;
    // High-visibility lime: bright and saturated against every world's grey, brown or dark road
    // and pale or dark pavement, and far from the three passenger colours and the rivals' paints.
    o.material = "color:#c6f01e";
    SceneObject man = FigureModel::Build("copMan", o);
    man.id(id).tag("copMan").active(false).at({side * 1.4f, 0, 0.3f}).euler({0, side * 90, 0});
    SceneObject muzzle("ShootFrom");
    muzzle.id(id + "_ShootFrom").at({0.24f, 1.42f, 0.8f});
    man.child(muzzle);
    man.component("NavAgent", {{"speed", Num(5)}, {"acceleration", Num(20)}, {"angularSpeed", Num(360)},
                               {"radius", Num(0.35)}, {"height", Num(1.85)}});
    man.component("Animator", {{"controller", kOfficerAnimator}});
    // The trigger reaches beyond the mover, so the bus touches it before the mover stops it.
    man.component("CapsuleCollider", {{"isTrigger", true}, {"radius", Num(0.6)}, {"height", Num(1.85)}, {"center", Vec(0, 0.93f, 0)}});
    man.component("CapsuleMover", {{"radius", Num(0.3)}, {"height", Num(1.8)}, {"center", Vec(0, 0.91f, 0)}});
    man.component("LineRenderer", {{"width", Num(0.06)}, {"color", Col(Hex("#ffe14d"))}});
    man.component("AudioSource", {{"clip", "synth:hit"}});
    man.component("RagdollController");
    man.component("PoliceShooter", {{"RunToPoint", Ref(id + "_RunTo")},
                                    {"maxDistance", Num(10)},
                                    {"ShootFrom", Ref(id + "_ShootFrom")},
                                    {"GunSound", TemplateRef(kGunSound)}});
    return man;
}

SceneObject Chaser() {
    SceneObject car("PoliceNavigator");
    car.id("chaser").tag("cop").mesh("PoliceCar");
    car.comment("the chaser the spawner copies: hunts the player's bus, releases its officers on the catch");
    car.component("MeshCollider", {{"convex", true}, {"isTrigger", true}});
    car.component("BoxCollider", {{"isTrigger", true},
                                  {"size", Vec(2.6f, 1.8f, 5.0f)},
                                  {"center", Vec(0, 0.9f, 0)},
                                  {"excludeLayers", (1 << kWalkerLayer) | (1 << kCollapsedRagdollLayer)}});
    car.component("NavAgent", {{"speed", Num(9)}, {"acceleration", Num(14)}, {"angularSpeed", Num(240)},
                               {"radius", Num(1.1)}, {"height", Num(1.6)}});
    car.component("AudioSource", {{"clip", "synth:siren"}, {"loop", true}, {"volume", Num(0.5)}, {"playOnEnable", true}});
    Json officers = Json::array();
    for (int k = 1; k <= kOfficers; ++k) officers.push_back(Ref("officer" + std::to_string(k)));
    car.component("navDest", {{"PoliceOnFoot", officers}, {"ExplodeFx", Ref("explodeFx")}});
    if (Has("ExplodeMesh"))
        car.component("ExplodeMesh", {{"cubeMaterial", "default"},
                                      {"CubeColor", Col(Hex("#f4f6f8"))},
                                      {"CanPop", false},
                                      {"ItsATree", false},
                                      {"ItsACopCar", true},
                                      {"RaiseWantedLevel", true}});
    else
        car.comment("the chaser the spawner copies; it gets its ExplodeMesh (CanPop false until armed, a police car "
                    "that raises the wanted level) once that behaviour exists");
    car.child(LightBar("chaser")).child(ExplodeFx());
    for (int k = 1; k <= kOfficers; ++k) {
        const float side = k % 2 == 1 ? -1.0f : 1.0f;
        car.child(Officer(k, side));
        SceneObject runTo("RunToPoint" + std::to_string(k));
        runTo.id("officer" + std::to_string(k) + "_RunTo").at({side * 4.5f, 0, 1.5f});
        car.child(runTo);
    }
    return car;
}

void RunPolice(AssetWriter& w) {
    w.json(std::string("animators/") + kOfficerAnimator + ".json", OfficerAnimator());
    w.json(kGunSound, SceneObject::TemplateFile(GunSound()));
    w.json(kChaser, SceneObject::TemplateFile(Chaser()));
}

ModuleRegistrar reg("police", RunPolice);

}  // namespace
}  // namespace contentgen
