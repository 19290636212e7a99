// Runs before the game's main: the data folder (the preference store and the settings) lives in
// the page's IndexedDB, loaded into memory before main starts and copied back after each save.
// A copy into IndexedDB is asynchronous: one started as the tab closes may never commit. So when
// the tab goes away the game also leaves the data folder's files in localStorage, which writes
// at once (the "unsynced" journal, tagged with this visit and the copy it waits for). The next
// visit puts a journal it finds back into the folder before main starts; a copy that has it is
// in IndexedDB, and then the journal is removed.
var BUSLOAD_JOURNAL = "busload-unsynced";
var BUSLOAD_FILES = ["prefs.json", "settings.json"];
Module.busloadVisit = Date.now() + ":" + Math.random();

function busloadStorage() {
  try { return typeof localStorage === "undefined" ? null : localStorage; } catch (e) { return null; }
}

// Called by the game as the tab is hidden or closed, after it saved: `copy` is the number of the
// copy into IndexedDB that holds these files.
Module.busloadJournalWrite = function (copy) {
  var ls = busloadStorage();
  if (!ls) return;
  var files = {};
  BUSLOAD_FILES.forEach(function (name) {
    try { files[name] = FS.readFile("/data/" + name, { encoding: "utf8" }); } catch (e) { /* not there */ }
  });
  try {
    ls.setItem(BUSLOAD_JOURNAL, JSON.stringify({ visit: Module.busloadVisit, copy: copy, files: files }));
  } catch (e) {
    console.error("keeping the save in localStorage failed (IndexedDB still gets it)", e);
  }
};

// Called when copy number `copy` reached IndexedDB: a journal it covers is no longer needed.
Module.busloadJournalSynced = function (copy) {
  var ls = busloadStorage();
  if (!ls) return;
  try {
    var text = ls.getItem(BUSLOAD_JOURNAL);
    if (!text) return;
    var j = JSON.parse(text);
    if (j.visit !== Module.busloadVisit || j.copy <= copy) ls.removeItem(BUSLOAD_JOURNAL);
  } catch (e) {
    ls.removeItem(BUSLOAD_JOURNAL);
  }
};

// A journal left by an earlier visit holds files newer than IndexedDB's: they go back into the
// folder (the first copy of this visit takes them to IndexedDB and removes the journal).
function busloadRestoreJournal() {
  var ls = busloadStorage();
  if (!ls) return;
  var text = ls.getItem(BUSLOAD_JOURNAL);
  if (!text) return;
  try {
    var j = JSON.parse(text);
    Object.keys(j.files || {}).forEach(function (name) {
      if (BUSLOAD_FILES.indexOf(name) < 0 || typeof j.files[name] !== "string") return;
      FS.writeFile("/data/" + name, j.files[name]);
    });
  } catch (e) {
    console.error("the save kept in localStorage is unreadable; using IndexedDB's", e);
    ls.removeItem(BUSLOAD_JOURNAL);
  }
}

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir("/data");
  if (typeof indexedDB === "undefined") return;  // under node: an ordinary in-memory folder
  FS.mount(IDBFS, {}, "/data");
  addRunDependency("busload-data");
  FS.syncfs(true, function (err) {
    if (err) console.error("reading the saved game from IndexedDB failed; starting fresh", err);
    busloadRestoreJournal();
    removeRunDependency("busload-data");
  });
});

// Sound: browsers start audio only from a user gesture, and on phones the finger going down
// (touchstart, which is all SDL's own unlocking listens for besides keys and mouse buttons)
// does not count as one: the finger coming up does. Resume the audio on every kind of gesture
// until it runs.
(function () {
  if (typeof document === "undefined") return;
  var kinds = ["touchend", "pointerup", "mousedown", "keydown", "click"];
  function unlock() {
    var ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (!ctx) return;
    if (ctx.state === "running") {
      kinds.forEach(function (k) { document.removeEventListener(k, unlock, true); });
      return;
    }
    ctx.resume();
  }
  kinds.forEach(function (k) { document.addEventListener(k, unlock, true); });
})();

// A hidden tab is silent: the audio stops when the tab is hidden (the game's frames stop too, but
// the sound device would play on) and starts again when it is shown, if it was playing.
(function () {
  if (typeof document === "undefined") return;
  var resumeOnShow = false;
  document.addEventListener("visibilitychange", function () {
    var ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (!ctx) return;
    if (document.hidden) {
      resumeOnShow = ctx.state === "running";
      if (resumeOnShow) ctx.suspend();
    } else if (resumeOnShow) {
      resumeOnShow = false;
      ctx.resume();
    }
  });
})();

// Whether the screen is the main pointer (a phone or a tablet): such a page goes fullscreen on
// the first tap and the pause screen says to tap.
Module.busloadTouchScreen = function () {
  return typeof matchMedia === "function" && matchMedia("(pointer: coarse)").matches;
};

// Fullscreen on the first tap, where the browser has it (a phone's browser bars take a good part
// of the screen). Asked once: a player who leaves fullscreen stays out. An installed app that
// opens fullscreen already is not asked.
(function () {
  if (typeof document === "undefined") return;
  var kinds = ["touchend", "click"];
  function first() {
    kinds.forEach(function (k) { document.removeEventListener(k, first, true); });
    if (!Module.busloadTouchScreen()) return;
    var el = document.documentElement;
    var ask = el.requestFullscreen || el.webkitRequestFullscreen;
    if (!ask || document.fullscreenElement || matchMedia("(display-mode: fullscreen)").matches) return;
    Module.busloadFullscreenAsked = true;
    try {
      var p = ask.call(el, { navigationUI: "hide" });
      if (p && p.catch) p.catch(function (e) { console.log("fullscreen refused: " + e.message); });
    } catch (e) {
      console.log("fullscreen refused: " + e.message);
    }
  }
  kinds.forEach(function (k) { document.addEventListener(k, first, true); });
})();

// The screen's safe-area insets (a notch, the home indicator; CSS px) as the browser gives them
// with viewport-fit=cover, passed to the game's layout now and whenever they may change.
Module.busloadWatchInsets = function () {
  if (typeof document === "undefined" || !document.body) return;
  var probe = document.createElement("div");
  probe.style.cssText = "position:fixed;left:0;top:0;width:0;height:0;visibility:hidden;pointer-events:none;" +
    "padding:env(safe-area-inset-top,0px) env(safe-area-inset-right,0px) env(safe-area-inset-bottom,0px) env(safe-area-inset-left,0px)";
  document.body.appendChild(probe);
  function send() {
    var cs = getComputedStyle(probe);
    Module._bl_web_set_insets(parseFloat(cs.paddingTop) || 0, parseFloat(cs.paddingRight) || 0,
                              parseFloat(cs.paddingBottom) || 0, parseFloat(cs.paddingLeft) || 0);
  }
  send();
  window.addEventListener("resize", send);
  if (screen.orientation && screen.orientation.addEventListener) screen.orientation.addEventListener("change", send);
};
