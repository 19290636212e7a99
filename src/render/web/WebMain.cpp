#ifdef __EMSCRIPTEN__
#include "render/web/WebMain.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/Engine.h"
#include "platform/JsonRead.h"
#include "platform/GameObject.h"
#include "platform/services/HapticsRecorder.h"
#include "platform/ui/TextLabel.h"
#include "effects/ExplodeMesh.h"
#include "render/gl/SafeArea.h"
#include "render/shell/ControllerRumble.h"
#include "render/shell/GameWindow.h"

// Links the JavaScript that SDL's web audio needs (src/app/web/library.js).
extern "C" void busload_web_link_audio();

// The page's side: tell the loading screen, vibrate, copy the data folder into IndexedDB, save
// when the tab goes away.
EM_JS(void, JsFirstFrame, (double ms), { if (Module.onFirstFrame) Module.onFirstFrame(ms); });
EM_JS(void, JsVibrate, (int ms), { if (navigator.vibrate) navigator.vibrate(ms); });
EM_JS(void, JsSyncData, (int copy), {
    FS.syncfs(false, function(err) {
        if (err) console.error("saving to IndexedDB failed", err);
        else if (Module.busloadJournalSynced) Module.busloadJournalSynced(copy);
        Module._bl_web_sync_done(err ? 0 : 1);
    });
});
EM_JS(void, JsWriteJournal, (int copy), { if (Module.busloadJournalWrite) Module.busloadJournalWrite(copy); });
// Asks the browser to keep the page's storage (the saves) under storage pressure. The answer
// (granted or not) is the browser's; it is kept for the state call.
EM_JS(void, JsAskPersist, (), {
    Module.busloadPersistAsked = true;
    if (!navigator.storage || !navigator.storage.persist) return;
    navigator.storage.persist().then(function(granted) { Module.busloadPersisted = granted; },
                                     function(e) { console.log("persistent storage refused: " + e); });
});
EM_JS(int, JsTouchScreen, (), { return Module.busloadTouchScreen && Module.busloadTouchScreen() ? 1 : 0; });
EM_JS(void, JsWatchInsets, (), { if (Module.busloadWatchInsets) Module.busloadWatchInsets(); });
EM_JS(void, JsSaveWhenHidden, (), {
    var save = function() { Module._bl_web_save_now(); };
    document.addEventListener("visibilitychange", function() { if (document.hidden) save(); });
    window.addEventListener("pagehide", save);
});

