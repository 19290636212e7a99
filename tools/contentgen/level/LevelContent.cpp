// Content module "level": the level-flow template every world scene includes (the behaviours of
// the level loop on its root, and the whole user-interface canvas), the boot object, the two
// emoji templates, and the pictures they use (star rows, hand, emoji faces).
//
// Layout is in canvas units of a 1080 x 1920 portrait reference screen, origin bottom-left.
// Objects later in the canvas draw and take presses on top of earlier ones, so the full-screen
// start control comes before the bottom panel's buttons and the result panels come last.
#include <initializer_list>
#include <cmath>
#include <string>
#include <vector>

#include "AssetWriter.h"
#include "bus/UpgradeButtons.h"
#include "common/JsonValues.h"
#include "common/Picture.h"
#include "common/SceneObject.h"

namespace contentgen {
namespace {

using bl::Color;

const Color kWhite = Color::white();
const Color kPanel = Hex("#1f2a44", 0.9f);
const Color kPanelSolid = Hex("#243152");
const Color kDim{0, 0, 0, 0.6f};
const Color kGold = Hex("#ffc83d");
const Color kGreen = Hex("#3ec95c");
const Color kRed = Hex("#e8453c");
const Color kGrey = Hex("#8a8f9c");
const Color kBarBack = Hex("#0f1626", 0.85f);
// Invisible, but an Image in this colour can still be a press target when its raycast flag is set,
// which is what the start control relies on.
const Color kClear{1, 1, 1, 0};

const std::string kLevelFlow = "templates/level/LevelFlow.json";

Json V2(float x, float y) { return Json::array({Num(x), Num(y)}); }

// A user-interface object: anchors, pivot, position from the anchor point, size beyond the span.
SceneObject Ui(const std::string& name, float ax0, float ay0, float ax1, float ay1, float px, float py, float x,
               float y, float w, float h) {
    SceneObject o(name);
    // On an axis where both anchors coincide, the size is the plain width or height; where they
    // differ, it is added to the span between them. TopLeftPanel has anchors 0 to 1 across and 1
    // to 1 down with size 0 by 300: as wide as its parent and 300 high.
    o.component("UIRect", {{"anchorMin", V2(ax0, ay0)},
                           {"anchorMax", V2(ax1, ay1)},
                           {"pivot", V2(px, py)},
                           {"anchoredPosition", V2(x, y)},
                           {"sizeDelta", V2(w, h)}});
    return o;
}
// Anchored at one point of the parent (ax, ay), pivot there too.
SceneObject At(const std::string& name, float ax, float ay, float x, float y, float w, float h) {
    // With the pivot on the anchor, the offset is the gap from that edge or corner. From the right
    // or top it must be negative to move inwards: the upgrade panel's close button uses (1, 1)
    // with -24, -24.
    return Ui(name, ax, ay, ax, ay, ax, ay, x, y, w, h);
}
// Stretched over the parent, inset by `inset` on every side.
SceneObject Fill(const std::string& name, float inset = 0) {
    // The inset is taken from both sides, hence the factor 2: an inset of 6 inside the 640 by 60
    // progress back leaves a bar of 628 by 48.
    return Ui(name, 0, 0, 1, 1, 0.5f, 0.5f, 0, 0, -2 * inset, -2 * inset);
}

Json ImageFields(Color c, const std::string& sprite = "", bool raycast = false) {
    Json f = {{"color", Col(c)}, {"raycastTarget", raycast}};
    if (!sprite.empty()) f["sprite"] = sprite;
    return f;
}
SceneObject& Img(SceneObject& o, Color c, const std::string& sprite = "", bool raycast = false) {
    return o.component("Image", ImageFields(c, sprite, raycast));
}
SceneObject& Label(SceneObject& o, const std::string& text, int size, Color c = kWhite, bool bold = true,
                   const std::string& align = "center") {
    return o.component("TextLabel",
                       {{"text", text}, {"fontSize", size}, {"color", Col(c)}, {"alignment", align}, {"bold", bold}});
}
SceneObject TextObj(const std::string& name, float ax, float ay, float x, float y, float w, float h,
                    const std::string& text, int size, Color c = kWhite) {
    SceneObject o = At(name, ax, ay, x, y, w, h);
    Label(o, text, size, c);
    return o;
}
// A button bound to an operation of a component on the template's root; `alsoCall` lists the
// further operations a press calls, as the button's `alsoCall` entries.
SceneObject ButtonObj(const std::string& name, float ax, float ay, float x, float y, float w, float h, Color c,
                      const std::string& component, const std::string& operation, const std::string& text,
                      int size, Json alsoCall = Json::array()) {
    SceneObject b = At(name, ax, ay, x, y, w, h);
    b.id(name);
    Img(b, c, "shape:rounded", true);
    Json button = {{"target", Ref("levelFlow")}, {"component", component}, {"operation", operation}};
    if (!alsoCall.empty()) button["alsoCall"] = alsoCall;
    b.component("Button", button);
    SceneObject l = Fill(name + "Label");
    Label(l, text, size);
    b.child(l);
    return b;
}

// An inline animator controller.
// Lists are taken as lists, not as Json values: a one-element braced Json is an array to one
// compiler and the element itself to another.
Json ListOf(std::initializer_list<Json> items) {
    Json list = Json::array();
    for (const Json& it : items) list.push_back(it);
    return list;
}
Json Controller(std::initializer_list<Json> states) { return Json{{"states", ListOf(states)}}; }
// The path names the animated object relative to the one carrying the animator, and an empty path
// is that object itself. Renaming a child such as WantedLevelBar therefore means changing its
// tracks too.
Json Track(const std::string& path, const std::string& property, std::initializer_list<Json> keys) {
    return Json{{"path", path}, {"property", property}, {"keys", ListOf(keys)}};
}
Json Key(float t, std::vector<float> v) {
    // Time first, then the values in one flat array: Key(0.15f, {1.3f, 1.3f, 1}) becomes [0.15,
    // 1.3, 1.3, 1]. The number of values has to suit the property: three for scale, two for
    // anchoredPosition, four for color, one for active.
    Json k = Json::array({Num(t)});
    for (float x : v) k.push_back(Num(x));
    return k;
}

// ---- Pictures ----

std::vector<float> StarPolygon(float cx, float cy, float outer, float inner) {
    std::vector<float> xy;
    // Ten points 36 degrees apart, alternating between tips and notches. The start at -90 degrees
    // points up because y runs down: with centre (50, 53) and outer radius 47 the first tip is at
    // (50, 6), and the notch after it, at radius 20, near (61.8, 36.8).
    for (int i = 0; i < 10; ++i) {
        float r = (i % 2 == 0) ? outer : inner;
        double a = -M_PI / 2 + i * M_PI / 5;
        xy.push_back(cx + r * static_cast<float>(std::cos(a)));
        xy.push_back(cy + r * static_cast<float>(std::sin(a)));
    }
    return xy;
}

// Five stars in a row: the wanted display fills it from the left, one star per fifth.
std::string StarRow(Color fill, Color edge) {
    Picture p(500, 100);
    for (int i = 0; i < 5; ++i) {
        // One star per 100-pixel cell, so a horizontal fill of 0.2 uncovers exactly one star and
        // 0.4 two. A tip reaches about 45 pixels sideways from the centre, which keeps it inside
        // its own cell.
        float cx = 50 + 100 * i;
        // The larger star goes first; the smaller one drawn over it leaves the rim visible as an
        // outline.
        p.polygon(StarPolygon(cx, 53, 47, 20), edge);
        p.polygon(StarPolygon(cx, 53, 39, 16), fill);
    }
    return p.png();
}

// A hand pointing down with its index finger, as a finger touches the screen: the steering hint
// sweeps it to and fro, and level 2's hint bobs it over the UPGRADES button. Drawn twice, a dark
// outline under the skin, so it reads on the road and on the buttons alike.
std::string HandArrow() {
    Picture p(96, 128);
    const auto hand = [&p](float grow, Color c, Color cuff) {
        const float g = grow;
        p.roundedRect(38 - g, 56 - g, 58 + g, 124 + g, 10 + g, c);   // the index finger, tip down
        p.roundedRect(20 - g, 20 - g, 80 + g, 76 + g, 16 + g, c);    // the palm
        p.roundedRect(56 - g, 58 - g, 70 + g, 90 + g, 7 + g, c);     // the curled fingers
        p.roundedRect(68 - g, 56 - g, 82 + g, 84 + g, 7 + g, c);
        p.polygon({24 - g, 40, 8 - g, 70 + g, 18, 78 + g, 34 + g, 58}, c);  // the thumb
        p.roundedRect(22 - g, 0, 78 + g, 24 + g, 4 + g, cuff);      // the sleeve's cuff
    };
    const Color outline = Hex("#2b1d0e");
    hand(4, outline, outline);
    hand(0, Hex("#ffd7b0"), Hex("#3d7bd9"));
    return p.png();
}

std::string EmojiFace(bool cop) {
    Picture p(128, 128);
    Color face = cop ? Hex("#ffd23f") : Hex("#ff5a3c");
    // A dark disc of radius 56 under a face of radius 52 gives a 4-pixel outline.
    p.circle(64, 68, 56, Hex("#3a2a10"));
    p.circle(64, 68, 52, face);
    if (cop) {
        p.roundedRect(18, 6, 110, 36, 10, Hex("#1d3f9a"));
        p.rect(10, 32, 118, 42, Hex("#0f2560"));
        p.circle(64, 22, 8, kGold);
        p.circle(44, 66, 7, Hex("#3a2a10"));
        p.circle(84, 66, 7, Hex("#3a2a10"));
        p.roundedRect(44, 92, 84, 100, 4, Hex("#3a2a10"));
    } else {
        // The brows slope down towards the middle, from y = 46 at the outer end to 58 at the inner
        // one, and that slant makes the face look angry.
        p.polygon({28, 46, 56, 58, 54, 64, 26, 52}, Hex("#3a2a10"));
        p.polygon({100, 46, 72, 58, 74, 64, 102, 52}, Hex("#3a2a10"));
        p.circle(44, 72, 7, Hex("#3a2a10"));
        p.circle(84, 72, 7, Hex("#3a2a10"));
        p.roundedRect(40, 96, 88, 104, 4, Hex("#3a2a10"));
    }
    return p.png();
}

// ---- The canvas ----

SceneObject TopLeftPanel() {
    SceneObject top = Ui("TopLeftPanel", 0, 1, 1, 1, 0.5f, 1, 0, 0, 0, 300);
    top.id("topLeftPanel");

    SceneObject cash = At("CashBox", 0, 1, 30, -40, 320, 96);
    Img(cash, kPanel, "shape:rounded");
    // Anchored to the left edge but with the pivot in its centre, so x = 50 places the middle of
    // the coin, which covers 14 to 86 of the box.
    SceneObject coin = Ui("CashIcon", 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 50, 0, 72, 72);
    Img(coin, kGold, "shape:circle");
    SceneObject dollar = Fill("CashIconLabel");
    Label(dollar, "$", 48, Hex("#7a5200"));
    coin.child(dollar);
    // Stretched over the box with the pivot on its left: it starts at 100, past the coin, and is
    // 110 narrower than the box, so 10 units stay free on the right (100 + 210 of 320).
    SceneObject money = Ui("MoneyTotal", 0, 0, 1, 1, 0, 0.5f, 100, 0, -110, 0);
    money.id("moneyTotal");
    Label(money, "0", 54, kWhite, true, "left");
    cash.child(coin).child(money);

    // On the 1080-wide reference the label covers 360 to 720, and the cash box ends at 350. A
    // wider label or box would make them overlap.
    SceneObject level = TextObj("LevelNumberProg", 0.5f, 1, 0, -40, 360, 84, "LEVEL 1", 58);  // clear of the cash box
    level.id("levelNumberProg");

    SceneObject back = At("ProgressBack", 0.5f, 1, 0, -140, 640, 60);
    Img(back, kBarBack, "shape:rounded");
    SceneObject bar = Fill("ProgressBar", 6);
    bar.id("progressBar");
    // Written out rather than made with Img because it needs the fill settings. It starts empty;
    // GameManager gets a reference to it through the id.
    bar.component("Image", {{"color", Col(kGreen)},
                            {"sprite", "shape:rounded"},
                            {"fillMethod", "horizontal"},
                            {"fillAmount", 0},
                            {"raycastTarget", false}});
    SceneObject count = Fill("MenToGet");
    count.id("menToGet");
    Label(count, "0/16", 42);
    // A passenger's figure beside the level's count, so it reads differently from the roof's seats.
    SceneObject icon = At("MenToGetIcon", 0, 0.5f, 14, 0, 40, 48);
    Img(icon, kWhite, "shape:person");
    // Later children draw over earlier ones, so the count and the icon stay readable on top of the
    // growing bar.
    back.child(bar).child(count).child(icon);

    top.child(cash).child(level).child(back);
    return top;
}

SceneObject WantedPanel() {
    SceneObject w = At("WantedPanel", 0.5f, 1, 0, -300, 500, 100);  // below the bus's health bar
    w.id("wantedPanel").active(false);
    w.component("AudioSource", {{"clip", "synth:star"}, {"volume", 0.8}});
    // The resting state holds the scale at 1. StarsFlash names it as its next state, so the panel
    // settles back here once a flash has run.
    Json idle = {{"name", "Idle"},
                 {"default", true},
                 {"clip", {{"length", 0.1}, {"loop", true}, {"tracks", {Track("", "scale", {Key(0, {1, 1, 1})})}}}}};
    // Two swellings, to 1.3 at 0.15 s and to 1.15 at 0.45 s, while the filled stars turn reddish
    // and fade back to white. Both tracks end on their starting values, so the return to Idle
    // shows no jump.
    Json flash = {{"name", "StarsFlash"},
                  {"next", "Idle"},
                  {"clip",
                   {{"length", 0.6},
                    {"tracks",
                     {Track("", "scale",
                            {Key(0, {1, 1, 1}), Key(0.15f, {1.3f, 1.3f, 1}), Key(0.3f, {1, 1, 1}),
                             Key(0.45f, {1.15f, 1.15f, 1}), Key(0.6f, {1, 1, 1})}),
                      Track("WantedLevelBar", "color",
                            {Key(0, {1, 1, 1, 1}), Key(0.15f, {1, 0.55f, 0.5f, 1}), Key(0.6f, {1, 1, 1, 1})})}}}}};
    w.component("Animator", {{"controller", Controller({idle, flash})}});
    // The empty row lies under the filled one at the same size, so as the upper picture is
    // uncovered from the left its stars land exactly on the dull ones. The panel's 500 by 100
    // matches the pictures, which keeps them undistorted.
    SceneObject empty = Fill("StarsEmpty");
    Img(empty, kWhite, "sprites/level/StarRowEmpty");
    SceneObject bar = Fill("WantedLevelBar");
    bar.id("wantedLevelBar");
    bar.component("Image", {{"color", Col(kWhite)},
                            {"sprite", "sprites/level/StarRow"},
                            {"fillMethod", "horizontal"},
                            {"fillAmount", 0},
                            {"raycastTarget", false}});
    w.child(empty).child(bar);
    return w;
}

SceneObject StartGameButton() {
    // The whole screen is the start control: a tap anywhere not covered by a button starts play
    // when the finger lifts, so the steering hint it opens waits for the next press.
    SceneObject b = Fill("StartGameButton");
    b.id("startGameButton");
    // The image is there only to catch presses; it has to ask for them although nothing of it is
    // seen.
    Img(b, kClear, "", true);
    b.component("Button", {{"target", Ref("levelFlow")}, {"component", "GameManager"}, {"operation", "StartTheGame"}});
    return b;
}

SceneObject WorldStrip() {
    SceneObject strip = At("WorldProgress", 0.5f, 1, 0, -330, 900, 190);
    SceneObject start = Ui("StartWorldImage", 0, 0.5f, 0, 0.5f, 0, 0.5f, 0, 0, 170, 170);
    start.id("startWorldImage");
    Img(start, kWhite);
    strip.child(start);
    // Offsets from the strip's centre. The end pictures are 170 wide in a strip of 900, so they
    // stop at -280 and 280; the outer dots, 64 wide at -210 and 210, reach 242 and keep 38 units
    // clear of them.
    const float xs[] = {-210, -70, 70, 210};
    for (int i = 0; i < 4; ++i) {
        std::string n = "SubStageDot" + std::to_string(i + 1);
        SceneObject dot = At(n, 0.5f, 0.5f, xs[i], 0, 64, 64);
        dot.id("subStageDot" + std::to_string(i + 1));
        Img(dot, kGrey, "shape:circle");
        strip.child(dot);
    }
    SceneObject end = Ui("EndWorldImage", 1, 0.5f, 1, 0.5f, 1, 0.5f, 0, 0, 170, 170);
    end.id("endWorldImage");
    Img(end, kWhite);
    strip.child(end);
    // Anchored to the strip's bottom edge with the pivot at its own top, so it hangs 10 units
    // below the strip.
    SceneObject msg = Ui("NewWorldMessage", 0.5f, 0, 0.5f, 0, 0.5f, 1, 0, -10, 820, 76);
    msg.id("newWorldMessage").active(false);
    Label(msg, "NEW WORLD NEXT!", 50, kGold);
    strip.child(msg);
    return strip;
}

// ---- Missions ----

const Color kAlert = Hex("#ff3b30");
const Color kMission = Hex("#7b5cff");

// A control on its own object that shows or hides one panel (PanelSwitch on the same object).
SceneObject PanelSwitchButton(SceneObject b, const std::string& id, const std::string& panel, const std::string& op) {
    // The button targets its own object through this id, since PanelSwitch sits beside it and not
    // on the template's root. The object is passed by value: give it its image and children first,
    // then use the returned copy, because the original gets neither component.
    b.id(id);
    b.component("PanelSwitch", {{"Panel", Ref(panel)}});
    b.component("Button", {{"target", Ref(id)}, {"component", "PanelSwitch"}, {"operation", op}});
    return b;
}

// The button before the start tap that opens the mission panel; it pulses (its animator, which
// the missions enable while a reward waits) and carries the alert mark.
SceneObject MissionAccessButton() {
    SceneObject b = At("MissionAccessButton", 0, 0, 40, 60, 240, 200);  // wide enough for its word at 11 points
    Img(b, kMission, "shape:rounded", true);
    Json pulse = {{"name", "Pulse"},
                  {"default", true},
                  {"clip",
                   {{"length", 0.8},
                    {"loop", true},
                    {"tracks", {Track("", "scale", {Key(0, {1, 1, 1}), Key(0.4f, {1.15f, 1.15f, 1}), Key(0.8f, {1, 1, 1})})}}}}};
    b.component("Animator", {{"controller", Controller({pulse})}}, false);
    SceneObject label = Fill("MissionAccessLabel");
    Label(label, "MISSIONS", 34);
    SceneObject icon = Ui("MissionAlertIcon", 1, 1, 1, 1, 0.5f, 0.5f, -14, -14, 76, 76);
    icon.id("missionAlertIcon").active(false);
    Img(icon, kAlert, "shape:circle");
    SceneObject mark = Fill("MissionAlertMark");
    Label(mark, "!", 56);
    icon.child(mark);
    b.child(label).child(icon);
    return PanelSwitchButton(b, "missionAccessButton", "missionPanel", "ShowPanel");
}

// The same during play, below the cash, shown by the missions only while a level is played.
SceneObject MissionAccessButtonInGame() {
    SceneObject b = At("MissionAccessButtonInGame", 0, 1, 30, -330, 220, 150);  // its word at 11 points fits
    b.active(false);
    Img(b, kMission, "shape:rounded", true);
    SceneObject label = Fill("MissionInGameLabel");
    Label(label, "MISSIONS", 34);
    b.child(label);
    return PanelSwitchButton(b, "missionAccessButtonInGame", "missionPanel", "ShowPanel");
}

// One mission row: its text and progress bar on the left, the reward on the right, where the
// collect button appears (beneath the reward labels, which take no presses) once it is complete.
SceneObject MissionRow(int k, float y) {
    // The row number is part of the ids and of the collect operation. MissionsFields builds the
    // same ids from the same numbers, so a change to the scheme has to be made in both places.
    const std::string n = std::to_string(k);
    SceneObject row = At("MissionRow" + n, 0.5f, 1, 0, y, 860, 200);
    Img(row, kPanel, "shape:rounded");
    SceneObject text = Ui("MissionTextMission" + n, 0, 1, 0, 1, 0, 1, 30, -26, 560, 70);
    text.id("missionText" + n);
    Label(text, "", 36, kWhite, true, "left");
    SceneObject back = Ui("ProgBarBack" + n, 0, 0, 0, 0, 0, 0, 30, 34, 540, 54);
    Img(back, kBarBack, "shape:rounded");
    SceneObject bar = Fill("ProgBar" + n, 6);
    bar.id("progBar" + n);
    bar.component("Image", {{"color", Col(kGold)},
                            {"sprite", "shape:rounded"},
                            {"fillMethod", "horizontal"},
                            {"fillAmount", 0},
                            {"raycastTarget", false}});
    back.child(bar);
    SceneObject reward = Ui("RewardBox" + n, 1, 0.5f, 1, 0.5f, 1, 0.5f, -20, 0, 240, 170);
    Img(reward, kBarBack, "shape:rounded");
    SceneObject collect = Fill("MissionCollectBUtton" + n);
    collect.id("missionCollect" + n).active(false);
    Img(collect, kGreen, "shape:rounded", true);
    collect.component("Button", {{"target", Ref("levelFlow")}, {"component", "MissionsManager"}, {"operation", "CollectMission" + n}});
    SceneObject over = Ui("RewardTextMission" + n, 0, 1, 1, 1, 0.5f, 1, 0, -14, 0, 54);
    over.id("rewardText" + n);
    Label(over, "REWARD", 32);
    SceneObject cash = Ui("CashTextMission" + n, 0, 0, 1, 0, 0.5f, 0, 0, 14, 0, 84);
    cash.id("cashText" + n);
    Label(cash, "$0", 58, kGold);
    // The collect button goes in first, so the two labels stay readable on top of it when it
    // appears.
    reward.child(collect).child(over).child(cash);
    row.child(text).child(back).child(reward);
    return row;
}

SceneObject MissionPanel() {
    SceneObject p = Fill("MissionPanel");
    p.id("missionPanel").active(false);
    Img(p, kDim, "", true);  // swallows presses meant for the start control and the joystick
    // Short enough (1040) to fit a landscape screen whole.
    SceneObject win = At("MissionWindow", 0.5f, 0.5f, 0, 0, 940, 1040);
    Img(win, kPanelSolid, "shape:rounded", true);
    win.child(TextObj("MissionsTitle", 0.5f, 1, 0, -24, 700, 90, "MISSIONS", 64));
    // Rows are 200 high and 215 apart: their tops lie at -130, -345, -560 and -775, and the last
    // one ends at -975, inside the 1040-high window. A fifth row would not fit.
    for (int k = 1; k <= 4; ++k) win.child(MissionRow(k, -130 - 215 * static_cast<float>(k - 1)));
    SceneObject close = At("CloseMissionsButton", 1, 1, -20, -20, 100, 100);
    Img(close, kRed, "shape:rounded", true);
    SceneObject x = Fill("CloseMissionsLabel");
    Label(x, "X", 60);
    close.child(x);
    win.child(PanelSwitchButton(close, "closeMissionsButton", "missionPanel", "HidePanel"));
    p.child(win);
    return p;
}

// The announcement of a completed mission: it slides in from the right when activated, stays a
// moment, slides out and switches itself off.
SceneObject MissionSlideIn() {
    SceneObject s = At("MissionSlideIn", 0.5f, 1, 0, -420, 900, 170);
    s.id("missionSlideIn").active(false);
    Img(s, kMission, "shape:rounded");
    s.child(TextObj("MissionSlideInTitle", 0.5f, 1, 0, -14, 860, 60, "MISSION COMPLETE!", 40, kGold));
    SceneObject msg = Ui("SlideInMessage", 0, 0, 1, 0, 0.5f, 0, 0, 18, -40, 80);
    msg.id("slideInMessage");
    Label(msg, "", 48);
    s.child(msg);
    // In by 0.35 s, still until 2.6 s, out by 3 s. An offset of 1100 puts the 900-wide box wholly
    // outside the 1080-wide reference, whose edge is 540 from the centre (1100 - 450 = 650). The
    // keys repeat y = -420 from the object's own position, so moving the box means changing both.
    Json slide = {{"name", "SlideIn"},
                  {"default", true},
                  {"clip",
                   {{"length", 3.0},
                    {"tracks",
                     {Track("", "anchoredPosition",
                            {Key(0, {1100, -420}), Key(0.35f, {0, -420}), Key(2.6f, {0, -420}), Key(3.0f, {-1100, -420})}),
                      Track("", "active", {Key(0, {1}), Key(3.0f, {0})})}}}}};
    s.component("Animator", {{"controller", Controller({slide})}});
    return s;
}

SceneObject TapStartPanel() {
    // The panel has no image of its own, so a tap on its empty area goes through to
    // StartGameButton, which lies beneath it in the canvas. The mission button inside does take
    // presses and wins over the start control there.
    SceneObject p = Fill("TapStartPanel");
    p.id("tapStartPanel");
    SceneObject tap = TextObj("TapToStart", 0.5f, 0, 0, 560, 900, 130, "TAP TO START", 84);
    Json pulse = {{"name", "Pulse"},
                  {"clip",
                   {{"length", 1.2},
                    {"loop", true},
                    {"tracks", {Track("", "scale", {Key(0, {1, 1, 1}), Key(0.6f, {1.08f, 1.08f, 1}), Key(1.2f, {1, 1, 1})})}}}}};
    tap.component("Animator", {{"controller", Controller({pulse})}});
    p.child(WorldStrip()).child(tap).child(MissionAccessButton());
    return p;
}

// Opening the upgrades also dismisses the upgrade hint that points at this button (a no-op on
// every level without the hint).
SceneObject BottomPanel() {
    SceneObject p = At("BottomPanel", 0.5f, 0, 0, 150, 1000, 220);
    p.id("bottomPanel");
    Json dismissHint = {{"target", Ref("levelFlow")}, {"component", "GameManager"}, {"operation", "RemovePanelAndHand"}};
    p.child(ButtonObj("UpgradesButton", 0.5f, 0.5f, 0, 0, 480, 160, kGreen, "E3Panels", "ShowUpgradePanel", "UPGRADES",
                      58, ListOf({dismissHint})));
    return p;
}

SceneObject TutPanel() {
    SceneObject p = Fill("TutPanel");
    p.id("tutPanel").active(false);
    SceneObject hint = TextObj("SteerHint", 0.5f, 0, 0, 640, 960, 110, "HOLD AND DRAG TO STEER", 54);
    // The picture's arrow is reused as the pointer for the steering hint. Like the panel around
    // it, it takes no presses, so dragging under the hint still reaches what lies below.
    SceneObject hand = At("SteerHand", 0.5f, 0, 0, 430, 110, 150);
    Img(hand, kWhite, "sprites/level/HandArrow");
    // From 180 left of the centre to 180 right and back in 1.6 s. The last key equals the first,
    // so the loop repeats without a jump.
    Json sweep = {{"name", "Sweep"},
                  {"clip",
                   {{"length", 1.6},
                    {"loop", true},
                    {"tracks",
                     {Track("", "anchoredPosition", {Key(0, {-180, 430}), Key(0.8f, {180, 430}), Key(1.6f, {-180, 430})})}}}}};
    hand.component("Animator", {{"controller", Controller({sweep})}});
    p.child(hint).child(hand);
    return p;
}

// The upgrade hint is modal: its dimmed backdrop covers the whole screen and takes every press
// (the start control, the missions, the joystick) except its own GOT IT and the UPGRADES button,
// which the canvas draws above it, so the level can start only after GOT IT.
SceneObject TutUpgradePanel() {
    SceneObject p = Fill("TutUpgradePanel");
    p.id("tutUpgradePanel").active(false);
    Img(p, kDim, "", true);
    SceneObject box = At("TutUpgradeBox", 0.5f, 0, 0, 720, 780, 230);  // above "TAP TO START"
    Img(box, kPanel, "shape:rounded", true);
    box.child(TextObj("TutUpgradeText", 0.5f, 1, 0, -30, 740, 80, "UPGRADE YOUR BUS HERE!", 44));
    // GOT IT only dismisses the hint: the player may still open the upgrades before the start tap.
    box.child(ButtonObj("TutUpgradeOkButton", 0.5f, 0, 0, 20, 260, 90, kGreen, "GameManager", "RemovePanelAndHand",
                        "GOT IT", 44));
    p.child(box);
    return p;
}

SceneObject TutHand() {
    // Placed over the right part of the upgrades button. That button covers 180 to 340 in height
    // and reaches 240 to the right of the centre, so the arrow's lower end, moving between 300 and
    // 340, points onto it.
    SceneObject h = At("TutHand", 0.5f, 0, 170, 300, 96, 128);
    h.id("tutHand").active(false);
    Img(h, kWhite, "sprites/level/HandArrow");
    Json bob = {{"name", "Bob"},
                {"clip",
                 {{"length", 0.8},
                  {"loop", true},
                  {"tracks", {Track("", "anchoredPosition", {Key(0, {170, 300}), Key(0.4f, {170, 340}), Key(0.8f, {170, 300})})}}}}};
    h.component("Animator", {{"controller", Controller({bob})}});
    return h;
}

SceneObject UpgradeSlot(const std::string& name, const std::string& title, float y, bool capacity) {
    // One upgrade button's face: what it raises, its price and level. The upgrade behaviour that
    // prices and buys sits on this object.
    SceneObject s = At(name, 0.5f, 0.5f, 0, y, 820, 220);
    // The child names are built from the slot's name, which keeps them distinct between the three
    // slots. No Button is added here; UpgradesPanel passes the finished face through WithUpgrade
    // before placing it.
    s.id(name);
    Img(s, kGreen, "shape:rounded", true);
    s.child(TextObj(name + "Title", 0, 1, 40, -20, 420, 80, title, 54));
    s.child(TextObj(name + "Level", 0, 0, 40, 30, 300, 60, "LVL 1", 40));
    SceneObject price = At(name + "Price", 1, 0.5f, -40, 0, 300, 90);
    Label(price, "$0", 56, kWhite, true, "right");
    s.child(price);
    // Only one slot may ask for this label, because its id is fixed and GameManager refers to it.
    if (capacity) {
        SceneObject cap = At("CapacityOnButton", 0.5f, 0, 40, 30, 300, 60);
        cap.id("capacityOnButton");
        Label(cap, "MAX: 16", 40, kGold);
        s.child(cap);
    }
    return s;
}

SceneObject UpgradesPanel() {
    SceneObject p = Fill("UpgradesPanel");
    p.id("upgradesPanel").active(false);
    Img(p, kDim, "", true);  // swallows presses meant for what lies beneath
    // Closing is "enable the animator": the clip shrinks the window, then switches the panel off
    // with the window back at full size; AnimatorOffWhenHidden then switches the animator off so
    // the panel opens normally next time.
    Json close = {{"name", "Close"},
                  {"clip",
                   {{"length", 0.2},
                    {"tracks",
                     {Track("Window", "scale", {Key(0, {1, 1, 1}), Key(0.2f, {0.05f, 0.05f, 1}), Key(0.2f, {1, 1, 1})}),
                      Track("", "active", {Key(0, {1}), Key(0.2f, {0})})}}}}};
    // Disabled from the start, because the clip is the closing one: a running animator would shut
    // the panel as soon as it was shown.
    p.component("Animator", {{"controller", Controller({close})}}, false);
    p.component("AnimatorOffWhenHidden");

    SceneObject win = At("Window", 0.5f, 0.5f, 0, 0, 940, 1120);
    Img(win, kPanelSolid, "shape:rounded", true);
    win.child(TextObj("UpgradesTitle", 0.5f, 1, 0, -40, 700, 100, "UPGRADES", 72));
    // The bus module's upgrade behaviours and economy go on the three slots.
    win.child(WithUpgrade(UpgradeSlot("UpgradeCapacity", "CAPACITY", 230, true), "Capacity", "moneyTotal"));
    win.child(WithUpgrade(UpgradeSlot("UpgradeSpeed", "SPEED", -20, false), "BusSpeed", "moneyTotal"));
    win.child(WithUpgrade(UpgradeSlot("UpgradeEarnings", "EARNINGS", -270, false), "Earnings", "moneyTotal"));
    win.child(ButtonObj("CloseUpgradesButton", 1, 1, -24, -24, 110, 110, kRed, "E3Panels", "CloseUpgradePanel", "X",
                        60));
    p.child(win);
    return p;
}

SceneObject WantedPanelTut() {
    SceneObject p = Fill("WantedPanelTut");
    p.id("wantedPanelTut").active(false);
    Img(p, kDim, "", true);
    SceneObject box = At("WantedTutBox", 0.5f, 0.5f, 0, 0, 940, 760);
    Img(box, kPanelSolid, "shape:rounded", true);
    SceneObject stars = At("WantedTutStars", 0.5f, 1, 0, -60, 500, 100);
    Img(stars, kWhite, "sprites/level/StarRow");
    box.child(stars);
    box.child(TextObj("WantedTutTitle", 0.5f, 1, 0, -190, 880, 100, "WANTED!", 80, kGold));
    box.child(TextObj("WantedTutLine1", 0.5f, 1, 0, -310, 880, 70, "SMASHING THINGS BRINGS THE POLICE", 38));
    box.child(TextObj("WantedTutLine2", 0.5f, 1, 0, -390, 880, 70, "FIVE STARS AND YOU ARE CAUGHT", 38));
    box.child(TextObj("WantedTutLine3", 0.5f, 1, 0, -470, 880, 70, "THE CAR WASH CLEARS THEM", 38));
    // Like the other confirm buttons, this one only names an operation on the root's GameManager;
    // nothing in the template itself hides the panel.
    box.child(ButtonObj("WantedTutOkButton", 0.5f, 0, 0, 50, 320, 120, kGreen, "GameManager", "RemoveWantedTutScreen",
                        "OK", 60));
    p.child(box);
    return p;
}

SceneObject Confetti() {
    SceneObject c = Fill("Confetti");
    c.id("confetti").active(false);
    const Color colors[] = {kGold, kGreen, kRed, Hex("#3d8bff"), Hex("#c45bff"), kWhite};
    Json tracks = Json::array();
    // The pieces are spread and varied from the index alone, so the file comes out the same each
    // time. For i = 7, Piece8 starts at x = 129 and y = 926, takes the second colour, drifts 60 to
    // the left and turns twice (720 degrees) during its fall.
    for (int i = 0; i < 12; ++i) {
        std::string n = "Piece" + std::to_string(i + 1);
        float x = -480 + 87 * i;
        float top = 1000 - 37 * static_cast<float>(i % 5);
        SceneObject piece = At(n, 0.5f, 0.5f, x, top, 26, 40);
        Img(piece, colors[i % 6], "shape:square");
        c.child(piece);
        float drift = (i % 2 == 0) ? 60.0f : -60.0f;
        // Both tracks address the piece by its name under the animator's object, so one clip moves
        // all twelve. Every piece drops 2000 units in 2 s, whatever height it starts from.
        tracks.push_back(Track(n, "anchoredPosition", {Key(0, {x, top}), Key(2.0f, {x + drift, top - 2000})}));
        tracks.push_back(Track(n, "rotation", {Key(0, {0, 0, 0}), Key(2.0f, {0, 0, 360.0f * ((i % 3) + 1)})}));
    }
    // The track list is already a JSON array filled by the loop, so it goes in directly instead of
    // through a braced list.
    Json fall = {{"name", "Fall"}, {"clip", {{"length", 2.0}, {"loop", true}, {"tracks", tracks}}}};
    c.component("Animator", {{"controller", Controller({fall})}});
    return c;
}

SceneObject ResultPanel(const std::string& name, const std::string& id, const std::string& title, Color titleColor,
                        const std::string& amountName, const std::string& amountId, const std::string& amount) {
    SceneObject p = Fill(name);
    p.id(id).active(false);
    // Covers the screen and takes presses, so nothing beneath can be used while a result is shown.
    // The matching ResultBottom is a separate object added after this panel in the canvas, which
    // keeps its button above the dimming and pressable.
    Img(p, kDim, "", true);
    // Raised 120 above the centre. On the 1920-high reference its lower edge is at 760, well above
    // the button strip, which ends at 490.
    SceneObject box = At(name + "Box", 0.5f, 0.5f, 0, 120, 920, 640);
    Img(box, kPanelSolid, "shape:rounded", true);
    box.child(TextObj(name + "Title", 0.5f, 1, 0, -70, 880, 120, title, 84, titleColor));
    SceneObject coin = At(name + "Coin", 0.5f, 0.5f, -200, -40, 110, 110);
    Img(coin, kGold, "shape:circle");
    SceneObject dollar = Fill(name + "CoinLabel");
    Label(dollar, "$", 70, Hex("#7a5200"));
    coin.child(dollar);
    SceneObject reward = At(amountName, 0.5f, 0.5f, 70, -40, 420, 130);
    reward.id(amountId);
    Label(reward, amount, 96, kGold);
    box.child(coin).child(reward);
    p.child(box);
    return p;
}

SceneObject ResultBottom(const std::string& name, const std::string& id, const std::string& buttonName,
                         const std::string& operation, const std::string& text, Color c) {
    // Starts hidden apart from its result panel: E3Panels holds separate references to the two, so
    // both have to be switched on for a full result screen.
    SceneObject p = At(name, 0.5f, 0, 0, 300, 620, 190);
    p.id(id).active(false);
    p.child(ButtonObj(buttonName, 0.5f, 0.5f, 0, 0, 560, 170, c, "GameManager", operation, text, 72));
    return p;
}

SceneObject Canvas() {
    SceneObject c("Canvas");
    c.component("Canvas", {{"referenceWidth", 1080}, {"referenceHeight", 1920}, {"matchWidthOrHeight", 0.5}});
    c.child(TopLeftPanel());
    c.child(WantedPanel());
    c.child(StartGameButton());
    c.child(TapStartPanel());
    c.child(TutUpgradePanel());  // beneath the bottom panel: UPGRADES stays live over its backdrop
    c.child(BottomPanel());
    c.child(MissionAccessButtonInGame());
    c.child(TutPanel());
    c.child(TutHand());
    c.child(UpgradesPanel());
    c.child(MissionPanel());
    c.child(Confetti());
    c.child(ResultPanel("WinPanel", "winPanel", "LEVEL COMPLETE!", kGold, "AmountToGetTextWin", "amountWin", "+$0"));
    c.child(ResultBottom("WinPanelBottom", "winPanelBottom", "NextButton", "NextLevel", "NEXT", kGreen));
    c.child(ResultPanel("LosePanel", "losePanel", "LEVEL FAILED", kRed, "AmountToGetTextLose", "amountLose", "+$100"));
    c.child(ResultBottom("LosePanelBottom", "losePanelBottom", "RetryButton", "RestartGame", "RETRY", kGold));
    c.child(MissionSlideIn());
    c.child(WantedPanelTut());  // over everything: the game is frozen until it is dismissed
    return c;
}

Json WorldImages() {
    Json a = Json::array();
    // Seven names, WorldPicture0 to WorldPicture6, stored so that the position in the array equals
    // the number in the name.
    for (int i = 0; i <= 6; ++i) a.push_back("WorldPicture" + std::to_string(i));
    return a;
}

// The missions' references into the canvas; the cash label is the one of GameManager.
Json MissionsFields() {
    // The keys are field names of the component and must keep their exact spelling, including the
    // capital U in MissionCollectBUtton. The values are ids set by the canvas functions above.
    Json f = {{"ShowMissionSlideIn", Ref("missionSlideIn")}, {"SlideInMessage", Ref("slideInMessage")}};
    for (int k = 1; k <= 4; ++k) {
        const std::string n = std::to_string(k);
        f["MissionCollectBUtton" + n] = Ref("missionCollect" + n);
        f["RewardTextMission" + n] = Ref("rewardText" + n);
        f["MissionTextMission" + n] = Ref("missionText" + n);
        f["CashTextMission" + n] = Ref("cashText" + n);
    }
    f["MissionAccessButton"] = Ref("missionAccessButton");
    f["MissionAlertIcon"] = Ref("missionAlertIcon");
    f["MissionPanel"] = Ref("missionPanel");
    f["MissionAccessButtonInGame"] = Ref("missionAccessButtonInGame");
    for (int k = 1; k <= 4; ++k) f["ProgBar" + std::to_string(k)] = Ref("progBar" + std::to_string(k));
    f["MoneyTotal"] = Ref("moneyTotal");
    return f;
}

SceneObject LevelFlow() {
    SceneObject root("LevelFlow");
    // Buttons made by ButtonObj and the start and collect controls refer to this id, so it must
    // stay as it is, and the components they call must sit on this same object.
    root.id("levelFlow");
    // Start hooks run in this order: the stage selection and its developer overrides first, so
    // a forced level number reaches the level label and the delivery target of the same start.
    root.component("LevelsManager", {{"ThisWorldLevels", Json::array()},
                                     {"StartWorldImage", Ref("startWorldImage")},
                                     {"EndWorldImage", Ref("endWorldImage")},
                                     {"WorldImages", WorldImages()},
                                     {"SubStageDot1", Ref("subStageDot1")},
                                     {"SubStageDot2", Ref("subStageDot2")},
                                     {"SubStageDot3", Ref("subStageDot3")},
                                     {"SubStageDot4", Ref("subStageDot4")},
                                     {"PassedSubColor", Col(kGold)},
                                     {"NewWorldMessage", Ref("newWorldMessage")}});
    root.component("SettingAdjustDev");
    // Each reference must match an id given in the canvas functions; a renamed id has to be
    // changed here as well. Panels that start inactive are referred to in the same way as visible
    // ones.
    root.component("GameManager", {{"BottomPanel", Ref("bottomPanel")},
                                   {"StartGameButton", Ref("startGameButton")},
                                   {"MoneyTotal", Ref("moneyTotal")},
                                   {"ProgressBar", Ref("progressBar")},
                                   {"WantedLevelBar", Ref("wantedLevelBar")},
                                   {"WantedPanel", Ref("wantedPanel")},
                                   {"MenToGet", Ref("menToGet")},
                                   {"TutPanel", Ref("tutPanel")},
                                   {"WantedPanelTut", Ref("wantedPanelTut")},
                                   {"LevelNumberProg", Ref("levelNumberProg")},
                                   {"TapStartPanel", Ref("tapStartPanel")},
                                   {"TopLeftPanel", Ref("topLeftPanel")},
                                   {"CapacityOnButton", Ref("capacityOnButton")},
                                   {"Confetti", Ref("confetti")},
                                   {"MapPolice", Json::array()},
                                   {"TutUpgradePanel", Ref("tutUpgradePanel")},
                                   {"TutHand", Ref("tutHand")},
                                   {"CopEmoji", TemplateRef("templates/level/EmojiCop.json")},
                                   {"AngryEmoji", TemplateRef("templates/level/EmojiAngry.json")}});
    // The one cash label of the scene is also the panels' "cash before this level".
    root.component("E3Panels", {{"WinPanel", Ref("winPanel")},
                                {"LosePanel", Ref("losePanel")},
                                {"WinPanelBottom", Ref("winPanelBottom")},
                                {"LosePanelBottom", Ref("losePanelBottom")},
                                {"UpgradesPanel", Ref("upgradesPanel")},
                                {"CurrentHave", Ref("moneyTotal")},
                                {"AmountToGetTextWin", Ref("amountWin")},
                                {"AmountToGetTextLose", Ref("amountLose")}});
    // On the root because the collect buttons target levelFlow and ask for this component.
    root.component("MissionsManager", MissionsFields());
    root.child(Canvas());
    return root;
}

// The face that pops up over a burst: a copy is placed at the burst's x and z and the
// template's own height, pops and rises for half a second and removes itself (KillOff).
SceneObject Emoji(const std::string& name, const std::string& sprite) {
    SceneObject e(name);
    e.at({0, 7, 0});
    SceneObject face("Face");
    // The sprite sits on a child, so the clip can move and scale it locally while the root stays
    // where the copy was placed.
    face.scale(2.5f).component("SpriteRenderer", {{"sprite", sprite}});
    // The face grows from 0.5 to 3 in the first 0.15 s and then settles at 2.5, the size the child
    // has in the template, while rising 1.5 units.
    Json pop = {{"name", "Pop"},
                {"default", true},
                {"clip",
                 {{"length", 0.5},
                  {"tracks",
                   {Track("Face", "position", {Key(0, {0, 0, 0}), Key(0.5f, {0, 1.5f, 0})}),
                    Track("Face", "scale", {Key(0, {0.5f, 0.5f, 0.5f}), Key(0.15f, {3, 3, 3}), Key(0.5f, {2.5f, 2.5f, 2.5f})})}}}}};
    e.component("Animator", {{"controller", Controller({pop})}}).component("KillOff");
    e.child(face);
    return e;
}

SceneObject BootObject() {
    SceneObject boot("Boot");
    boot.id("boot");
    boot.component("Boot");
    boot.component("BootLauncher", {{"ReadyTimeout", 5.0}});
    // The boot object brings its own canvas, with the same reference size as the level's, so its
    // layout is in the same units.
    SceneObject canvas("BootCanvas");
    canvas.component("Canvas", {{"referenceWidth", 1080}, {"referenceHeight", 1920}, {"matchWidthOrHeight", 0.5}});
    SceneObject bg = Fill("BootBackground");
    Img(bg, Hex("#2b6cd4"));
    SceneObject title = TextObj("BootTitle", 0.5f, 0.5f, 0, 160, 1000, 200, "BUSLOAD", 150, kGold);
    SceneObject loading = TextObj("BootLoading", 0.5f, 0, 0, 300, 800, 90, "LOADING...", 56);
    // The background goes first, so that both texts are drawn over it.
    canvas.child(bg).child(title).child(loading);
    boot.child(canvas);
    return boot;
}

void Generate(AssetWriter& w) {
    // Files are written with their extension, while images refer to them without it:
    // "sprites/level/StarRow" in the wanted panel is this picture. A path changed here has to be
    // changed there too.
    w.bytes("sprites/level/StarRow.png", StarRow(kGold, Hex("#8a5a00")));
    w.bytes("sprites/level/StarRowEmpty.png", StarRow(Color{0.25f, 0.28f, 0.36f, 0.75f}, Color{0.1f, 0.12f, 0.18f, 0.75f}));
    w.bytes("sprites/level/HandArrow.png", HandArrow());
    w.bytes("sprites/level/EmojiCop.png", EmojiFace(true));
    w.bytes("sprites/level/EmojiAngry.png", EmojiFace(false));
    // The path must equal the one LevelFlow passes to TemplateRef for CopEmoji; the same holds for
    // the angry face and AngryEmoji.
    w.json("templates/level/EmojiCop.json", SceneObject::TemplateFile(Emoji("EmojiCop", "sprites/level/EmojiCop")));
    w.json("templates/level/EmojiAngry.json", SceneObject::TemplateFile(Emoji("EmojiAngry", "sprites/level/EmojiAngry")));
    w.json(kLevelFlow, SceneObject::TemplateFile(LevelFlow()));
    w.json("templates/level/Boot.json", SceneObject::TemplateFile(BootObject()));
}

// Constructed during static initialisation, which hands Generate over under the module's name
// without a call from elsewhere in this file. It stands last, so the colour constants and the path
// above are already initialised when its constructor runs.
ModuleRegistrar reg("level", Generate);

}  // namespace
}  // namespace contentgen
