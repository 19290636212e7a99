// Content module "bus": the player's bus template and the models of its own parts (seated
// passenger, stretch section, exhaust, guide arrows' sprites come from the sprite shapes), and
// the dead figure a wreck leaves behind.
//
// templates/bus/PlayerBus.json, root "PlayerBus" (tag "bus"), its origin at the wheel axles,
// 0.339205 above the road:
//   PlayerBus      CapsuleMover, PlayerController, CollectRiders
//     Body         InflateBus, MaterialEmissionTransition; turns toward the heading
//       BodyMesh   the town's "BusBody" model with the CylinderModifier that swells it
//       Rear       frame of the stretch section and the exhaust (their length bands are in it)
//         Stretch  the section that lengthens the bus, scaled along z from its front end
//         Exhaust
//     InBus        the seated passengers, slots 0 to 110 in slot order, on the roof
//     WheelSet     four wheels; WheelL and WheelR (the front ones) take the heading
//     CapacityLabel, HealthCanvas (screen-space health bar), ExplosionFX, PoliceEnding,
//     ExitPoint, GuideArrows (passenger arrow and the three ring arrows)
#include <cmath>
#include <string>
#include <vector>

#include "AssetWriter.h"
#include "common/BusRiders.h"
#include "common/FigureModel.h"
#include "common/JsonValues.h"
#include "common/Layers.h"
#include "common/MeshRecipe.h"
#include "common/PassengerColours.h"
#include "common/Picture.h"
#include "common/SceneObject.h"

