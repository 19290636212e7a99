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
