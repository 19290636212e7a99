/*
 * Turns one world's finished layout into its scene JSON. build() collects the root objects, and
 * helpers fill them from the same layout, which they read but do not change. The parts are tied
 * together by string ids: one helper names an object and another writes a reference to that name,
 * so a renamed id or child has to change in both places. Behaviours are written when their
 * component type exists, and templates from other modules are chosen by the set of files generated
 * earlier in the run. Building meshes must already be named in the layout, so
 * TownModels::WriteWorld runs first.
 */
#include "town/TownScene.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

#include "common/FigureModel.h"
#include "common/Layers.h"
#include "town/TownModels.h"

namespace contentgen {

namespace {

// Gate for behaviours that may not be registered. Callers leave the component out when its type is
// unknown, and several write a note in its place.
bool Has(const char* type) { return ComponentTypeExists(type); }

// Keeps the order of the ids, which matters where an entry's position has a meaning, as in the
// wanted star groups. An empty list gives an empty array.
Json Refs(const std::vector<std::string>& ids) {
    Json a = Json::array();
    for (const auto& id : ids) a.push_back(Ref(id));
    return a;
}

// The words of a tutorial hint, on the screen while the hint object is on: a canvas of its own
// (below the level flow's, so every panel covers it) with a dark plate that keeps the text
// legible over any street, low on the screen: clear of the counters at the top, of the bus and
// its roof label in the middle, and below the steering hint. It takes no presses.
SceneObject HintWords(const std::string& name, const std::string& text) {
    auto v2 = [](float x, float y) { return Json::array({Num(x), Num(y)}); };
    SceneObject canvas(name + "Canvas");
    canvas.component("Canvas", {{"referenceWidth", 1080}, {"referenceHeight", 1920}, {"matchWidthOrHeight", 0.5},
                                {"sortingOrder", -1}});
    SceneObject plate(name + "Plate");
    // Anchor and pivot both sit at the bottom centre, so the offset of 300 is the height of the
    // plate's lower edge. On the 1920 high reference canvas the plate covers 300 to 470.
    plate.component("UIRect", {{"anchorMin", v2(0.5f, 0)}, {"anchorMax", v2(0.5f, 0)}, {"pivot", v2(0.5f, 0)},
                               {"anchoredPosition", v2(0, 300)}, {"sizeDelta", v2(940, 170)}});
    plate.component("Image", {{"color", Col(Hex("#1f2a44", 0.92f))}, {"sprite", "shape:rounded"}, {"raycastTarget", false}});
    SceneObject words(name + "Text");
    // Anchored to all four corners of the plate, so sizeDelta is a margin rather than a size: the
    // text area is 940 - 50 = 890 by 170 - 20 = 150, centred on the plate.
    words.component("UIRect", {{"anchorMin", v2(0, 0)}, {"anchorMax", v2(1, 1)}, {"pivot", v2(0.5f, 0.5f)},
                               {"anchoredPosition", v2(0, 0)}, {"sizeDelta", v2(-50, -20)}});
    words.component("TextLabel", {{"text", text}, {"fontSize", 50}, {"color", Col(bl::Color::white())},
                                  {"alignment", "center"}, {"bold", true}});
    plate.child(words);
    canvas.child(plate);
    return canvas;
}

}  // namespace

// Indexed by colour number: 0 blue, 1 orange, 2 purple. kRingNames, RingColor and the layout's
// rings() use the same order, and stage() takes the first entries of this list for a level with
// fewer colours, so reordering one means reordering them all.
const char* const TownScene::kPassengerMaterials[3] = {"PassengerBlue", "PassengerOrange", "PassengerPurple"};
const char* const TownScene::kRingNames[3] = {"DropCircleBlue", "DropCircleOrange", "DropCirclePurple"};

// The ring number must be 0, 1 or 2; it indexes the table unchecked.
bl::Color TownScene::RingColor(int ring) {
    static const bl::Color c[3] = {Hex("#2f6fe0"), Hex("#ff8c1a"), Hex("#9b4de0")};
    return c[ring];
}

// The ring templates count as present when all three were generated, so a scene does not mix
// template rings with rings built here. The chaser template also counts as present when the
// navDest component type exists, even if this run did not write the file.
TownScene::TownScene(const TownLayout& layout, const std::set<std::string>& generated)
    : L_(layout),
      realPassengers_(generated.count(kPassengerTemplate) > 0),
      ringTemplates_(generated.count(std::string("templates/people/") + kRingNames[0] + ".json") > 0 &&
                     generated.count(std::string("templates/people/") + kRingNames[1] + ".json") > 0 &&
                     generated.count(std::string("templates/people/") + kRingNames[2] + ".json") > 0),
      chaserTemplate_(generated.count(kChaserTemplate) > 0 || Has("navDest")) {}

// LevelFlow comes first although it refers to stages and police groups added after it; the links
// are ids, not positions in this list. Rivals are left out whole when BusGroupOn is unknown,
// because nothing else here would switch them on.
Json TownScene::build() const {
    std::vector<SceneObject> roots;
    roots.push_back(levelFlow());
    roots.push_back(town());
    for (const auto& st : L_.stages()) roots.push_back(stage(st));
    roots.push_back(playerBus());
    if (Has("BusGroupOn")) roots.push_back(rivals());
    roots.push_back(camera());
    return SceneObject::SceneFile(L_.recipe().scene, roots);
}

SceneObject TownScene::levelFlow() const {
    SceneObject lf = SceneObject::Instance(kLevelFlowTemplate, "LevelFlow");
    lf.id("LevelFlow");
    // These ids are the group names policeGroups() builds for 1 to 3. The order is the order of
    // the wanted stars.
    if (Has("GameManager")) lf.component("GameManager", {{"MapPolice", Refs({"MapPolice1", "MapPolice2", "MapPolice3"})}});
    if (Has("LevelsManager")) {
        // Entry 0 is null so that a stage's number is its index: Stage1 sits at index 1 and Stage4
        // at index 4. The ids match the ones stage() sets.
        Json stages = Json::array({nullptr});
        for (int s = 1; s <= 4; ++s) stages.push_back(Ref("Stage" + std::to_string(s)));
        lf.component("LevelsManager", {{"ThisWorldLevels", stages}});
    }
    return lf;
}

// Assembles the static world under one root with id "Town". Helpers that depend on a missing
// behaviour are either skipped here or write a plainer version of their object.
SceneObject TownScene::town() const {
    const WorldRecipe& r = L_.recipe();
    const int world = r.world;
    SceneObject t("Town");
    t.id("Town").comment(r.theme.name + " town of world " + std::to_string(world) + ", " + std::to_string(L_.columns()) +
                         " x " + std::to_string(L_.rows()) + " blocks; the road surface is y = 2.0");

    SceneObject ground("Ground");
    // The box is 1 thick and centred at 2.0 - 0.5 = 1.5, which puts its top face exactly at the
    // road surface. The streets mesh has no collider of its own, so this box carries everything.
    ground.mesh(TownModels::GroundMesh(world))
        .component("BoxCollider", {{"size", Vec(r.sizeX, 1, r.sizeZ)}, {"center", Vec(0, kRoadY - 0.5f, 0)}});
    t.child(ground);
    SceneObject streets("Streets");
    streets.mesh(TownModels::StreetsMesh(world));
    t.child(streets);

    // Invisible walls just outside the border buildings.
    SceneObject walls("Boundary");
    const float hx = L_.halfX(), hz = L_.halfZ(), wallH = 8;
    struct W {
        const char* name;
        bl::Vec3 pos, size;
    };
    // Walls are 2 thick and centred 1 beyond the map's edge, so their inner faces lie on the edge
    // itself. The extra 4 in length closes the corners: for a map 100 wide the north wall reaches
    // from -52 to 52, as far as the outer faces of the side walls.
    for (const W& w : {W{"WallNorth", {0, kRoadY + wallH * 0.5f, hz + 1}, {r.sizeX + 4, wallH, 2}},
                       W{"WallSouth", {0, kRoadY + wallH * 0.5f, -hz - 1}, {r.sizeX + 4, wallH, 2}},
                       W{"WallEast", {hx + 1, kRoadY + wallH * 0.5f, 0}, {2, wallH, r.sizeZ + 4}},
                       W{"WallWest", {-hx - 1, kRoadY + wallH * 0.5f, 0}, {2, wallH, r.sizeZ + 4}}}) {
        SceneObject o(w.name);
        o.at(w.pos).component("BoxCollider", {{"size", Vec(w.size)}});
        walls.child(o);
    }
    t.child(walls);
    t.child(buildings());
    t.child(trees());
    for (int k = 0; k < 3; ++k) t.child(ring(k));
    t.child(carWash());
    t.child(wayPoints());
    t.child(markers());
    t.child(bananas());
    // Groups 1 to 3 and then 0 share one numbering of parking spots, worked out anew in each call.
    // The order of the calls therefore has no effect on where cars stand.
    for (int k = 1; k <= 3; ++k) t.child(policeGroups(k));
    t.child(policeGroups(0));
    if (Has("CPICops")) t.child(policeSpawner());

    SceneObject sound("BreakingSound");
    sound.component("AudioSource", {{"clip", "synth:crash"}, {"volume", Num(0.8)}});
    t.child(sound);
    t.child(navigation());
    if (Has("Walker") && Has("RagdollController")) t.child(walkers());
    return t;
}

// Uses the mesh names stored in the layout by TownModels::WriteWorld, which assigns them even when
// it writes no files.
SceneObject TownScene::buildings() const {
    SceneObject g("Buildings");
    int n = 0;
    for (const auto& b : L_.buildings()) {
        // The layout gives the footprint along world x and z, but the collider is sized in the
        // building's own axes, so a quarter turn swaps the two. A footprint of 6 by 10 at yaw 90
        // gets a box of 10 by 6, which covers 6 by 10 once turned.
        bool turned = b.yaw == 90 || b.yaw == 270;
        float mw = turned ? b.d : b.w, md = turned ? b.w : b.d;
        // Three units per floor plus 0.4, whatever the roof style: three floors give 9.4. The
        // centre at half the height puts the box's base at road level.
        float h = static_cast<float>(b.floors) * 3.0f + 0.4f;
        SceneObject o("Building" + std::to_string(++n));
        o.at(b.position).euler({0, b.yaw, 0}).mesh(b.mesh).component(
            "BoxCollider", {{"size", Vec(mw, h, md)}, {"center", Vec(0, h * 0.5f, 0)}});
        g.child(o);
    }
    return g;
}

SceneObject TownScene::trees() const {
    const Theme& th = L_.recipe().theme;
    SceneObject g("Trees");
    int n = 0;
    for (const auto& tr : L_.trees()) {
        SceneObject o("Tree" + std::to_string(++n));
        o.at(tr.position).euler({0, tr.yaw, 0}).mesh(TownModels::TreeMesh(L_.recipe().world, tr.variant));
        // The collider is a post 0.9 square with its base at the tree's origin. Navigation treats
        // it as an obstacle, so widening it also narrows the paths beside it.
        o.component("BoxCollider", {{"size", Vec(0.9f, TownModels::kTreeHeight, 0.9f)},
                                    {"center", Vec(0, TownModels::kTreeHeight * 0.5f, 0)}});
        // The burst's cubes take the foliage colour of the tree's variant, wrapping round when
        // there are more variants than colours: variant 3 of a three-colour theme uses colour 0.
        // The theme must have at least one foliage colour.
        if (Has("ExplodeMesh"))
            o.component("ExplodeMesh", {{"cubeMaterial", "default"},
                                        {"CubeColor", Col(th.foliage[static_cast<size_t>(tr.variant) % th.foliage.size()])},
                                        {"ItsATree", true},
                                        {"ItsACopCar", false},
                                        {"RaiseWantedLevel", true}});
        g.child(o);
    }
    if (!Has("ExplodeMesh")) g.comment("each tree gets an ExplodeMesh (a tree that raises the wanted level) once that behaviour exists");
    return g;
}

// Both branches give the ring the same id and position, so the rest of the scene need not know
// which was used. The 0.01 lift keeps the ring just clear of the pavement's top.
SceneObject TownScene::ring(int k) const {
    const std::string name = kRingNames[k];
    bl::Vec3 p = L_.rings()[static_cast<size_t>(k)];
    if (ringTemplates_) {
        SceneObject copy = SceneObject::Instance("templates/people/" + name + ".json", name);
        copy.id(name).at({p.x, kPavementTop + 0.01f, p.z});
        return copy;
    }
    SceneObject o(name);
    o.id(name).tag("DropOff").at({p.x, kPavementTop + 0.01f, p.z});
    // The radius is a little under the drawn ring's 4, so a collider has to reach past the painted
    // edge before it counts as inside.
    o.component("SphereCollider", {{"isTrigger", true}, {"radius", Num(3.6)}, {"center", Vec(0, 0.3f, 0)}});
    if (Has("DropOffRing"))
        o.component("DropOffRing", {{"BlueManMat", kPassengerMaterials[0]},
                                    {"OrangeManMat", kPassengerMaterials[1]},
                                    {"PupleManMat", kPassengerMaterials[2]},
                                    {"isBlue", k == 0},
                                    {"isOrange", k == 1},
                                    {"isPurple", k == 2},
                                    {"MyRend", Ref(name + "/Marking")},
                                    {"RunToDestination", Ref(name + "/RunToDestination")}});
    // The scale works out as 8 / 0.64 = 12.5, which brings the ring sprite to the 8 unit width of
    // the rim. It follows kRingRadius, so both change together; the trigger radius above is a
    // separate number.
    SceneObject marking("Marking");
    // The ring shape lies flat on the square, 8 units across, tinted in the ring's colour.
    marking.at({0, 0.02f, 0}).euler({90, 0, 0}).scale(2 * TownModels::kRingRadius / 0.64f)
        .component("SpriteRenderer", {{"sprite", "shape:ring"}, {"color", Col(RingColor(k))}});
    SceneObject rim("Rim");
    rim.mesh("DropRingRim");
    // An empty object at the ring's centre. It exists so that DropOffRing has a place to refer to.
    SceneObject run("RunToDestination");
    o.child(marking).child(rim).child(run);
    return o;
}

// Everything here is in the wash's own axes, with the street along z, and the yaw turns the whole
// to fit a street along x. The trigger ends 0.5 short of each road edge and covers the middle half
// of the length: 5 units of a wash 10 long.
SceneObject TownScene::carWash() const {
    const auto& cw = L_.carWash();
    SceneObject o("CarWash");
    o.id("CarWash").at(cw.position).euler({0, cw.yaw, 0}).mesh(TownModels::CarWashMesh(L_.recipe().world));
    // The bus drives through this volume; the walls beside it are solid.
    o.component("BoxCollider", {{"isTrigger", true}, {"size", Vec(cw.width - 1, 3, cw.length * 0.5f)}, {"center", Vec(0, 1.5f, 0)}});
    if (Has("CopWash"))
        o.component("CopWash", {{"SplashWaterFx", Ref("CarWash/SplashWaterFx")}, {"LoseCopsMessage", Ref("CarWash/LoseCopsMessage")}});
    else
        o.comment("CopWash goes here (SplashWaterFx and LoseCopsMessage are the children) once that behaviour exists");
    // The walls are 0.6 thick and centred 0.3 outside the road's edges, so their inner faces meet
    // the edges and the full road width stays open.
    for (float s : {-1.0f, 1.0f}) {
        SceneObject wall(s < 0 ? "WallLeft" : "WallRight");
        wall.at({s * (cw.width * 0.5f + 0.3f), 0, 0})
            .component("BoxCollider", {{"size", Vec(0.6f, 3.6f, cw.length)}, {"center", Vec(0, 1.8f, 0)}});
        o.child(wall);
    }
    SceneObject splash("SplashWaterFx");
    splash.active(false);
    // Two columns of three sprays. The remainder of k picks the side, and the integer half picks
    // the step: 0, 1, 2 give heights 1.2, 1.9, 2.6 and z of -2, 0, 2. So k = 5 is on the right, at
    // height 2.6 and z = 2.
    for (int k = 0; k < 6; ++k) {
        SceneObject drop("Spray" + std::to_string(k + 1));
        float side = k % 2 ? 1.0f : -1.0f;
        drop.at({side * (cw.width * 0.5f - 1.2f), 1.2f + 0.7f * static_cast<float>(k / 2), -2.0f + 2.0f * static_cast<float>(k / 2)})
            .scale({1.4f, 0.9f, 1.4f})
            .mesh("primitive:sphere:10", "WashWater");
        splash.child(drop);
    }
    SceneObject message("LoseCopsMessage");
    message.active(false).at({0, 7.5f, 0}).scale(5)
        .component("SpriteRenderer", {{"sprite", "shape:arrow"}, {"color", Col(Hex("#ffd23f"))}});
    o.child(splash).child(message);
    return o;
}

// Links are stored in the layout as indices into this same list and are turned into ids here, so
// they work whatever the order of the objects in the scene.
SceneObject TownScene::wayPoints() const {
    SceneObject g("WayPoints");
    const auto& wps = L_.wayPoints();
    const bool linked = Has("WaypointLinked");
    for (const auto& w : wps) {
        SceneObject o(w.id);
        o.id(w.id).tag("wayPoint").at(w.position);
        o.component("BoxCollider", {{"isTrigger", true}, {"size", Vec(2.5f, 3, 2.5f)}, {"center", Vec(0, 1.5f, 0)}});
        // The marker shows in the editor's sense only: WaypointLinked switches it off when play
        // starts, and until that behaviour exists it starts off.
        o.component("MeshFilter", {{"mesh", "primitive:cylinder:8"}});
        o.component("MeshRenderer", {{"material", "TownMarker"}}, linked);
        std::vector<std::string> links;
        for (int i : w.links) links.push_back(wps[static_cast<size_t>(i)].id);
        if (linked) {
            o.component("WaypointLinked", {{"LinkedWays", Refs(links)}});
        } else {
            std::string c = "links:";
            for (const auto& l : links) c += " " + l;
            o.comment(c);
        }
        g.child(o);
    }
    if (!linked) g.comment("patrol waypoints at the crossings; each lists its neighbours in \"$comment\" until WaypointLinked exists");
    return g;
}

// Chaser spawn points and walker points carry ids because policeSpawner() and walkers() refer to
// them singly by name. Route points get none; their parent alone has an id, and rivals() reads the
// positions straight from the layout.
SceneObject TownScene::markers() const {
    SceneObject g("Markers");
    SceneObject spawns("ChaserSpawnPoints");
    spawns.id("ChaserSpawnPoints").comment("chasers are created at these points (CPICops.Chasers)");
    for (const auto& m : L_.chaserSpawns()) {
        SceneObject o(m.name);
        o.id(m.name).at(m.position).euler({0, m.yaw, 0});
        spawns.child(o);
    }
    SceneObject route("AiBusRoutePoints");
    route.id("AiBusRoutePoints");
    for (const auto& m : L_.routePoints()) {
        SceneObject o(m.name);
        o.at(m.position);
        route.child(o);
    }
    SceneObject walk("WalkerPoints");
    walk.id("WalkerPoints").comment("street walkers stroll between these points (Walker.Points)");
    for (const auto& m : L_.walkerPoints()) {
        SceneObject o(m.name);
        o.id(m.name).at(m.position);
        walk.child(o);
    }
    g.child(spawns).child(route).child(walk);
    return g;
}

// Marker names double as scene ids, so they must be unique across the scene and not just among the
// bananas.
SceneObject TownScene::bananas() const {
    SceneObject g("Bananas");
    g.id("Bananas");
    std::vector<std::string> ids;
    const bool behaviour = Has("Banana");
    for (const auto& m : L_.bananaSpots()) {
        SceneObject o(m.name);
        o.id(m.name).active(false).at(m.position);
        o.component("BoxCollider", {{"isTrigger", true}, {"size", Vec(1.6f, 2, 1.6f)}, {"center", Vec(0, 1, 0)}});
        o.component("AudioSource", {{"clip", "synth:coin"}});
        if (behaviour) {
            // The pick-up animation, played when the banana enables its animator: the fruit
            // jumps up and shrinks away.
            Json pick = {{"name", "PickUp"},
                         {"default", true},
                         {"clip",
                          {{"length", 0.6},
                           {"tracks", Json::array({{{"path", "InnerBanana"}, {"property", "position"},
                                                    {"keys", Json::array({Json::array({0, 0, 0.45, 0}), Json::array({0.6, 0, 3, 0})})}},
                                                   {{"path", "InnerBanana"}, {"property", "scale"},
                                                    {"keys", Json::array({Json::array({0, 1, 1, 1}), Json::array({0.2, 1.4, 1.4, 1.4}),
                                                                          Json::array({0.6, 0, 0, 0})})}}})}}}};
            o.component("Animator", {{"controller", {{"states", Json::array({pick})}}}}, false);
            o.component("Banana", {{"InnerBanana", Ref(m.name + "/InnerBanana")}});
        }
        SceneObject inner("InnerBanana");
        // The resting height of 0.45 is also the first position key of the pick-up clip. Keep the
        // two equal, or the fruit jumps when the animation begins.
        inner.at({0, 0.45f, 0}).euler({0, 0, 90}).mesh("Banana");
        o.child(inner);
        g.child(o);
        ids.push_back(m.name);
    }
    if (Has("BananaRandom"))
        g.component("BananaRandom", {{"gameObjects", Refs(ids)}, {"BananasAllowed", 6}});
    else
        g.comment("banana spots, all inactive; BananaRandom switches six of them on once it exists");
    return g;
}

// The id must be unique in the scene: the lamps, glows and alert volumes are referred to by paths
// that start with it. The object's own name is the same for all cars.
SceneObject TownScene::policeCar(const std::string& id, bl::Vec3 position, float yaw) const {
    SceneObject car("PoliceCar");
    car.id(id).at(position).euler({0, yaw, 0}).mesh("PoliceCar");
    car.component("BoxCollider", {{"size", Vec(2, 1.6f, 4.4f)}, {"center", Vec(0, 0.8f, 0)}});
    // Kinematic and without gravity, so collisions and falling do not move the car; its position
    // has to be set by a behaviour.
    car.component("RigidBody", {{"isKinematic", true}, {"useGravity", false}, {"mass", 1200}});
    SceneObject bar("LightBar");
    bar.at({0, 1.62f, -0.2f});
    struct Lamp {
        const char* name;
        float x;
        const char* mat;
        bl::Color glow;
    };
    for (const Lamp& l : {Lamp{"RedLight", -0.3f, "PoliceLightRed", bl::Color{1, 0.15f, 0.1f, 0.8f}},
                          Lamp{"BlueLight", 0.3f, "PoliceLightBlue", bl::Color{0.2f, 0.4f, 1, 0.8f}}}) {
        SceneObject lamp(l.name);
        lamp.at({l.x, 0, 0}).scale({0.42f, 0.16f, 0.26f}).mesh("primitive:cube", l.mat);
        // Cuts the five letters of "Light" off the lamp's name: "RedLight" becomes "RedGlow". Lamp
        // names must keep that ending, since the CopLights references below spell out the results.
        SceneObject glow(std::string(l.name).substr(0, std::string(l.name).size() - 5) + "Glow");
        glow.at({l.x, 0.25f, 0}).scale(2.2f)
            .component("SpriteRenderer", {{"sprite", "shape:circle"}, {"color", Col(l.glow)}});
        bar.child(lamp).child(glow);
    }
    if (Has("CopLights"))
        bar.component("CopLights", {{"BlueLight", Ref(id + "/LightBar/BlueLight")},
                                    {"RedLight", Ref(id + "/LightBar/RedLight")},
                                    {"BlueGlow", Ref(id + "/LightBar/BlueGlow")},
                                    {"RedGlow", Ref(id + "/LightBar/RedGlow")}});
    car.child(bar);
    const float radii[3] = {6, 9, 12};
    // Three nested trigger spheres of radius 6, 9 and 12, of which just the smallest is on at the
    // start. MoveToWaypoint holds references to all three.
    for (int k = 0; k < 3; ++k) {
        SceneObject a("AlertRadius" + std::to_string(k + 1));
        a.tag("PoliceRadius").active(k == 0)
            .component("SphereCollider", {{"isTrigger", true}, {"radius", Num(radii[k])}});
        car.child(a);
    }
    if (Has("MoveToWaypoint"))
        car.component("MoveToWaypoint", {{"AlertRadius1", Ref(id + "/AlertRadius1")},
                                         {"AlertRadius2", Ref(id + "/AlertRadius2")},
                                         {"AlertRadius3", Ref(id + "/AlertRadius3")}});
    // Patrol and map police cars cannot be smashed; only the chaser template carries a burst.
    return car;
}

// Group 0 is the standard patrol and starts active; groups 1 to 3 start inactive. No record of
// taken spots is kept between calls: the same layout yields the same list in the same order, and
// each group reads its own places in it.
SceneObject TownScene::policeGroups(int which) const {
    // Cars start halfway along inner streets, facing along them, each on a street of its own
    // and away from the bus's start and the car wash; a patrol car heads for the nearest
    // waypoint and roams the graph from there.
    const auto& xs = L_.roadX();
    const auto& zs = L_.roadZ();
    std::vector<std::pair<bl::Vec3, float>> spots;
    // The start is measured at road height, because the bus's own height would otherwise add to
    // the distance. A spot exactly 8 away is refused.
    auto clear = [&](bl::Vec3 p) {
        return bl::Distance(p, {L_.busStart().x, kRoadY, L_.busStart().z}) > 8 && bl::Distance(p, L_.carWash().position) > 8;
    };
    // Streets along x. The first and last lines are the outer ring road and are skipped, so with
    // five lines j runs over 1, 2 and 3. Yaw 90 faces the car along x.
    for (size_t j = 1; j + 1 < zs.size(); ++j)
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            bl::Vec3 p{(xs[i] + xs[i + 1]) * 0.5f, kRoadY, zs[j]};
            if (clear(p)) spots.push_back({p, 90.0f});
        }
    // The same for streets along z, where yaw 0 already faces along the street.
    for (size_t i = 1; i + 1 < xs.size(); ++i)
        for (size_t j = 0; j + 1 < zs.size(); ++j) {
            bl::Vec3 p{xs[i], kRoadY, (zs[j] + zs[j + 1]) * 0.5f};
            if (clear(p)) spots.push_back({p, 0.0f});
        }
    // Eight cars (two per group) over the spots, scattered by a step that shares no factor
    // with their number, so no two cars share a spot while there are at least eight.
    const size_t n = spots.size();
    if (n < 8) throw std::runtime_error("town recipe " + L_.recipe().scene + ": too few inner streets for eight police cars");
    // Starting just past half the list puts neighbouring numbers far apart. With 12 spots the step
    // is 7, which already shares no factor; with 10 it starts at 6 and moves on to 7. The search
    // ends at n + 1 at the latest.
    size_t stride = n / 2 + 1;
    while (std::gcd(stride, n) != 1) ++stride;
    const std::string name = which == 0 ? "StandardCops" : "MapPolice" + std::to_string(which);
    SceneObject g(name);
    g.id(name);
    if (which > 0) g.active(false);
    for (int c = 0; c < 2; ++c) {
        // Cars are numbered 0 to 7 across the groups, two to each. With 12 spots and a step of 7,
        // group 0 takes spots 0 and 7, group 1 takes 2 and 9, group 2 takes 4 and 11, and group 3
        // takes 6 and 1.
        size_t idx = ((static_cast<size_t>(which) * 2 + static_cast<size_t>(c)) * stride) % n;
        g.child(policeCar(name + "_Car" + std::to_string(c + 1), spots[idx].first, spots[idx].second));
    }
    g.comment(which == 0 ? "the standard patrol cars (CPICops.StandardCops)"
                         : "switched on by the wanted stars (GameManager.MapPolice entry " + std::to_string(which - 1) + ")");
    return g;
}