namespace contentgen {
namespace {

using bl::Color;
using bl::Vec3;

constexpr int kSeats = 111;           // slot 0 and 110 passenger seats: above every capacity (100)
constexpr float kBodyHeight = 1.16f;  // the body model's centre above the axles
constexpr float kBusLength = 7.6f;
constexpr float kCameraPitch = 47.1f;  // the world camera looks down at about this angle

const char* const kRings[3] = {"DropCircleBlue", "DropCircleOrange", "DropCirclePurple"};
// The ring arrows keep their own colours: those of the passenger materials.
const Color kRingArrowColours[3] = {PassengerColourOf(0), PassengerColourOf(1), PassengerColourOf(2)};
const Color kPaint = Hex("#ffc21a");

// A passenger on the bus: the same parts as every figure (child 1 the coloured body), seated.
MeshRecipe SeatFigureMesh() {
    const Color body{1, 1, 1, 1}, face{0.97f, 0.97f, 0.97f, 1}, eyes{0.12f, 0.12f, 0.14f, 1};
    MeshRecipe m;
    m.add("cube", {0, 0.28f, 0}, {0.42f, 0.5f, 0.28f}, body);
    m.add("sphere", {0, 0.72f, 0}, {0.34f, 0.36f, 0.34f}, face, 10);
    m.add("cube", {-0.07f, 0.75f, 0.16f}, {0.05f, 0.07f, 0.03f}, eyes);
    m.add("cube", {0.07f, 0.75f, 0.16f}, {0.05f, 0.07f, 0.03f}, eyes);
    for (float s : {-1.0f, 1.0f}) m.add("cube", {0.27f * s, 0.45f, 0.06f}, {0.1f, 0.4f, 0.1f}, body, 0, {-60, 0, 12 * s});
    return m;
}

// The section that lengthens the bus: the body's cross-section, 5.5 long behind its front end
// (its pivot), so its local scale z sets how far it reaches back.
MeshRecipe StretchMesh() {
    const Color stripe = Hex("#ffffff"), dark = Hex("#2c3e50");
    MeshRecipe m;
    const float len = 5.5f, z = -len * 0.5f;
    // The pivot is level with the body model's centre; a little narrower than the body so the
    // two do not flicker where they overlap.
    m.add("cube", {0, -0.8f, z}, {2.46f, 1.1f, len}, kPaint);
    m.add("cube", {0, -0.18f, z}, {2.48f, 0.16f, len}, stripe);
    m.add("cube", {0, 0.4f, z}, {2.42f, 1.0f, len}, dark);
    m.add("cube", {0, 1.1f, z}, {2.46f, 0.4f, len}, kPaint);
    m.add("cube", {0, -0.95f, -len - 0.05f}, {2.4f, 0.3f, 0.12f}, Hex("#9aa0a6"));
    return m;
}

MeshRecipe ExhaustMesh() {
    MeshRecipe m;
    m.add("cylinder", {0, 0, -0.15f}, {0.16f, 0.3f, 0.16f}, Hex("#4a4f55"), 8, {90, 0, 0});
    m.add("cylinder", {0, 0, -0.31f}, {0.2f, 0.04f, 0.2f}, Hex("#22252a"), 8, {90, 0, 0});
    return m;
}

// Where slot i sits on the roof: rows of four from the front, up to twelve rows a layer, then
// the next layer above.
Vec3 SeatPlace(int slot) {
    const int perLayer = 48;
    const int layer = slot / perLayer, inLayer = slot % perLayer;
    const int row = inLayer / 4, col = inLayer % 4;
    const float x = -0.84f + 0.56f * static_cast<float>(col);
    const float z = kBusLength * 0.5f - 0.45f - 0.6f * static_cast<float>(row);
    const float y = kBodyHeight + 1.36f + 0.78f * static_cast<float>(layer);
    return {x, y, z};
}

SceneObject Seat(int slot) {
    const std::string n = "Seat" + std::to_string(slot);
    SceneObject seat(n);
    seat.id(n).active(false).at(SeatPlace(slot)).scale(0.62f);
    SceneObject rig(n + "Rig");  // child 0: the figure's rig; the seated figure has no moving bones
    rig.id(n + "Rig");
    SceneObject body(n + "Body");  // child 1: the renderer whose colour is the passenger's
    body.id(n + "Body").component("SkinnedMeshRenderer", {{"mesh", "meshes/bus/SeatFigure"}, {"material", "default"}});
    seat.child(rig).child(body);
    return seat;
}

SceneObject Wheel(const std::string& name, Vec3 at) {
    SceneObject w(name);
    w.id(name).at(at).mesh("BusWheel");
    return w;
}

// A seat left of the load label on the roof: the label counts seats taken, not the level's target.
// It shows only while the label does, so it goes with the label when the bus is wrecked.
SceneObject SeatIcon() {
    SceneObject icon("CapacitySeatIcon");
    icon.at({-2.7f, 0, 0}).scale(1.2f);
    icon.component("SpriteRenderer", {{"sprite", "shape:seat"}, {"color", Col(Color::white())}});
    icon.component("LabelIcon", {{"Label", Ref("capacityLabel")}});
    return icon;
}

// The ring arrows' pictures, tinted by the sprite's colour: a white arrow with a dark rim and a
// dark mark in its head, a different mark per ring (blue a circle, orange a triangle, purple a
// square, the shapes of the colour-blind assist), so two arrows that point different ways at a
// ring are told apart by shape as well as by colour. 100 pixels a unit: the size of the plain
// arrow shape the passenger arrow uses.
const char* const kRingArrowSprites[3] = {"sprites/bus/RingArrowBlue", "sprites/bus/RingArrowOrange",
                                          "sprites/bus/RingArrowPurple"};

std::string RingArrowPicture(int ring) {
    constexpr float kSize = 100;
    const Color rim = Hex("#14161f");
    // The arrow shape, tip up; (u, v) with v up, as the plain arrow shape is drawn.
    const float us[7] = {0.32f, 0.68f, 0.68f, 0.95f, 0.5f, 0.05f, 0.32f};
    const float vs[7] = {0.0f, 0.0f, 0.5f, 0.5f, 1.0f, 0.5f, 0.5f};
    auto outline = [&](float shrink) {
        std::vector<float> xy;
        for (int i = 0; i < 7; ++i) {
            const float u = 0.5f + (us[i] - 0.5f) * shrink, v = 0.5f + (vs[i] - 0.5f) * shrink;
            xy.push_back(u * kSize);
            xy.push_back((1 - v) * kSize);
        }
        return xy;
    };
    Picture p(static_cast<int>(kSize), static_cast<int>(kSize));
    p.polygon(outline(1.0f), rim);
    p.polygon(outline(0.84f), Color::white());
    const float cx = 0.5f * kSize, cy = (1 - 0.64f) * kSize, r = 0.11f * kSize;
    if (ring == 0) p.circle(cx, cy, r, rim);
    if (ring == 1) p.polygon({cx - r * 1.15f, cy + r * 0.85f, cx + r * 1.15f, cy + r * 0.85f, cx, cy - r * 1.15f}, rim);
    if (ring == 2) p.rect(cx - r * 0.9f, cy - r * 0.9f, cx + r * 0.9f, cy + r * 0.9f, rim);
    return p.png();
}

SceneObject GuideArrow(const std::string& id, Vec3 at, bool passengerArrow, int ring) {
    SceneObject a(id);
    a.id(id).at(at).euler({90, 0, 0}).scale(2.2f);
    Color c = passengerArrow ? Color::white() : kRingArrowColours[ring];
    const std::string sprite = passengerArrow ? "shape:arrow" : kRingArrowSprites[ring];
    a.component("SpriteRenderer", {{"sprite", sprite}, {"color", Col(c)}}, false);
    Json f = {{"BusParent", Ref("bus")}, {"isFindingMenGuide", passengerArrow}};
    if (!passengerArrow) f["ifNotMenWhat"] = kRings[ring];
    a.component("GuideDirection", f);
    return a;
}

Json Controller(Json states) { return Json{{"states", std::move(states)}}; }
Json Key(float t, std::vector<float> v) {
    Json k = Json::array({Num(t)});
    for (float x : v) k.push_back(Num(x));
    return k;
}

// A heart left of the health bar, so the bar reads as the bus's health.
SceneObject HealthIcon() {
    SceneObject icon("HealthIcon");
    icon.component("UIRect", {{"anchorMin", {0, 0.5}}, {"anchorMax", {0, 0.5}}, {"pivot", {0, 0.5}},
                              {"anchoredPosition", {-60, 0}}, {"sizeDelta", {52, 52}}});
    icon.component("Image", {{"color", Col(Hex("#ff5a6e"))}, {"sprite", "shape:heart"}, {"raycastTarget", false}});
    return icon;
}

SceneObject HealthCanvas() {
    // A thin bar at the top of the screen; each hit replays "BusHealth", a short pulse.
    SceneObject c("HealthCanvas");
    c.id("healthCanvas").component("Canvas", {{"referenceWidth", 1080}, {"referenceHeight", 1920}, {"sortingOrder", 1}});
    Json pulse = {{"name", "BusHealth"},
                  {"clip",
                   {{"length", 0.3},
                    {"tracks",
                     {{{"path", "HealthFrame"},
                       {"property", "scale"},
                       {"keys", {Key(0, {1, 1, 1}), Key(0.1f, {1.12f, 1.4f, 1}), Key(0.3f, {1, 1, 1})}}}}}}}};
    Json idle = {{"name", "Idle"}, {"default", true}, {"clip", {{"length", 0.1}, {"loop", true}, {"tracks", Json::array()}}}};
    pulse["next"] = "Idle";
    c.component("Animator", {{"controller", Controller({idle, pulse})}});
    SceneObject frame("HealthFrame");
    frame.id("healthFrame").component("UIRect", {{"anchorMin", {0.5, 1}}, {"anchorMax", {0.5, 1}}, {"pivot", {0.5, 1}},
                                                 {"anchoredPosition", {0, -250}}, {"sizeDelta", {420, 34}}});
    frame.component("Image", {{"color", Col(Hex("#0f1626", 0.85f))}, {"raycastTarget", false}});
    SceneObject bar("HealthBar");
    bar.id("healthBar").component("UIRect", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {-8, -8}}});
    bar.component("Image", {{"color", Col(Hex("#4dd964"))},
                            {"fillMethod", "horizontal"},
                            {"fillAmount", 1},
                            {"raycastTarget", false}});
    frame.child(bar);
    frame.child(HealthIcon());
    c.child(frame);
    return c;
}

