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
