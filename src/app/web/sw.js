// The page's service worker: keeps every file of one build in a cache named after the build, so
// the game starts without the network (offline, and at once on a second visit). A new build has
// a new version: its worker fetches the new files, takes over, and removes the older caches.
// web_pack.py writes the version and the file list in.
var VERSION = "@VERSION@";
var FILES = @FILES@;
var CACHE = "busload-" + VERSION;

self.addEventListener("install", function (event) {
  // The page's own download is in the browser's HTTP cache by now: the server answers these
  // with "not modified", so a first visit downloads the game once.
  event.waitUntil(caches.open(CACHE).then(function (cache) { return cache.addAll(FILES); })
    .then(function () { return self.skipWaiting(); }));
});

self.addEventListener("activate", function (event) {
  event.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (k) { return k.indexOf("busload-") === 0 && k !== CACHE; })
      .map(function (k) { return caches.delete(k); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener("fetch", function (event) {
  var req = event.request;
  if (req.method !== "GET" || new URL(req.url).origin !== self.location.origin) return;
  // The page's options are in its query string (?--autoplay): any of them opens the cached page.
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(req, { ignoreSearch: req.mode === "navigate" }).then(function (hit) {
      return hit || fetch(req);
    });
  }));
});