SceneObject PoliceEnding() {
    // The police have the bus boxed in: two patrol cars across its path, sirens on.
    SceneObject e("PoliceEnding");
    e.id("policeEnding").active(false);
    SceneObject front("PoliceCarFront"), back("PoliceCarBack");
    front.at({0, -0.34f, 6.2f}).euler({0, 90, 0}).mesh("PoliceCar");
    back.at({0, -0.34f, -6.2f}).euler({0, -90, 0}).mesh("PoliceCar");
    e.child(front).child(back);
    e.component("AudioSource", {{"clip", "synth:siren"}, {"loop", true}, {"playOnEnable", true}});
    return e;
}

SceneObject ExplosionFX() {
    SceneObject fx("ExplosionFX");
    fx.id("explosionFX").active(false).at({0, 2.2f, 0}).euler({kCameraPitch, 0, 0}).scale(7);
    fx.component("SpriteRenderer", {{"sprite", "shape:star"}, {"color", Col(Hex("#ff7a1a"))}});
    fx.component("AudioSource", {{"clip", "synth:crash"}, {"playOnEnable", true}});
    SceneObject core("ExplosionCore");
    core.at({0, 0, -0.01f}).scale(0.55f).component("SpriteRenderer", {{"sprite", "shape:star"}, {"color", Col(Hex("#ffe14d"))}});
    fx.child(core);
    return fx;
}

