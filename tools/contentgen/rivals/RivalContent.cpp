// Content module "rivals": the three rival bus templates, their name tag and bash effect, the
// rivals' word list and the body models in the rivals' paints.
//
// templates/rivals/RivalBus<k>.json, root "RivalBus<k>" (tag "AiBus"), origin at the wheel
// axles like the player's bus, riding 0.339205 above the navigation mesh:
//   RivalBus<k>    BoxCollider (solid: meets the player's bus, passengers' and rings' triggers),
//                  NavAgent, CollectRiders (isAiPLayer), AiMovementConttroller, AiPlayerController
//     Body         InflateBus (rival), MaterialEmissionTransition (the flash of a lost clash)
//       BodyMesh   the rival's body model with its CylinderModifier
//       Rear       Stretch, Exhaust (length bands, as on the player's bus)
//     InBus        111 seat figures (slot 0 never a passenger), on the roof
//     WheelSet, CapacityLabel (rivals keep it hidden), HealthCanvas (inactive: rivals are never
//     shot), ExplosionFX, ExitPoint
// The world scene gives each copy a "NameTag" child (templates/rivals/NameTag.json) whose
// AiNames points at the rivals' group.
#include <string>
#include <vector>

#include "AssetWriter.h"
#include "common/BusRiders.h"
#include "common/JsonValues.h"
#include "common/MeshRecipe.h"
#include "common/SceneObject.h"