SceneObject TownScene::policeSpawner() const {
    // Chasers come in at the spawn points on the outer ring road as the wanted level climbs.
    SceneObject g("PoliceSpawner");
    std::vector<std::string> spawns;
    for (const auto& m : L_.chaserSpawns()) spawns.push_back(m.name);
    // The spawn names are the ids set in markers(), and StandardCops is the id of police group 0.
    // The navigator is written as null when the chaser template is absent, so the scene does not
    // name a file that is not there.
    g.component("CPICops", {{"StandardCops", Ref("StandardCops")},
                            {"Chasers", Refs(spawns)},
                            {"PoliceNavigator", chaserTemplate_ ? TemplateRef(kChaserTemplate) : Json(nullptr)}});
    if (!chaserTemplate_) g.comment("PoliceNavigator references templates/police/PoliceNavigator.json once the chaser template exists");
    return g;
}

SceneObject TownScene::navigation() const {
    // Built from the static solid colliders: the ground box is the walkable surface at y = 2.0,
    // buildings, trees, the car wash walls and the boundary are obstacles. The agent radius is
    // half a bus's width: the rivals and the autopilot drive buses along these paths, so no path
    // leads through a gap a bus cannot pass (between a wash wall and a tree or a building, an
    // alley); chasers and walkers, narrower, keep further off the walls than they need.
    SceneObject nav("NavMesh");
    // A radius of 1.35 stands for a bus 2.7 wide, so gaps narrower than about that are closed to
    // paths. The walkers' own agents use 0.35, but they still walk on this mesh.
    nav.component("NavigationMesh", {{"agentRadius", Num(1.35)},
                                     {"agentHeight", Num(2.0)},
                                     {"maxClimb", Num(0.4)},
                                     {"maxSlope", Num(45)},
                                     {"cellSize", Num(0.4)},
                                     {"cellHeight", Num(0.1)}});
    return nav;
}