SceneObject PlayerBus() {
    SceneObject bus("PlayerBus");
    bus.id("bus").tag("bus");
    // Upright capsule on the road: its foot at the road surface when the bus rides at its height.
    bus.component("CapsuleMover",
                  {{"radius", 1.35}, {"height", 2.7}, {"center", Vec(0, 1.35f - 0.339205f + 0.01f, 0)}, {"stepOffset", 0.3}});

    // Waiting passengers are reached a little beyond the body, so a bus driving along a kerb
    // picks up the people there from anywhere in a band about 1.2 m wide: a trigger on the
    // passenger-reach layer, which meets only waiting passengers.
    SceneObject reach("PassengerReach");
    reach.layer(kPassengerReachLayer);
    reach.component("SphereCollider", {{"isTrigger", true}, {"radius", 2.3}, {"center", Vec(0, 1.35f - 0.339205f + 0.01f, 0)}});
    reach.component("PassengerReach", {{"Riders", Ref("bus")}});

    SceneObject body("Body");
    body.id("body");
    SceneObject bodyMesh("BodyMesh");
    bodyMesh.id("bodyMesh").at({0, kBodyHeight, 0}).mesh("BusBody");
    // About the length axis; the starting radius is close to the body's half width, so an
    // unswollen bus keeps its shape and each +1 pushes the sides out by `factor`.
    bodyMesh.component("CylinderModifier", {{"factor", 0.02}, {"radius", 1.4}, {"axis", Vec(0, 0, 1)}});
    SceneObject rear("Rear");
    // The length bands place the section and the exhaust in this frame: the exhaust's first
    // band (-0.7) is the back of the body.
    // The stretch section's pivot (2.14 up in this frame) is level with the body model's centre.
    rear.id("rear").at({0, kBodyHeight - 2.14f, -kBusLength * 0.5f + 0.7f});
    SceneObject stretch("Stretch");
    stretch.id("stretch").at({0.02f, 2.14f, 2.5f}).scale({1, 1, 0.5f}).mesh("meshes/bus/Stretch");
    SceneObject exhaust("Exhaust");
    exhaust.id("exhaust").at({-0.62f, 0.7444f, -0.7f}).mesh("meshes/bus/Exhaust");
    rear.child(stretch).child(exhaust);
    body.child(bodyMesh).child(rear);
    body.component("InflateBus", {{"CylindifyObj", Ref("bodyMesh")}, {"WheelSet", Ref("wheelSet")}, {"isPlayer", true}});
    body.component("MaterialEmissionTransition", {{"renderer", Ref("bodyMesh")}});

    SceneObject inBus("InBus");
    inBus.id("inBus");
    for (int i = 0; i < kSeats; ++i) inBus.child(Seat(i));

    SceneObject wheels("WheelSet");
    wheels.id("wheelSet");
    wheels.child(Wheel("WheelL", {-1.12f, 0, 2.6f}))
        .child(Wheel("WheelR", {1.12f, 0, 2.6f}))
        .child(Wheel("WheelRearL", {-1.12f, 0, -2.6f}))
        .child(Wheel("WheelRearR", {1.12f, 0, -2.6f}));

    SceneObject label("CapacityLabel");
    label.id("capacityLabel").active(false).at({0, 4.6f, 0}).euler({kCameraPitch, 0, 0});
    label.component("TextLabel", {{"text", "0/16"}, {"fontSize", 110}, {"color", Col(Color::white())}, {"bold", true}});
    label.child(SeatIcon());

    SceneObject exitPoint("ExitPoint");
    exitPoint.id("exitPoint").at({-2.1f, 0, 1.2f});

    SceneObject arrows("GuideArrows");
    arrows.id("guideArrows");
    arrows.child(GuideArrow("PassengerArrow", {0, 3.9f, 0}, true, 0));
    const char* const ringArrows[3] = {"RingArrowBlue", "RingArrowOrange", "RingArrowPurple"};
    for (int k = 0; k < 3; ++k)
        arrows.child(GuideArrow(ringArrows[k], {-2.6f + 2.6f * static_cast<float>(k), 3.7f, -1.0f}, false, k));

    bus.child(body)
        .child(inBus)
        .child(wheels)
        .child(label)
        .child(HealthCanvas())
        .child(ExplosionFX())
        .child(PoliceEnding())
        .child(exitPoint)
        .child(arrows)
        .child(reach);

    bus.component("PlayerController", {{"controller", Ref("bus")},
                                       {"AnimatedChild", Ref("body")},
                                       {"WheelL", Ref("WheelL")},
                                       {"WheelR", Ref("WheelR")},
                                       {"WheelSet", Ref("wheelSet")},
                                       {"InBus", Ref("inBus")},
                                       {"ThePoliceEnding", Ref("policeEnding")}});
    Json riders = BusRidersFields(kSeats);
    riders["clip"] = "synth:pop";
    riders["CoinUp"] = TemplateRef("templates/effects/Coin.json");
    bus.component("CollectRiders", riders);
    // The car wash paints: the body's own material first, then two tints over its colours;
    // a wreck turns it charred.
    bus.component("ColorChange", {{"Bus", Ref("bodyMesh")},
                                  {"MatCols", Json::array({"default", "BusPaintCoral", "BusPaintSky"})},
                                  {"ExplodedMat", "BusWreck"}});
    return bus;
}