namespace contentgen {
namespace {

using bl::Color;
using bl::Vec3;

constexpr int kSeats = 111;
constexpr int kRivals = 3;
constexpr float kBodyHeight = 1.16f;
constexpr float kBusLength = 7.6f;
constexpr float kCameraPitch = 47.1f;
constexpr double kRideHeight = 0.339205;  // the axles above the road
// The solid box that meets passengers, rings and buses: wider than the body (2.5) so a rival
// driving down the middle of a street reaches the passengers waiting at the kerb.
constexpr float kPickUpWidth = 4.4f;

struct Rival {
    const char* paint;   // body colour, distinct from each other, the player's yellow and the rings
    const char* trim;
    int capacity;        // AiCapacity: at least 20 (the drop-off run) and below the seats
    float speed;
};
const Rival kRivalLooks[kRivals] = {
    {"#e5483b", "#ffffff", 30, 8.0f},
    {"#37b34a", "#f4f1de", 26, 7.5f},
    {"#f06ab0", "#ffffff", 34, 8.5f},
};

const Color kGrey = Hex("#9aa0a6");

MeshRecipe BodyMesh(const Rival& r) {
    // The player's bus shape in the rival's paint: 7.6 long, 2.5 wide, tiles along its length
    // so the cylinder modifier swells it, +z forward.
    MeshRecipe m;
    const Color paint = Hex(r.paint), stripe = Hex(r.trim), dark = Hex("#23313f");
    const int tiles = 8;
    const float tile = kBusLength / static_cast<float>(tiles);
    for (int k = 0; k < tiles; ++k) {
        float z = -kBusLength * 0.5f + tile * (static_cast<float>(k) + 0.5f);
        m.add("cube", {0, -0.8f, z}, {2.5f, 1.1f, tile}, paint);
        m.add("cube", {0, -0.18f, z}, {2.52f, 0.16f, tile}, stripe);
        m.add("cube", {0, 0.4f, z}, {2.46f, 1.0f, tile}, dark);
        m.add("cube", {0, 1.1f, z}, {2.5f, 0.4f, tile}, paint);
    }
    m.add("cube", {0, -0.95f, kBusLength * 0.5f + 0.05f}, {2.4f, 0.3f, 0.12f}, kGrey);
    m.add("cube", {0, -0.95f, -kBusLength * 0.5f - 0.05f}, {2.4f, 0.3f, 0.12f}, kGrey);
    for (float s : {-1.0f, 1.0f}) {
        m.add("cube", {0.85f * s, -0.55f, kBusLength * 0.5f + 0.03f}, {0.4f, 0.2f, 0.06f}, Hex("#fff6c8"));
        m.add("cube", {0.9f * s, -0.55f, -kBusLength * 0.5f - 0.03f}, {0.3f, 0.2f, 0.06f}, Hex("#e0322f"));
    }
    m.add("cube", {0, 1.05f, kBusLength * 0.5f + 0.03f}, {1.6f, 0.3f, 0.05f}, Hex("#111111"));
    return m;
}

MeshRecipe StretchMesh(const Rival& r) {
    const float len = 5.5f, z = -len * 0.5f;
    MeshRecipe m;
    m.add("cube", {0, -0.8f, z}, {2.46f, 1.1f, len}, Hex(r.paint));
    m.add("cube", {0, -0.18f, z}, {2.48f, 0.16f, len}, Hex(r.trim));
    m.add("cube", {0, 0.4f, z}, {2.42f, 1.0f, len}, Hex("#23313f"));
    m.add("cube", {0, 1.1f, z}, {2.46f, 0.4f, len}, Hex(r.paint));
    return m;
}

// Rows of four from the front on the roof, twelve rows a layer (as on the player's bus).
Vec3 SeatPlace(int slot) {
    const int layer = slot / 48, inLayer = slot % 48;
    const int row = inLayer / 4, col = inLayer % 4;
    return {-0.84f + 0.56f * static_cast<float>(col), kBodyHeight + 1.36f + 0.78f * static_cast<float>(layer),
            kBusLength * 0.5f - 0.45f - 0.6f * static_cast<float>(row)};
}

SceneObject Seat(int slot) {
    const std::string n = "Seat" + std::to_string(slot);
    SceneObject seat(n);
    seat.id(n).active(false).at(SeatPlace(slot)).scale(0.62f);
    SceneObject rig(n + "Rig");
    rig.id(n + "Rig");
    SceneObject body(n + "Body");
    body.id(n + "Body").component("SkinnedMeshRenderer", {{"mesh", "meshes/bus/SeatFigure"}, {"material", "default"}});
    seat.child(rig).child(body);
    return seat;
}

SceneObject HealthCanvas() {
    // Rivals carry the health fields like the player's bus; their bar is never on screen.
    SceneObject c("HealthCanvas");
    c.id("healthCanvas").active(false).component("Canvas");
    Json idle = {{"name", "Idle"}, {"default", true}, {"clip", {{"length", 0.1}, {"loop", true}, {"tracks", Json::array()}}}};
    Json pulse = {{"name", "BusHealth"}, {"next", "Idle"}, {"clip", {{"length", 0.3}, {"tracks", Json::array()}}}};
    c.component("Animator", {{"controller", {{"states", Json::array({idle, pulse})}}}});
    SceneObject bar("HealthBar");
    bar.id("healthBar").component("UIRect").component("Image", {{"fillMethod", "horizontal"}, {"fillAmount", 1}});
    c.child(bar);
    return c;
}

SceneObject RivalBus(int k) {
    const Rival& r = kRivalLooks[k];
    const std::string name = "RivalBus" + std::to_string(k + 1);
    const std::string meshDir = "meshes/rivals/" + name;
    SceneObject bus(name);
    bus.id("bus").tag("AiBus");
    bus.component("BoxCollider", {{"size", Vec(kPickUpWidth, 2.6f, kBusLength + 0.4f)}, {"center", Vec(0, kBodyHeight, 0)}});
    bus.component("NavAgent", {{"speed", Num(r.speed)},
                               {"acceleration", 14},
                               {"angularSpeed", 240},
                               {"radius", 1.3},
                               {"height", 2.7},
                               {"baseOffset", Exact(kRideHeight)}});

    SceneObject body("Body");
    body.id("body");
    SceneObject bodyMesh("BodyMesh");
    bodyMesh.id("bodyMesh").at({0, kBodyHeight, 0}).mesh(meshDir + "Body");
    bodyMesh.component("CylinderModifier", {{"factor", 0.02}, {"radius", 1.4}, {"axis", Vec(0, 0, 1)}});
    SceneObject rear("Rear");
    rear.id("rear").at({0, kBodyHeight - 2.14f, -kBusLength * 0.5f + 0.7f});
    SceneObject stretch("Stretch");
    stretch.id("stretch").at({0.02f, 2.14f, 2.5f}).scale({1, 1, 0.5f}).mesh(meshDir + "Stretch");
    SceneObject exhaust("Exhaust");
    exhaust.id("exhaust").at({-0.62f, 0.7444f, -0.7f}).mesh("meshes/bus/Exhaust");
    rear.child(stretch).child(exhaust);
    body.child(bodyMesh).child(rear);
    body.component("InflateBus", {{"CylindifyObj", Ref("bodyMesh")}, {"WheelSet", Ref("wheelSet")}, {"isPlayer", false}});
    body.component("MaterialEmissionTransition", {{"renderer", Ref("bodyMesh")}, {"transitionDuration", 0.5}});

    SceneObject inBus("InBus");
    inBus.id("inBus");
    for (int i = 0; i < kSeats; ++i) inBus.child(Seat(i));

    SceneObject wheels("WheelSet");
    wheels.id("wheelSet");
    const Vec3 wheelAt[4] = {{-1.12f, 0, 2.6f}, {1.12f, 0, 2.6f}, {-1.12f, 0, -2.6f}, {1.12f, 0, -2.6f}};
    const char* const wheelNames[4] = {"WheelL", "WheelR", "WheelRearL", "WheelRearR"};
    for (int w = 0; w < 4; ++w) {
        SceneObject wo(wheelNames[w]);
        wo.at(wheelAt[w]).mesh("BusWheel");
        wheels.child(wo);
    }

    SceneObject label("CapacityLabel");
    label.id("capacityLabel").active(false).at({0, 4.6f, 0}).euler({kCameraPitch, 0, 0});
    label.component("TextLabel", {{"fontSize", 90}, {"color", Col(Color::white())}, {"bold", true}});

    SceneObject fx("ExplosionFX");
    fx.id("explosionFX").active(false).at({0, 2.2f, 0}).euler({kCameraPitch, 0, 0}).scale(7);
    fx.component("SpriteRenderer", {{"sprite", "shape:star"}, {"color", Col(Hex("#ff7a1a"))}});

    SceneObject exitPoint("ExitPoint");
    exitPoint.id("exitPoint").at({-2.1f, 0, 1.2f});

    bus.child(body).child(inBus).child(wheels).child(label).child(HealthCanvas()).child(fx).child(exitPoint);

    Json riders = BusRidersFields(kSeats);
    riders["isAiPLayer"] = true;
    riders["AiCapacity"] = r.capacity;
    bus.component("CollectRiders", riders);
    bus.component("AiMovementConttroller");
    bus.component("AiPlayerController",
                  {{"AnimatedChild", Ref("body")}, {"BashFx", TemplateRef("templates/rivals/BashFx.json")}});
    return bus;
}

SceneObject NameTag() {
    // Floats above the bus facing the camera; AiNames keeps that world rotation while the bus
    // turns. BusGroup is set by the scene (the rivals' group).
    SceneObject tag("NameTag");
    tag.id("nameTag").at({0, 7.0f, 0}).euler({kCameraPitch, 0, 0});
    tag.component("TextLabel", {{"fontSize", 120}, {"color", Col(Color::white())}, {"bold", true}, {"faceCamera", true}});
    tag.component("AiNames", {{"MyName", Ref("nameTag")}});
    return tag;
}

SceneObject BashFx() {
    // Copied at the rival's position (its axles), so the stars sit above the body, toward the
    // camera; the copy removes itself half a second later (KillOff).
    SceneObject fx("BashFx");
    fx.id("bashFx");
    fx.component("AudioSource", {{"clip", "synth:hit"}, {"playOnEnable", true}});
    fx.component("KillOff");
    SceneObject stars("Stars");
    stars.at({0, 5.2f, -1.5f}).euler({kCameraPitch, 0, 0}).scale(5);
    stars.component("SpriteRenderer", {{"sprite", "shape:star"}, {"color", Col(Hex("#fff04d"))}});
    SceneObject core("BashCore");
    core.at({0, 0, -0.01f}).scale(0.5f).component("SpriteRenderer", {{"sprite", "shape:star"}, {"color", Col(Hex("#ff5a36"))}});
    stars.child(core);
    fx.child(stars);
    return fx;
}

// The word list: short made-up names, one a line, LF, no blank lines. Two-word names carry a
// backslash-n where the space goes.
std::string WordList() {
    const char* const starts[] = {"Bo", "Zu", "Ri", "Pa", "Mo", "Ti", "Ka", "Lu", "Fi", "Wo", "Ne", "Du", "Gi", "Ha", "Ju"};
    const char* const ends[] = {"bbo", "zzle", "mpy", "nky", "ppo", "ggle", "mble", "ndy", "sko", "lly", "ffin", "roo"};
    const char* const adjectives[] = {"Happy",  "Zippy", "Sunny",  "Bouncy", "Jolly", "Speedy", "Snappy", "Breezy",
                                      "Chipper", "Perky", "Cosy",   "Dizzy",  "Fizzy", "Giggly", "Lucky",  "Merry",
                                      "Nifty",  "Peppy", "Plucky", "Rosy",   "Sparky", "Swift", "Tiny",   "Wiggly",
                                      "Zesty",  "Comfy", "Dandy",  "Frisky", "Honky", "Rumbly"};
    const char* const nouns[] = {"Bus",    "Wheels", "Honker", "Roller", "Cruiser", "Rider",   "Dasher",
                                 "Zoomer", "Buddy",  "Pal",    "Tooter", "Puffer",  "Scooter", "Trundle",
                                 "Bumper", "Beeper", "Runner", "Ferry",  "Shuttle", "Coach"};
    std::vector<std::string> one, two;
    for (const char* s : starts)
        for (const char* e : ends) one.push_back(std::string(s) + e);
    // Every adjective with nine of the nouns, stepping through them so each noun comes up evenly.
    int k = 0;
    for (const char* a : adjectives)
        for (int j = 0; j < 9; ++j) two.push_back(std::string(a) + "\\n" + nouns[(k++ * 7) % 20]);
    std::string out;
    size_t i = 0, j = 0;
    while (i < one.size() || j < two.size()) {  // two two-word names after each single word
        if (i < one.size()) out += one[i++] + "\n";
        for (int n = 0; n < 2 && j < two.size(); ++n) out += two[j++] + "\n";
    }
    return out;
}

void Write(AssetWriter& w) {
    for (int k = 0; k < kRivals; ++k) {
        const std::string name = "RivalBus" + std::to_string(k + 1);
        w.json("meshes/rivals/" + name + "Body.json", BodyMesh(kRivalLooks[k]).json());
        w.json("meshes/rivals/" + name + "Stretch.json", StretchMesh(kRivalLooks[k]).json());
    }
    if (!ComponentTypeExists("AiMovementConttroller")) return;
    w.bytes("text/RivalNames.txt", WordList());
    w.json("templates/rivals/BashFx.json", SceneObject::TemplateFile(BashFx()));
    w.json("templates/rivals/NameTag.json", SceneObject::TemplateFile(NameTag()));
    for (int k = 0; k < kRivals; ++k)
        w.json("templates/rivals/RivalBus" + std::to_string(k + 1) + ".json", SceneObject::TemplateFile(RivalBus(k)));
}

const ModuleRegistrar reg("rivals", Write);

}  // namespace
}  // namespace contentgen