SceneObject TownScene::walkers() const {
    // Pedestrians strolling around the blocks: each walks between the four pavement corners of
    // one block. A walking figure with the ragdoll rig, a navigation agent, a trigger volume
    // and the sound of being struck.
    auto swing = [](const std::string& path, float amount, bool opposite) {
        // Three keys, each a time followed by x, y and z angles. A limb swings from a to -a and
        // back in 0.8 seconds, and the last key equals the first, so the loop has no jerk. For 25
        // the opposite limb runs -25, 25, -25.
        float a = opposite ? -amount : amount;
        return Json{{"path", path},
                    {"property", "rotation"},
                    {"keys", Json::array({Json::array({0, a, 0, 0}), Json::array({0.4, -a, 0, 0}), Json::array({0.8, a, 0, 0})})}};
    };
    // Track paths follow the figure's bone tree: bone 5 hangs from bone 0, bones 1 and 3 from bone
    // 0, bones 6 and 9 from bone 5. Bones 1 and 9 swing together, and 3 and 6 against them. A
    // change to the rig's hierarchy must be repeated here.
    const std::string hips = FigureModel::kBoneNames[0], spine = hips + "/" + FigureModel::kBoneNames[5];
    Json walk = {{"name", "Walk"},
                 {"default", true},
                 {"clip",
                  {{"length", 0.8},
                   {"loop", true},
                   {"tracks", Json::array({swing(hips + "/" + FigureModel::kBoneNames[1], 25, false),
                                           swing(hips + "/" + FigureModel::kBoneNames[3], 25, true),
                                           swing(spine + "/" + FigureModel::kBoneNames[6], 20, true),
                                           swing(spine + "/" + FigureModel::kBoneNames[9], 20, false)})}}}};
    const auto& points = L_.walkerPoints();
    SceneObject g("Walkers");
    // Walker points come in runs of four, one run for each block. With fewer than four points
    // there are no blocks, the count is 0, and the loop with its division by the number of blocks
    // is not entered.
    const int blocks = static_cast<int>(points.size() / 4);
    const int count = std::min(8, blocks);
    for (int k = 0; k < count; ++k) {
        // Steps through the blocks five at a time to spread the walkers over the town: with 12
        // blocks they get 0, 5, 10, 3, 8, 1, 6 and 11.
        int b = (k * 5) % blocks;
        std::string id = "Walker" + std::to_string(k + 1);
        FigureModel::Options o;
        o.idPrefix = id + "_";
        o.ragdoll = true;
        // Muted greens (moss, pine, sage, olive), so walkers never pass for passengers: none
        // of them comes near a passenger colour in sun or shade, with any colour vision (greys,
        // browns, slates and mauves all do for one vision or another).
        const char* clothes[4] = {"color:#486048", "color:#3c5143", "color:#608860", "color:#507050"};
        o.material = clothes[k % 4];
        SceneObject w = FigureModel::Build(id, o);
        // On the walkers' layer: the chaser's catch box leaves it out, so only its body strikes.
        w.id(id).layer(kWalkerLayer).at(points[static_cast<size_t>(b * 4)].position);
        w.component("NavAgent", {{"speed", Num(1.8)}, {"radius", Num(0.35)}, {"height", Num(1.85)}});
        w.component("Animator", {{"controller", {{"states", Json::array({walk})}}}});
        w.component("AudioSource", {{"clip", "synth:hit"}});
        w.component("CapsuleCollider", {{"isTrigger", true}, {"radius", Num(0.4)}, {"height", Num(1.85)}, {"center", Vec(0, 0.93f, 0)}});
        w.component("RagdollController");
        Json refs = Json::array();
        // Block 5 owns points 20 to 23. The walker was placed on the first of them, so it starts
        // at a point on its own round.
        for (int c = 0; c < 4; ++c) refs.push_back(Ref(points[static_cast<size_t>(b * 4 + c)].name));
        w.component("Walker", {{"Points", refs}});
        g.child(w);
    }
    return g;
}

