// The wasm tests under node: copy the variables the game reads into the program's environment
// (a wasm program does not see the host's by itself).
if (typeof process === "object" && process.env) {
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    ["BUSLOAD_DATA_DIR", "BUSLOAD_ASSETS_DIR", "TMPDIR", "XDG_DATA_HOME"].forEach(function (k) {
      if (process.env[k] !== undefined) ENV[k] = process.env[k];
    });
  });
}
