// Content module "people": the three shared passenger materials, the passenger figures
// (roadside passenger, the figure a crashed bus throws out, the runner that carries a delivered
// passenger into its ring), their animations, the three drop-off rings and the coin effect.
//
// Every figure is the shared figure model: child 0 the rig, child 1 "Body" with the skinned-mesh
// renderer whose material is the passenger's colour (where every bus reads it). Figures stand
// with their feet at y = 2.039, the pavement height.
#include <string>
#include <vector>

#include "AssetWriter.h"
#include "common/FigureModel.h"
#include "common/JsonValues.h"
#include "common/Layers.h"
#include "common/PassengerColours.h"
#include "common/SceneObject.h"

namespace contentgen {
namespace {

using bl::Color;
using bl::Vec3;

constexpr float kFigureY = 2.039f;
constexpr float kRingRadius = 4.0f;     // the rim model's radius (meshes/DropRingRim.json)
constexpr float kTriggerRadius = 3.6f;  // a bus is in the ring once it reaches inside the posts

// Their colours, shared with the ring arrows.
const PassengerColour (&kColours)[3] = kPassengerColours;

Json PassengerMaterials() {
    Json a = Json::array();
    for (const auto& c : kColours) a.push_back(c.material);
    return a;
}

// Paths from a figure's root to its bones, for animation tracks.
std::string BonePath(int slot) {
    const std::string hips = FigureModel::kBoneNames[0];
    const std::string spine = hips + "/" + FigureModel::kBoneNames[5];
    switch (slot) {
        case 0: return hips;
        case 1: return hips + "/" + FigureModel::kBoneNames[1];
        case 2: return BonePath(1) + "/" + FigureModel::kBoneNames[2];
        case 3: return hips + "/" + FigureModel::kBoneNames[3];
        case 4: return BonePath(3) + "/" + FigureModel::kBoneNames[4];
        case 5: return spine;
        case 6: return spine + "/" + FigureModel::kBoneNames[6];
        case 7: return BonePath(6) + "/" + FigureModel::kBoneNames[7];
        case 8: return spine + "/" + FigureModel::kBoneNames[8];
        case 9: return spine + "/" + FigureModel::kBoneNames[9];
        default: return BonePath(9) + "/" + FigureModel::kBoneNames[10];
    }
}
enum Slot { Hips, LUpLeg, LLeg, RUpLeg, RLeg, Spine, LArm, LForeArm, Head, RArm, RForeArm };

// A rotation track: keys of [time, x, y, z] Euler degrees.
Json RotationTrack(int slot, std::vector<std::vector<float>> keys) {
    Json k = Json::array();
    for (auto& key : keys) {
        Json one = Json::array();
        for (float v : key) one.push_back(Num(v));
        k.push_back(one);
    }
    return Json{{"path", BonePath(slot)}, {"property", "rotation"}, {"keys", k}};
}

// Standing and waving: a slow sway at rest; the trigger "Wave" raises the right arm and waves
// the forearm twice, then goes back to the sway.
Json WaveController() {
    Json idle = {{"name", "Idle"},
                 {"default", true},
                 {"clip",
                  {{"loop", true},
                   {"length", 3},
                   {"tracks", Json::array({RotationTrack(Spine, {{0, 0, 0, 0}, {1.5f, 0, 0, 2.5f}, {3, 0, 0, 0}}),
                                           RotationTrack(Head, {{0, 0, 0, 0}, {1.5f, 0, -6, 0}, {3, 0, 0, 0}})})}}}};
    Json wave = {{"name", "Wave"},
                 {"next", "Idle"},
                 {"clip",
                  {{"length", 1.4f},
                   {"tracks", Json::array({RotationTrack(RArm, {{0, 0, 0, 0}, {0.25f, 0, 0, 150}, {1.15f, 0, 0, 150},
                                                                {1.4f, 0, 0, 0}}),
                                           RotationTrack(RForeArm, {{0, 0, 0, 0}, {0.25f, 0, 0, 0}, {0.45f, 0, 0, 35},
                                                                    {0.65f, 0, 0, -25}, {0.85f, 0, 0, 35},
                                                                    {1.05f, 0, 0, -25}, {1.25f, 0, 0, 0}})})}}}};
    return Json{{"states", Json::array({idle, wave})},
                {"transitions", Json::array({{{"from", "*"}, {"to", "Wave"}, {"trigger", "Wave"}}})}};
}

// A run cycle: legs and arms swinging opposite each other, the body leaning forward.
Json RunController() {
    const float t = 0.36f, h = t / 2;
    Json tracks = Json::array({
        RotationTrack(LUpLeg, {{0, 40, 0, 0}, {h, -40, 0, 0}, {t, 40, 0, 0}}),
        RotationTrack(RUpLeg, {{0, -40, 0, 0}, {h, 40, 0, 0}, {t, -40, 0, 0}}),
        RotationTrack(LLeg, {{0, -10, 0, 0}, {h, -60, 0, 0}, {t, -10, 0, 0}}),
        RotationTrack(RLeg, {{0, -60, 0, 0}, {h, -10, 0, 0}, {t, -60, 0, 0}}),
        RotationTrack(LArm, {{0, -45, 0, 0}, {h, 45, 0, 0}, {t, -45, 0, 0}}),
        RotationTrack(RArm, {{0, 45, 0, 0}, {h, -45, 0, 0}, {t, 45, 0, 0}}),
        RotationTrack(Spine, {{0, 12, 0, 0}, {t, 12, 0, 0}}),
    });
    Json run = {{"name", "Run"}, {"default", true}, {"clip", {{"loop", true}, {"length", t}, {"tracks", tracks}}}};
    return Json{{"states", Json::array({run})}};
}

// A thrown-out figure flails while it flies (the two seconds before it settles), then stands
// and waves like any waiting passenger.
Json PopOutController() {
    Json c = WaveController();
    const float t = 0.5f, settle = 2.0f;
    std::vector<std::vector<float>> lArm, rArm, lLeg, rLeg;
    for (float k = 0; k < settle - 1e-4f; k += t) {
        lArm.push_back({k, 0, 0, -150});
        lArm.push_back({k + t / 2, 0, 0, -110});
        rArm.push_back({k, 0, 0, 150});
        rArm.push_back({k + t / 2, 0, 0, 110});
        lLeg.push_back({k, 25, 0, 0});
        lLeg.push_back({k + t / 2, -25, 0, 0});
        rLeg.push_back({k, -25, 0, 0});
        rLeg.push_back({k + t / 2, 25, 0, 0});
    }
    for (auto* track : {&lArm, &rArm, &lLeg, &rLeg}) track->push_back({settle, 0, 0, 0});
    Json flail = {{"name", "Flail"},
                  {"default", true},
                  {"next", "Idle"},
                  {"clip",
                   {{"length", settle},
                    {"tracks", Json::array({RotationTrack(LArm, lArm), RotationTrack(RArm, rArm),
                                            RotationTrack(LUpLeg, lLeg), RotationTrack(RUpLeg, rLeg)})}}}};
    c["states"][0].erase("default");
    c["states"].insert(c["states"].begin(), flail);
    return c;
}

// The volume a bus touches to take a passenger: a trigger around the whole figure, so buses
// drive through passengers rather than bump into them.
Json PickUpVolume() { return {{"isTrigger", true}, {"center", Vec(0, 0.925f, 0)}, {"size", Vec(0.9f, 1.85f, 0.9f)}}; }

SceneObject WaitingPassenger() {
    FigureModel::Options o;
    o.idPrefix = "";
    o.material = kColours[0].material;  // replaced by the colour drawn at start
    SceneObject fig = FigureModel::Build("WaitingPassenger", o);
    // On the waiting passengers' own layer, which touches everything layer 0 does and is the
    // only one the player's bus's passenger reach meets.
    fig.id("passenger").tag("WaitingMan").layer(kWaitingPassengerLayer).at({0, kFigureY, 0});
    fig.component("Animator", {{"controller", "PassengerWave"}})
        .component("ManWaiting", {{"animComponent", Ref("passenger")}})
        .component("MulitChoice", {{"ManMaterials", PassengerMaterials()},
                                   {"ManMesh", Ref("Body")},
                                   {"isPopOutMan", false},
                                   {"MyBody", nullptr}})
        .component("BoxCollider", PickUpVolume());
    return fig;
}

// Thrown out of a bus that lost its passengers: a dynamic body with a solid box that lands on
// the street, and the pick-up volume, which counts once the figure is tagged "WaitingMan" two
// seconds later. It flies on layer 8, which buses drive through, so it never shoves the bus it
// came from; settling moves it to layer 0.
SceneObject PopOutFigure() {
    FigureModel::Options o;
    o.material = "default";  // keeps this look until it settles and draws a colour
    SceneObject fig = FigureModel::Build("PopOutFigure", o);
    fig.id("popout").layer(kCollapsedRagdollLayer).at({0, kFigureY, 0});
    fig.component("RigidBody", {{"mass", 1}, {"drag", Num(0.1)}, {"freezeRotation", true}})
        .component("BoxCollider", {{"isTrigger", false}, {"center", Vec(0, 0.925f, 0)}, {"size", Vec(0.5f, 1.85f, 0.4f)}})
        .component("BoxCollider", PickUpVolume())
        .component("Animator", {{"controller", "PassengerPopOut"}})
        .component("ManWaiting", {{"animComponent", Ref("popout")}})
        .component("MulitChoice", {{"ManMaterials", PassengerMaterials()},
                                   {"ManMesh", Ref("Body")},
                                   {"isPopOutMan", true},
                                   {"MyBody", Ref("popout")}});
    return fig;
}

// A delivered passenger running into its ring; the bus paints it and points it at the ring.
SceneObject Runner() {
    FigureModel::Options o;
    o.material = "default";
    SceneObject fig = FigureModel::Build("Runner", o);
    fig.id("runner").at({0, kFigureY, 0});
    fig.component("Animator", {{"controller", "PassengerRun"}}).component("RunToDestination", {{"RunHere", nullptr}});
    return fig;
}

// A ring on the ground: rim posts in the ring's colour, the tinted marking, the trigger volume
// a bus drives into, and the point its passengers run to.
SceneObject Ring(int colour) {
    const PassengerColour& c = kColours[colour];
    const Color colourOf = PassengerColourOf(colour);
    SceneObject marking("Marking");
    // A sprite lies on its XY plane seen from -Z; turned 90 degrees about x it faces up.
    const float spriteUnits = 0.64f;  // a 64-pixel shape at 100 pixels per unit
    marking.id("marking")
        .at({0, 0.06f, 0})
        .euler({90, 0, 0})
        .scale(2 * kRingRadius / spriteUnits)
        .component("SpriteRenderer", {{"sprite", "shape:ring"}, {"color", Col(Color::white())}});
    SceneObject fill("Fill");
    fill.at({0, 0.05f, 0})
        .euler({90, 0, 0})
        .scale(2 * kRingRadius / spriteUnits)
        .component("SpriteRenderer", {{"sprite", "shape:circle"}, {"color", Col(Color(colourOf.r, colourOf.g, colourOf.b, 0.25f))}});
    SceneObject rim("Rim");
    rim.mesh("DropRingRim", c.material);
    SceneObject runTo("RunToDestination");
    runTo.id("runTo").at({0, 0, 0});

    SceneObject ring(c.ring);
    ring.id("ring").tag("DropOff");
    ring.component("DropOffRing", {{"BlueManMat", kColours[0].material},
                                   {"OrangeManMat", kColours[1].material},
                                   {"PupleManMat", kColours[2].material},
                                   {"isBlue", colour == 0},
                                   {"isOrange", colour == 1},
                                   {"isPurple", colour == 2},
                                   {"MyRend", Ref("marking")},
                                   {"RunToDestination", Ref("runTo")}})
        .component("SphereCollider", {{"isTrigger", true}, {"radius", Num(kTriggerRadius)}, {"center", Vec(0, 0.3f, 0)}});
    ring.child(fill).child(marking).child(rim).child(runTo);
    return ring;
}

// The coin that pops up over the bus at each delivery: rises and spins for half a second.
SceneObject Coin() {
    SceneObject coin("Coin");
    coin.id("coin").mesh("Coin", "default").component("SpinSimple", {{"spinSpeed", 720}, {"upSpin", true}});
    Json rise = {{"name", "Rise"},
                 {"default", true},
                 {"clip",
                  {{"length", 0.5f},
                   {"tracks", Json::array({{{"path", "Coin"}, {"property", "position"},
                                            {"keys", Json::array({Json::array({0, 0, 0, 0}),
                                                                  Json::array({0.5, 0, 2, 0})})}},
                                           {{"path", "Coin"}, {"property", "scale"},
                                            {"keys", Json::array({Json::array({0, 1.2, 1.2, 1.2}),
                                                                  Json::array({0.35, 1.5, 1.5, 1.5}),
                                                                  Json::array({0.5, 0.6, 0.6, 0.6})})}}})}}}};
    SceneObject root("CoinUp");
    root.id("coinUp").at({0, 5.5f, 0});
    root.component("Animator", {{"controller", {{"states", Json::array({rise})}}}}).component("KillOff");
    root.child(coin);
    return root;
}

void Write(AssetWriter& w) {
    for (int i = 0; i < 3; ++i)
        w.json(std::string("materials/") + kColours[i].material + ".json",
               {{"shader", "standard"},
                {"color", Col(PassengerColourOf(i))},
                {"properties", {{"_EmissionColor", Col(PassengerGlowOf(i))}}}});
    w.json("animators/PassengerWave.json", WaveController());
    w.json("animators/PassengerRun.json", RunController());
    w.json("animators/PassengerPopOut.json", PopOutController());

    w.json("templates/people/WaitingPassenger.json", SceneObject::TemplateFile(WaitingPassenger()));
    w.json("templates/people/PopOutFigure.json", SceneObject::TemplateFile(PopOutFigure()));
    w.json("templates/people/Runner.json", SceneObject::TemplateFile(Runner()));
    for (int i = 0; i < 3; ++i)
        w.json(std::string("templates/people/") + kColours[i].ring + ".json", SceneObject::TemplateFile(Ring(i)));
    w.json("templates/effects/Coin.json", SceneObject::TemplateFile(Coin()));
}

const ModuleRegistrar reg("people", Write);

}  // namespace
}  // namespace contentgen