// The stage's root starts inactive and carries the id that LevelFlow's LevelsManager lists, so
// passengers, pools and hints come and go with it.
SceneObject TownScene::stage(const TownLayout::Stage& st) const {
    const std::string sname = "Stage" + std::to_string(st.stage);
    SceneObject s(sname);
    s.id(sname).active(false).comment("level " + std::to_string(st.level) + " on the first visit: target " +
                                      std::to_string(DeliveryTarget(st.level)) + ", " + std::to_string(st.passengers()) +
                                      " waiting passengers in " + std::to_string(st.pools.size()) + " pools");
    // Takes the first colours from the shared list: two colours mean blue and orange. The number
    // must not exceed three, the length of that list.
    const int colours = ColoursOnLevel(st.level);
    Json mats = Json::array();
    for (int c = 0; c < colours; ++c) mats.push_back(kPassengerMaterials[c]);
    // The list of materials is written on a passenger when the real passenger template was
    // generated in this run and the component type exists. The pool's own chooser depends on its
    // type alone.
    const bool pool = Has("MultiChoiceOnOff"), choice = realPassengers_ && Has("MulitChoice");
    for (const auto& p : st.pools) {
        SceneObject g("Pool" + p.place);
        std::vector<std::string> ids;
        int k = 0;
        for (const bl::Vec3& spot : p.spots) {
            // Stage, place and a count from 1 make the id: the third passenger at B2N in stage 2
            // is S2_B2N_3. The stage number keeps ids apart when two stages use the same place.
            std::string id = "S" + std::to_string(st.stage) + "_" + p.place + "_" + std::to_string(++k);
            SceneObject man = SceneObject::Instance(kPassengerTemplate, "WaitingPassenger");
            man.id(id).at(spot).euler({0, p.facing, 0});
            if (choice) man.component("MulitChoice", {{"ManMaterials", mats}});
            g.child(man);
            ids.push_back(id);
        }
        if (pool) g.component("MultiChoiceOnOff", {{"gameObjectsArray", Refs(ids)}});
        s.child(g);
    }
    if (st.tutorial) {
        const auto& first = st.pools.front();
        // The arrow hangs over the middle passenger of the first pool: index 2 of five spots, and
        // also of four. A tutorial stage therefore needs at least one pool, and that pool at least
        // one spot.
        bl::Vec3 at = first.spots[first.spots.size() / 2];
        bl::Vec3 blue = L_.rings()[0];
        SceneObject tut("Tutorial");
        SceneObject pick("PickUpHint");
        pick.active(false).at({at.x, at.y + 4.0f, at.z}).scale(3)
            .component("SpriteRenderer", {{"sprite", "shape:arrow"}, {"color", Col(Hex("#4dff73"))}});
        // The words are a child of the arrow, so switching the hint object on or off shows or
        // hides both together.
        pick.child(HintWords("PickUpHint", "PICK UP THE WAITING PEOPLE"));
        SceneObject drop("DropOffHint");
        drop.active(false).at({blue.x, kPavementTop + 5.0f, blue.z}).scale(4)
            .component("SpriteRenderer", {{"sprite", "shape:arrow"}, {"color", Col(RingColor(0))}});
        drop.child(HintWords("DropOffHint", "DRIVE INTO THE RING OF THEIR COLOUR AND STAY"));
        // Both paths start from the stage's id and spell out the names of the objects above, so
        // renaming Tutorial or a hint means changing them here too.
        if (Has("TutLevel"))
            tut.component("TutLevel", {{"PickUp", Ref(sname + "/Tutorial/PickUpHint")}, {"DropOff", Ref(sname + "/Tutorial/DropOffHint")}});
        tut.child(pick).child(drop);
        s.child(tut);
    }
    return s;
}