namespace bl {

namespace {

// Everything the page keeps alive between frames (never freed: the page owns the lifetime).
struct WebApp {
    std::unique_ptr<Engine> engine;
    std::unique_ptr<GameWindow> window;
    double last = 0;
    uint64_t frames = 0;
    double firstFrameMs = -1;
    // What the persistent copy was last synchronised from: the store's and the settings' write
    // counts (a file's size and change time miss a same-size rewrite within the same second:
    // the file layer here keeps whole seconds).
    uint64_t storeSeen = 0, settingsSeen = 0;
    bool retry = false;    // the last copy was refused: copy again even if nothing changed
    int syncing = 0;       // copies into IndexedDB under way
    int copies = 0;        // copies into IndexedDB started (numbers them for the journal)
    double retryAt = 0;    // after a refused copy: not before this time (ms)
    std::string stateText;
    std::function<void(Engine&, Json&)> describe;
    std::function<void(Engine&)> beforeFrame;
    // Storage is asked to persist once the player has won a level (the stored level rose above
    // the one this visit started at, or above level 1 on a first visit, whose store starts
    // empty): then there is something worth keeping.
    int startProgress = 0;
    bool persistAsked = false;
    // The game's own work per frame (inside the frame callback), ms, for the measuring tool:
    // the whole callback and the engine's frame in it, the last kCosts frames.
    static constexpr size_t kCosts = 1024;
    double costs[kCosts] = {};
    double updateCosts[kCosts] = {};
    size_t costCount = 0;  // recorded since the last read, up to kCosts
    size_t costNext = 0;
    bool burstPending = false;  // the measuring tool asked for a tree to burst
    int bursts = 0;             // trees it burst
};

WebApp* g_app = nullptr;


}  // namespace

// Called from JavaScript when a copy into IndexedDB has finished.
extern "C" EMSCRIPTEN_KEEPALIVE void bl_web_sync_done(int ok) {
    if (!g_app) return;
    if (g_app->syncing > 0) --g_app->syncing;
    if (!ok) {
        std::fprintf(stderr, "the browser's storage refused the save; trying again in a few seconds\n");
        g_app->retry = true;  // counts as changed, so it is copied again
        g_app->retryAt = emscripten_get_now() + 5000;
    }
}

namespace {

// Copies the data folder into IndexedDB when the store or the settings file changed on disk.
// The store writes its file whole (temporary file, rename) within a frame, and one copy is a
// single IndexedDB transaction: a tab closed at any moment keeps the old store or the new one.
// `now` (the tab is going away) starts a copy even while another is under way: the later
// transaction commits last and holds the newest files.
void SyncIfChanged(WebApp& a, bool now) {
    const uint64_t store = PrefsStore::FilesWritten();
    const uint64_t settings = Settings::FilesWritten();
    if (store == a.storeSeen && settings == a.settingsSeen && !a.retry) return;
    if (!now && (a.syncing > 0 || emscripten_get_now() < a.retryAt)) return;  // a later frame looks again
    if (store != a.storeSeen && !a.persistAsked && a.engine->prefs().GetInt("Progress") > a.startProgress) {
        a.persistAsked = true;
        JsAskPersist();
    }
    a.storeSeen = store;
    a.settingsSeen = settings;
    a.retry = false;
    ++a.syncing;
    JsSyncData(++a.copies);
}

// For the measuring tool: the player's bus drives into the nearest tree that can still burst
// (the contact the physics would report), inside a frame like a real crash.
void BurstNearestTree(WebApp& a) {
    Engine& e = *a.engine;
    GameObject* bus = e.Find("PlayerBus");
    if (!bus) return;
    ExplodeMesh* best = nullptr;
    float bestDistance = 0;
    for (ExplodeMesh* x : e.FindObjectsOfType<ExplodeMesh>()) {
        if (!x->ItsATree || !x->CanPop) continue;
        const float d = (x->gameObject()->position() - bus->position()).magnitude();
        if (!best || d < bestDistance) {
            best = x;
            bestDistance = d;
        }
    }
    if (!best) return;
    Collision c;
    c.gameObject = bus;
    c.point = best->gameObject()->position();
    best->OnCollision(c);
    ++a.bursts;
}

void RecordCost(WebApp& a, double total, double update) {
    a.costs[a.costNext] = total;
    a.updateCosts[a.costNext] = update;
    a.costNext = (a.costNext + 1) % WebApp::kCosts;
    a.costCount = std::min(a.costCount + 1, WebApp::kCosts);
}

void Frame(void* p) {
    WebApp& a = *static_cast<WebApp*>(p);
    GameWindow& w = *a.window;
    const double start = emscripten_get_now();
    if (!w.pumpEvents()) {
        a.engine->SavePrefsNow();
        emscripten_cancel_main_loop();
        return;
    }
    const double now = emscripten_get_now();
    const float dt = std::clamp(static_cast<float>((now - a.last) / 1000.0), 1.0f / 240.0f, 0.1f);
    a.last = now;
    double update = 0;
    if (!w.paused()) {
        if (a.beforeFrame) a.beforeFrame(*a.engine);
        if (a.burstPending) {
            a.burstPending = false;
            BurstNearestTree(a);
        }
        const double u0 = emscripten_get_now();
        w.frame(dt);
        update = emscripten_get_now() - u0;
    }
    w.render();
    w.present();
    if (a.frames++ == 0) {
        a.firstFrameMs = now;
        JsFirstFrame(now);
    }
    SyncIfChanged(a, false);
    RecordCost(a, emscripten_get_now() - start, update);
}

}  // namespace

int WebMain::Start(const WindowAppOptions& o, std::function<void(Engine&, Json&)> describe) {
    auto app = std::make_unique<WebApp>();
    app->describe = std::move(describe);
    app->beforeFrame = o.beforeFrame;
    EngineConfig cfg;
    cfg.seed = o.seed;
    app->engine = std::make_unique<Engine>(cfg);
    Engine& e = *app->engine;
    try {
        e.prefs().open(std::string(kDataDir) + "/prefs.json", &e.log());
        e.loadBuildList();
        std::string scene = o.scene;
        if (scene.empty()) scene = e.buildList().empty() ? "Boot" : e.buildList().front();
        e.LoadSceneNow(scene);
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "%s\n", ex.what());
        return 1;
    }

    app->window = std::make_unique<GameWindow>(e);
    GameWindowOptions wo;
    // The canvas's size on the page in CSS pixels; drawing happens at the device pixel ratio.
    double cw = 0, ch = 0;
    emscripten_get_element_css_size("#canvas", &cw, &ch);
    wo.window.width = cw > 0 ? static_cast<int>(cw) : o.width;
    wo.window.height = ch > 0 ? static_cast<int>(ch) : o.height;
    wo.window.preferEs = true;
    wo.window.vsync = false;  // the browser paces the frames
    wo.font = "/fonts/DejaVuSans.ttf";
    wo.boldFont = "/fonts/DejaVuSans-Bold.ttf";
    std::string err;
    if (!app->window->open(wo, &err)) {
        std::fprintf(stderr, "cannot open the window: %s\n", err.c_str());
        return 1;
    }
    // Haptics: the browser's vibration call where it has one (phones; a desktop browser ignores it).
    if (auto* h = dynamic_cast<HapticsRecorder*>(&e.haptics()))
        h->output = [](HapticStyle s) {
            Uint16 low = 0, high = 0;
            Uint32 ms = 0;
            ControllerRumble::Pattern(s, low, high, ms);
            JsVibrate(static_cast<int>(ms));
        };
    // Writes made while opening (a repaired store) are copied after the first frame.
    app->storeSeen = 0;
    app->settingsSeen = 0;
    busload_web_link_audio();
    app->startProgress = std::max(e.prefs().GetInt("Progress"), 1);
    // A phone: the pause screen says to tap (there is no Esc key).
    app->window->overlay().touchScreen = JsTouchScreen() != 0;
    app->last = emscripten_get_now();
    g_app = app.release();
    // A tab hidden or closed saves at once (the player may not come back).
    JsSaveWhenHidden();
    JsWatchInsets();
    emscripten_set_main_loop_arg(Frame, g_app, 0, 0);
    return 0;
}

