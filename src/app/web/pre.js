// Runs before the game's main: the data folder (the preference store and the settings) lives in
// the page's IndexedDB, loaded into memory before main starts and copied back after each save.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir("/data");
  if (typeof indexedDB === "undefined") return;  // under node: an ordinary in-memory folder
  FS.mount(IDBFS, {}, "/data");
  addRunDependency("busload-data");
  FS.syncfs(true, function (err) {
    if (err) console.error("reading the saved game from IndexedDB failed; starting fresh", err);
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