SceneObject TownScene::playerBus() const {
    bl::Vec3 p = L_.busStart();
    SceneObject bus = SceneObject::Instance(kPlayerBusTemplate, "PlayerBus");
    // Rounding is done in double to four decimals, so that a float's tail does not reach the file:
    // 12.3f widens to about 12.30000019 and is written as 12.3. The height is passed as the double
    // constant for the same reason.
    bus.id("PlayerBus").tag("bus").atExact(std::round(p.x * 1e4) / 1e4, kBusY, std::round(p.z * 1e4) / 1e4);
    // The pick-up sound plays at the camera (set here: the template cannot reference it).
    if (Has("CollectRiders")) bus.component("CollectRiders", {{"Cam", Ref("MainCamera")}});
    return bus;
}

// Picks the places greedily, one rival at a time, so each choice depends on those before it. With
// no route points the loop does not run and the group is left without buses.
SceneObject TownScene::rivals() const {
    // The three rivals wait, inactive, on route points far from the player's start and from
    // each other; BusGroupOn lets them out at the first tap from level 3 on.
    const auto& points = L_.routePoints();
    std::vector<bl::Vec3> chosen;
    const bl::Vec3 start = L_.busStart();
    for (int k = 0; k < 3 && !points.empty(); ++k) {
        float best = -1;
        bl::Vec3 at = points.front().position;
        for (const auto& m : points) {
            // A point's score is its distance to the nearest of the start and the places already
            // taken, and the highest score wins. A point 60 from the start but 10 from a chosen
            // rival scores 10 and loses to one that is 40 and 35 away, which scores 35. On a tie
            // the earlier point stays.
            float d = bl::Distance(m.position, start);
            for (const bl::Vec3& c : chosen) d = std::min(d, bl::Distance(m.position, c));
            if (d > best) best = d, at = m.position;
        }
        chosen.push_back(at);
    }
    SceneObject g("AiBuses");
    g.id("AiBuses");
    Json refs = Json::object();
    for (size_t k = 0; k < chosen.size(); ++k) {
        // The number picks the template file, the scene id and the key in BusGroupOn, so RivalBus1
        // is held under "Bus1".
        const std::string name = "RivalBus" + std::to_string(k + 1);
        SceneObject bus = SceneObject::Instance("templates/rivals/" + name + ".json", name);
        bus.id(name).active(false).atExact(chosen[k].x, kBusY, chosen[k].z);
        SceneObject tag = SceneObject::Instance("templates/rivals/NameTag.json", "NameTag");
        tag.id(name + "Tag").component("AiNames", {{"BusGroup", Ref("AiBuses")}});
        bus.child(tag);
        g.child(bus);
        refs["Bus" + std::to_string(k + 1)] = Ref(name);
    }
    // The group object itself stays active while its buses start inactive, so its behaviours can
    // be running before any bus is let out.
    g.component("BusGroupOn", refs).component("GetNameList", {{"assetNames", "RivalNames"}});
    return g;
}

SceneObject TownScene::camera() const {
    // CameraFollow keeps the camera 19.5 behind the bus (on -z) at its own height; from 21 up
    // it looks down at the bus at 47 degrees.
    bl::Vec3 p = L_.busStart();
    // The position and the pitch both come from these two offsets, so changing one still leaves
    // the camera aimed at the bus's origin. It starts at about y = 23.34, 19.5 behind the start.
    const float up = 21, back = 19.5f;
    float pitch = std::atan2(up, back) * bl::kRad2Deg;
    SceneObject cam("Main Camera");
    // The id is what the bus's CollectRiders refers to for its sound, and the follow behaviour
    // below refers back to the bus.
    cam.id("MainCamera").tag("MainCamera").at({p.x, static_cast<float>(kBusY) + up, p.z - back}).euler({pitch, 0, 0});
    cam.component("Camera", {{"backgroundColor", Col(L_.recipe().theme.sky)}, {"fieldOfView", 50}, {"farClipPlane", 400}});
    if (Has("CameraFollow")) cam.component("CameraFollow", {{"ThePlayer", Ref("PlayerBus")}});
    return cam;
}

}  // namespace contentgen