// ---------------------------------------------------------------- calls for the page and tests

extern "C" {

// Saves the store now (when it changed) and copies it into IndexedDB.
EMSCRIPTEN_KEEPALIVE void bl_web_save_now() {
    if (!g_app) return;
    g_app->engine->SavePrefsNow();
    g_app->engine->prefs().save();
    SyncIfChanged(*g_app, true);
    // The copy may not commit before the page is gone: the files also go to the journal.
    JsWriteJournal(g_app->copies);
}

// Sets the level the next visit starts at (as a won level does) and saves it.
EMSCRIPTEN_KEEPALIVE void bl_web_set_progress(int level) {
    if (!g_app || level < 1) return;
    g_app->engine->prefs().SetInt("Progress", level);
    bl_web_save_now();
}

// Sets an int in the store without saving it, as play does (a delivery's cash): the store is
// written on its own schedule, or when the tab goes away. For tests of the page's saving.
EMSCRIPTEN_KEEPALIVE void bl_web_set_int(const char* key, int value) {
    if (!g_app || !key) return;
    g_app->engine->prefs().SetInt(key, value);
}

// The screen's safe-area insets in CSS pixels, from the page: the layout keeps the interface
// clear of them. The canvas draws at the device pixel ratio, so they become drawable pixels here.
EMSCRIPTEN_KEEPALIVE void bl_web_set_insets(double top, double right, double bottom, double left) {
    const double r = emscripten_get_device_pixel_ratio() > 0 ? emscripten_get_device_pixel_ratio() : 1.0;
    SetSafeAreaInsets({static_cast<float>(top * r), static_cast<float>(right * r), static_cast<float>(bottom * r),
                       static_cast<float>(left * r)});
}

// For the measuring tool: the game's own work in each frame since the last call (oldest first,
// at most the last 1024), as JSON {"total": [ms...], "update": [ms...]}; the call clears them.
EMSCRIPTEN_KEEPALIVE const char* bl_web_frame_costs() {
    if (!g_app) return "{}";
    WebApp& a = *g_app;
    Json total = Json::array(), update = Json::array();
    const size_t first = (a.costNext + WebApp::kCosts - a.costCount) % WebApp::kCosts;
    for (size_t i = 0; i < a.costCount; ++i) {
        total.push_back(a.costs[(first + i) % WebApp::kCosts]);
        update.push_back(a.updateCosts[(first + i) % WebApp::kCosts]);
    }
    a.costCount = 0;
    Json j;
    j["total"] = std::move(total);
    j["update"] = std::move(update);
    a.stateText = j.dump();
    return a.stateText.c_str();
}

// For the measuring tool: on the next frame the player's bus bursts the nearest tree.
EMSCRIPTEN_KEEPALIVE void bl_web_burst_tree() {
    if (g_app) g_app->burstPending = true;
}

// Whether a copy into IndexedDB is still under way (tests wait for it before reloading).
EMSCRIPTEN_KEEPALIVE int bl_web_syncing() { return g_app ? g_app->syncing : 0; }

// A JSON summary of the game for tests: frames drawn, the scene, the stored level, the level
// shown, the player's bus position, paused, and what the game adds (describe).
EMSCRIPTEN_KEEPALIVE const char* bl_web_state() {
    if (!g_app) return "{}";
    Engine& e = *g_app->engine;
    std::string shown;
    if (GameObject* g = e.Find("LevelNumberProg", true))
        if (auto* t = g->GetComponent<TextLabel>()) shown = t->text;
    Json j;
    j["frames"] = g_app->frames;
    j["firstFrameMs"] = g_app->firstFrameMs;
    j["scene"] = e.sceneName();
    j["progress"] = e.prefs().GetInt("Progress");
    j["levelText"] = shown;
    j["paused"] = g_app->window->paused();
    j["width"] = g_app->window->window().pixelWidth();
    j["height"] = g_app->window->window().pixelHeight();
    j["touchScreen"] = g_app->window->overlay().touchScreen;
    j["resumeHint"] = g_app->window->overlay().resumeHint();
    const ScreenLayout l = g_app->window->layout();
    j["safe"] = {l.safe.x, l.safe.y, l.safe.width, l.safe.height};
    if (GameObject* bus = e.Find("PlayerBus")) {
        Vec3 p = bus->position();
        j["bus"] = {p.x, p.y, p.z};
    }
    j["treesBurst"] = g_app->bursts;
    if (g_app->describe) g_app->describe(e, j);
    g_app->stateText = j.dump();
    return g_app->stateText.c_str();
}

}  // extern "C"

}  // namespace bl
#endif