void WritePaints(AssetWriter& w) {
    auto mat = [&](const std::string& name, Color c) {
        w.json("materials/" + name + ".json", Json{{"shader", "standard"}, {"color", Col(c)}});
    };
    mat("BusPaintCoral", Hex("#ff9e8c"));
    mat("BusPaintSky", Hex("#9fd8ff"));
    mat("BusWreck", Hex("#3b3532"));
}

// What a wrecked bus leaves where each seated passenger was: a figure lying flat, charred.
SceneObject DeadMan() {
    FigureModel::Options o;
    o.material = "color:#3a3a3a";
    SceneObject inner = FigureModel::Build("DeadManFigure", o);
    inner.euler({-90, 0, 0}).at({0, 0.15f, 0});
    SceneObject dead("DeadMan");
    dead.child(inner);
    return dead;
}

void Write(AssetWriter& w) {
    for (int k = 0; k < 3; ++k) w.bytes(std::string(kRingArrowSprites[k]) + ".png", RingArrowPicture(k));
    w.json("meshes/bus/SeatFigure.json", SeatFigureMesh().json());
    w.json("meshes/bus/Stretch.json", StretchMesh().json());
    w.json("meshes/bus/Exhaust.json", ExhaustMesh().json());
    w.json("templates/bus/DeadMan.json", SceneObject::TemplateFile(DeadMan()));
    w.json("templates/bus/PlayerBus.json", SceneObject::TemplateFile(PlayerBus()));
    WritePaints(w);
}

const ModuleRegistrar reg("bus", Write);

}  // namespace
}  // namespace contentgen
