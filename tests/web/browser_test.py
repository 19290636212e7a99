#!/usr/bin/python3
"""Drives the web build (build/web) in headless chromium over the DevTools protocol.

    tests/web/browser_test.py [--dir build/web] [--measure] [--screenshot FILE.png]

Checks, on a phone-sized page (540 x 960, touch), served by the project's own server
(scripts/web_serve.py) from a copy of the folder: the page is installable (no installability
errors; the manifest's fields and icons; no 404 on any visit); a fresh visitor downloads at most
2 MB and gets level 1 and a frame with the bus in it; a tap starts the level and the sound and
asks for fullscreen; a hidden tab (another tab brought to the front with Target.createTarget,
then Page.bringToFront) suspends the sound within 0.5 s and resumes it on return; a touch drag
moves the bus; the first win asks for persistent storage; a stored level survives a reload,
which downloads at most 10 KB; the emulated safe-area insets reach the layout; a same-size save
within one second reaches IndexedDB; reloads right after an unsaved change lose nothing
(--closes N of them); offline, a reload plays to a tap that starts a level; a new build served
at the same address replaces the cached one. --measure also prints the time to the first frame
and the frames per second. Every wait has a deadline and the browser is killed at the end: the
test never hangs. Writes only under its own temporary folder.
"""
import argparse
import base64
import functools
import http.server
import json
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request
import zlib

import websocket  # python3-websocket

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import web_serve  # noqa: E402  the project's own server, as players get the page

WIDTH, HEIGHT = 540, 960


# ---------------------------------------------------------------- pixels

def decode_png(data):
    """RGB(A) rows of an 8-bit, non-interlaced PNG (what chromium writes): (width, height, channels, bytes)."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, w, h, ch = 8, b"", 0, 0, 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b"IHDR":
            w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and interlace == 0 and ctype in (2, 6), "unsupported PNG"
            ch = 3 if ctype == 2 else 4
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    raw, stride = zlib.decompress(idat), w * ch
    out, prev = bytearray(stride * h), bytearray(stride)
    i = 0
    for y in range(h):
        f, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - ch] if x >= ch else 0
            b = prev[x]
            c = prev[x - ch] if x >= ch else 0
            if f == 1:
                line[x] = (line[x] + a) & 255
            elif f == 2:
                line[x] = (line[x] + b) & 255
            elif f == 3:
                line[x] = (line[x] + ((a + b) >> 1)) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out[y * stride:(y + 1) * stride] = line
        prev = line
    return w, h, ch, bytes(out)


def bus_pixels(png):
    """Counts the pixels in the middle of the screen that have the bus's paint: its yellow sides
    and the white roof right above them (the camera looks down on the bus from behind)."""
    w, h, ch, px = decode_png(png)
    yellow = roof = 0
    for y in range(int(h * 0.30), int(h * 0.70), 2):
        for x in range(int(w * 0.30), int(w * 0.70), 2):
            o = (y * w + x) * ch
            r, g, b = px[o], px[o + 1], px[o + 2]
            if r > 150 and 100 < g < 215 and b < 90 and r - g > 15:
                yellow += 1
            elif r > 235 and g > 235 and b > 235:
                roof += 1
    return yellow, roof


def has_bus(png):
    yellow, roof = bus_pixels(png)
    return yellow >= 400 and roof >= 1000


# ---------------------------------------------------------------- the page and the browser

class Traffic:
    """What the server sent: bytes on the wire (headers and bodies) and every answer's status."""

    def __init__(self):
        self.lock = threading.Lock()
        self.down = False  # the server as good as gone: every request is dropped unanswered
        self.failed = []   # every answer of 400 or above since the start (reset keeps them)
        self.reset()

    def reset(self):
        with self.lock:
            self.bytes, self.answers, self.sizes = 0, [], {}

    def add(self, n, path=None):
        with self.lock:
            self.bytes += n
            self.sizes[path] = self.sizes.get(path, 0) + n

    def answer(self, code, path):
        with self.lock:
            self.answers.append((code, path))
            if code >= 400:
                self.failed.append(path)


class CountingWriter:
    def __init__(self, out, traffic, handler):
        self.out, self.traffic, self.handler = out, traffic, handler

    def write(self, data):
        self.traffic.add(len(data), getattr(self.handler, "path", None))
        return self.out.write(data)

    def __getattr__(self, name):
        return getattr(self.out, name)


class Counting(web_serve.Handler):
    traffic = None

    def setup(self):
        super().setup()
        self.wfile = CountingWriter(self.wfile, self.traffic, self)

    def parse_request(self):
        if self.traffic.down:
            self.close_connection = True
            return False
        return super().parse_request()

    def send_response(self, code, message=None):
        self.traffic.answer(code, self.path)
        super().send_response(code, message)

    def log_message(self, *a):
        pass


def serve(folder):
    traffic = Traffic()
    handler = type("Handler", (Counting,), {"traffic": traffic})
    httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(handler, directory=folder))
    threading.Thread(target=httpd.serve_forever, daemon=True).start()
    return httpd, traffic


class Browser:
    def __init__(self, profile, timeout):
        exe = shutil.which("chromium") or shutil.which("chromium-browser")
        if not exe:
            raise SystemExit("browser_test: chromium is not installed (scripts/setup.sh web)")
        self.proc = subprocess.Popen(
            [exe, "--headless", "--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
             "--enable-webgl", "--ignore-gpu-blocklist", "--no-first-run", "--no-default-browser-check",
             "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
             f"--window-size={WIDTH},{HEIGHT}",
             f"--user-data-dir={profile}", "--remote-debugging-port=0", "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, start_new_session=True)
        self.deadline = time.monotonic() + timeout
        port_file = os.path.join(profile, "DevToolsActivePort")
        while not os.path.exists(port_file) or not open(port_file).read().strip():
            self.check_time("chromium to start")
            if self.proc.poll() is not None:
                raise RuntimeError("chromium exited: " + self.proc.stderr.read().decode(errors="replace")[-2000:])
            time.sleep(0.1)
        port = int(open(port_file).read().split()[0])
        pages = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list", timeout=10))
        page = next(p for p in pages if p.get("type") == "page")
        # Short reads, so a slow browser (a loaded machine) is waited for up to the run's deadline.
        self.ws = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=5, suppress_origin=True)
        self.next_id = 0
        self.console = []

    def check_time(self, what, until=None):
        if time.monotonic() > min(self.deadline, until or self.deadline):
            raise TimeoutError(f"out of time waiting for {what}")

    def call(self, method, _seconds=None, **params):
        self.next_id += 1
        me = self.next_id
        until = time.monotonic() + _seconds if _seconds else None
        self.ws.send(json.dumps({"id": me, "method": method, "params": params}))
        while True:
            self.check_time(method, until)
            try:
                msg = json.loads(self.ws.recv())
            except websocket.WebSocketTimeoutException:
                continue
            if msg.get("method") == "Runtime.consoleAPICalled":
                self.console.append(" ".join(str(a.get("value", a.get("description", ""))) for a in msg["params"]["args"]))
            if msg.get("id") == me:
                if "error" in msg:
                    raise RuntimeError(f"{method}: {msg['error']}")
                return msg.get("result", {})

    def eval(self, expr):
        r = self.call("Runtime.evaluate", expression=expr, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in r:
            raise RuntimeError(f"{expr}: {r['exceptionDetails'].get('exception', {}).get('description', r['exceptionDetails'])}")
        return r["result"].get("value")

    def wait(self, expr, what, seconds=60):
        end = min(self.deadline, time.monotonic() + seconds)
        while time.monotonic() < end:
            v = self.eval(f"!!({expr})")
            if v:
                return v
            time.sleep(0.1)
        raise TimeoutError(f"waiting for {what} ({expr})\nconsole:\n" + "\n".join(self.console[-20:]))

    def state(self):
        return json.loads(self.eval("Module.UTF8ToString(Module._bl_web_state())"))

    def touch(self, kind, x, y):
        points = [] if kind == "touchEnd" else [{"x": x, "y": y, "id": 1, "radiusX": 4, "radiusY": 4, "force": 1}]
        self.call("Input.dispatchTouchEvent", type=kind, touchPoints=points)

    def screenshot(self):
        return base64.b64decode(self.call("Page.captureScreenshot", format="png")["data"])

    def close(self):
        try:
            self.ws.close()
        except Exception:
            pass
        if self.proc.poll() is None:
            os.killpg(self.proc.pid, signal.SIGKILL)
        self.proc.wait()


# The store as the page's IndexedDB holds it (the data folder's copy), as text.
STORED_PREFS = """new Promise(function (ok, fail) {
  var r = indexedDB.open('/data');
  r.onerror = function () { fail(r.error); };
  r.onsuccess = function () {
    var g = r.result.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA').get('/data/prefs.json');
    g.onerror = function () { fail(g.error); };
    g.onsuccess = function () { ok(g.result ? new TextDecoder().decode(g.result.contents) : null); };
  };
})"""


def open_game(b, url, seconds=120, attempts=2):
    # A page load that stalls (seen once in a while on a heavily loaded machine) gets one more try.
    for attempt in range(1, attempts + 1):
        try:
            b.call("Page.navigate", _seconds=60, url=url)
            # A few frames: the scene's start (the level label) is done by then.
            b.wait("typeof Module !== 'undefined' && Module.firstFrameMs > 0 && Module._bl_web_state &&"
                   " JSON.parse(Module.UTF8ToString(Module._bl_web_state())).frames >= 5", "the first frames", seconds)
            return
        except TimeoutError as e:
            if attempt == attempts:
                raise
            print(f"note: the page did not load ({e}); loading it again", flush=True)


def reload_game(b, url):
    """A reload, as a player closing the tab and coming back does: waits for the new page's first
    frames (navigating again only if the reload stalls)."""
    b.eval("window.__busloadOld = true")
    b.call("Page.reload", ignoreCache=False)
    ready = ("!window.__busloadOld && typeof Module !== 'undefined' && Module.firstFrameMs > 0 && Module._bl_web_state &&"
             " JSON.parse(Module.UTF8ToString(Module._bl_web_state())).frames >= 5")
    end = min(b.deadline, time.monotonic() + 60)
    while time.monotonic() < end:
        try:
            if b.eval(f"!!({ready})"):
                return
        except RuntimeError:
            pass  # the old page went away under the question
        time.sleep(0.1)
    print("note: the reload did not finish; loading the page again", flush=True)
    open_game(b, url)


# ---------------------------------------------------------------- the checks

# Before any of the page's own code: counts the page's requests for persistent storage and for
# fullscreen (what the browser grants is its own affair) and passes them on.
ASK_RECORDER = """window.__busloadAsked = {persist: 0, fullscreen: 0};
(function () {
  if (navigator.storage && navigator.storage.persist) {
    var persist = navigator.storage.persist.bind(navigator.storage);
    navigator.storage.persist = function () { window.__busloadAsked.persist++; return persist(); };
  }
  var full = Element.prototype.requestFullscreen;
  if (full) Element.prototype.requestFullscreen = function (o) { window.__busloadAsked.fullscreen++; return full.call(this, o); };
})();"""

# The service worker's caches: their names and how many files the first holds.
CACHES = """(async function () {
  var keys = await caches.keys(), files = 0;
  if (keys.length) files = (await (await caches.open(keys[0])).keys()).length;
  var reg = await navigator.serviceWorker.getRegistration();
  return JSON.stringify({keys: keys, files: files, active: !!(reg && reg.active && reg.active.state === 'activated')});
})()"""

# An image's size as the browser decodes it, and the answer's status.
IMAGE = """(async function (src) {
  var r = await fetch(src, {cache: 'no-store'});
  if (!r.ok) return r.status + '';
  var bmp = await createImageBitmap(await r.blob());
  return bmp.width + 'x' + bmp.height;
})"""

STATE = "JSON.parse(Module.UTF8ToString(Module._bl_web_state()))"
AUDIO = "Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'"
FIRST_VISIT_BYTES, SECOND_VISIT_BYTES = 2_000_000, 10_000


def sw_version(site):
    text = open(os.path.join(site, "sw.js"), encoding="utf-8").read()
    return text.split('var VERSION = "', 1)[1].split('"', 1)[0]


def wait_for_cache(b, version, files, seconds=30):
    """Waits until the active worker holds only this version's cache, with every file; the caches."""
    end = time.monotonic() + seconds
    while True:
        c = json.loads(b.eval(CACHES))
        if (c["active"] and c["keys"] == [f"busload-{version}"] and c["files"] >= files) or time.monotonic() > end:
            return c
        time.sleep(0.2)


def quiet_traffic(traffic, settle=1.0, seconds=30):
    """Waits until the server has sent nothing for `settle` seconds; the bytes sent."""
    end, last, since = time.monotonic() + seconds, -1, time.monotonic()
    while time.monotonic() < end:
        n = traffic.bytes
        if n != last:
            last, since = n, time.monotonic()
        elif time.monotonic() - since >= settle:
            break
        time.sleep(0.1)
    return traffic.bytes


def start_level(b):
    b.touch("touchStart", WIDTH / 2, HEIGHT * 0.75)
    time.sleep(0.2)
    b.touch("touchEnd", WIDTH / 2, HEIGHT * 0.75)
    try:
        b.wait(f"{STATE}.started", "the level to start", 20)
    except TimeoutError:
        pass
    return b.state()["started"]


def run(args, tmp):
    # A copy of the folder: the test serves a second build from it later.
    site = os.path.join(tmp, "site")
    shutil.copytree(args.dir, site)
    cached_files = len(json.loads(open(os.path.join(site, "sw.js"), encoding="utf-8").read()
                                  .split("var FILES = ", 1)[1].split(";", 1)[0]))
    httpd, traffic = serve(site)
    url = f"http://127.0.0.1:{httpd.server_address[1]}/"
    b = Browser(os.path.join(tmp, "profile"), args.timeout)
    failures = []

    def check(ok, what):
        print(("ok   " if ok else "FAIL ") + what, flush=True)
        if not ok:
            failures.append(what)

    def missing():
        return sorted(set(traffic.failed))

    try:
        b.call("Runtime.enable")
        b.call("Page.enable")
        b.call("Network.enable")
        b.call("Page.addScriptToEvaluateOnNewDocument", source=ASK_RECORDER)
        b.call("Emulation.setDeviceMetricsOverride", width=WIDTH, height=HEIGHT, deviceScaleFactor=1, mobile=True)
        b.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        t0 = time.monotonic()
        traffic.reset()
        open_game(b, url)
        s = b.state()
        check(s["progress"] == 1 and s["levelText"] == "LEVEL 1", f"a fresh visitor starts at level 1 ({s['levelText']!r})")
        check(s["width"] == WIDTH and s["height"] == HEIGHT, f"the canvas fills the screen ({s['width']} x {s['height']})")

        # The app: installable, its worker holding the build, all of it in 2 MB on the wire.
        version = sw_version(site)
        c = wait_for_cache(b, version, cached_files)
        check(c["keys"] == [f"busload-{version}"] and c["files"] >= cached_files,
              f"the service worker keeps this build ({c['keys']}, {c['files']} of {cached_files} files)")
        first = quiet_traffic(traffic)
        parts = ", ".join(f"{k.lstrip('/')} {v / 1e6:.2f}" for k, v in sorted(traffic.sizes.items(), key=lambda kv: -kv[1])[:3])
        check(first <= FIRST_VISIT_BYTES, f"the first visit downloads at most 2 MB ({first / 1e6:.2f} MB: {parts})")
        errors = b.call("Page.getInstallabilityErrors").get("installabilityErrors", [])
        check(not errors, f"the page is installable ({[e.get('errorId') for e in errors] or 'no errors'})")
        m = b.call("Page.getAppManifest")
        manifest = json.loads(m.get("data") or "{}")
        check(not m.get("errors") and manifest.get("name") == "Busload" and manifest.get("short_name")
              and manifest.get("display") in ("standalone", "fullscreen") and manifest.get("orientation") == "portrait"
              and manifest.get("theme_color") and manifest.get("background_color"),
              f"the manifest names the app, its display, orientation and colours ({m.get('errors') or manifest.get('display')})")
        sizes = {}
        for icon in manifest.get("icons", []):
            sizes[icon.get("sizes")] = b.eval(f"({IMAGE})({json.dumps(icon.get('src'))})")
        check(sizes.get("192x192") == "192x192" and sizes.get("512x512") == "512x512",
              f"the manifest's icons are 192 and 512 pixels ({sizes})")
        others = {src: b.eval(f"({IMAGE})({json.dumps(src)})") for src in ("apple-touch-icon.png", "favicon.ico")}
        check(others["apple-touch-icon.png"] == "180x180" and "x" in others["favicon.ico"],
              f"an apple-touch-icon and a favicon ({others})")
        check(b.eval("window.__busloadAsked.persist") == 0, "persistent storage is not asked for before a win")

        b.wait(f"{STATE}.frames > 30", "frames", 60)
        shot = b.screenshot()
        if args.screenshot:
            open(args.screenshot, "wb").write(shot)
        yellow, roof = bus_pixels(shot)
        check(has_bus(shot), f"the bus is drawn ({yellow} paint and {roof} roof pixels sampled)")

        check(b.eval(AUDIO) == "suspended", f"sound waits for the first tap ({b.eval(AUDIO)})")
        check(not b.state()["started"], "the level waits for a tap")
        check(b.eval("window.__busloadAsked.fullscreen") == 0, "fullscreen is not asked for before the first tap")
        check(start_level(b), "a tap starts the level")
        try:
            b.wait(f"({AUDIO}) === 'running'", "the sound to start", 10)
        except TimeoutError:
            pass
        check(b.eval(AUDIO) == "running", f"the tap starts the sound ({b.eval(AUDIO)})")
        check(b.eval("window.__busloadAsked.fullscreen") == 1, "the first tap asks for fullscreen")
        s = b.state()
        check(s["touchScreen"] and s["resumeHint"] == "Tap to resume",
              f"on a touch screen the pause screen says to tap ({s['resumeHint']!r})")

        # The player switches to another tab and back.
        other = b.call("Target.createTarget", url="about:blank")["targetId"]
        hidden_at = time.monotonic()
        state = b.eval(AUDIO)
        while state != "suspended" and time.monotonic() - hidden_at < 2:
            time.sleep(0.02)
            state = b.eval(AUDIO)
        took = time.monotonic() - hidden_at
        check(b.eval("document.hidden") and state == "suspended" and took <= 0.5,
              f"a hidden tab suspends the sound ({state} after {took:.2f} s)")
        b.call("Page.bringToFront")
        b.call("Target.closeTarget", targetId=other)
        try:
            b.wait(f"!document.hidden && ({AUDIO}) === 'running'", "the sound to resume", 5)
        except TimeoutError:
            pass
        check(b.eval(AUDIO) == "running", f"the sound resumes when the tab is shown ({b.eval(AUDIO)})")
        if b.state()["paused"]:  # the game may have paused as the tab went away: a tap resumes it
            b.touch("touchStart", WIDTH / 2, HEIGHT * 0.75)
            b.touch("touchEnd", WIDTH / 2, HEIGHT * 0.75)
            b.wait(f"!{STATE}.paused", "the game to resume", 10)

        before = b.state()["bus"]
        # The floating joystick: the finger lands, then drags up and to the side and holds.
        x, y = WIDTH / 2, HEIGHT * 0.75
        b.touch("touchStart", x, y)
        for i in range(1, 11):
            b.touch("touchMove", x + 6 * i, y - 12 * i)
            time.sleep(0.03)
        b.wait(f"(function(){{var s={STATE};"
               f"var d=[s.bus[0]-({before[0]}),s.bus[2]-({before[2]})];return Math.hypot(d[0],d[1])>2;}})()",
               "the bus to move", 20)
        b.touch("touchEnd", x, y)
        after = b.state()["bus"]
        moved = ((after[0] - before[0]) ** 2 + (after[2] - before[2]) ** 2) ** 0.5
        check(moved > 2, f"a touch drag drives the bus ({moved:.1f} m)")

        if args.measure:
            f0, t1 = b.state()["frames"], time.monotonic()
            time.sleep(5)
            fps = (b.state()["frames"] - f0) / (time.monotonic() - t1)
            first_ms = b.eval("Module.firstFrameMs")
            print(f"measure: first frame {first_ms / 1000:.2f} s after navigation, {fps:.1f} frames/s at {WIDTH} x {HEIGHT}"
                  f" (software WebGL), page open {time.monotonic() - t0:.1f} s", flush=True)

        # A won level: the stored level goes up, and the page asks to keep its storage.
        b.eval("Module._bl_web_set_progress(3)")
        b.wait("Module._bl_web_syncing() === 0", "the save to reach IndexedDB", 20)
        try:
            b.wait("window.__busloadAsked.persist > 0", "the request for persistent storage", 5)
        except TimeoutError:
            pass
        check(b.eval("window.__busloadAsked.persist") == 1, "the first win asks for persistent storage")
        # The same visitor comes back on a screen with twice the pixel density and a notch (40
        # points at the top, 30 at the bottom).
        b.call("Emulation.setDeviceMetricsOverride", width=WIDTH, height=HEIGHT, deviceScaleFactor=2, mobile=True)
        b.call("Emulation.setSafeAreaInsetsOverride", insets={"top": 40, "bottom": 30, "left": 0, "right": 0})
        traffic.reset()
        reload_game(b, url)
        s = b.state()
        check(s["progress"] == 3 and s["levelText"] == "LEVEL 3",
              f"a returning visitor starts where they left off ({s['levelText']!r})")
        check(s["width"] == 2 * WIDTH and s["height"] == 2 * HEIGHT,
              f"the canvas draws at the device pixel ratio ({s['width']} x {s['height']})")
        second = quiet_traffic(traffic)
        check(second <= SECOND_VISIT_BYTES, f"a second visit downloads at most 10 KB ({second} bytes)")
        safe = s["safe"]
        check(safe[1] == 60 and safe[1] + safe[3] == 2 * HEIGHT - 80,
              f"the safe-area insets reach the layout (safe area from {safe[1]} to {safe[1] + safe[3]} of {2 * HEIGHT})")

        # Two saves of the same size within one second (the file layer's clock keeps whole
        # seconds): the second must reach IndexedDB too.
        b.eval("Module._bl_web_set_progress(5)")
        b.wait("Module._bl_web_syncing() === 0", "the first save to reach IndexedDB", 20)
        b.eval("Module._bl_web_set_progress(6)")
        b.wait("Module._bl_web_syncing() === 0", "the second save to reach IndexedDB", 20)
        stored = json.loads(b.eval(STORED_PREFS) or "{}").get("ints", {}).get("Progress")
        check(stored == 6, f"a same-size save within a second reaches IndexedDB (level {stored})")

        # A change the game has not saved yet (as a delivery's) when the tab goes away: the tab
        # saves as it is hidden, and the next visit finds the change.
        lost = []
        for i in range(args.closes):
            level = 10 + i
            b.eval(f"Module.ccall('bl_web_set_int', null, ['string', 'number'], ['Progress', {level}])")
            reload_game(b, url)
            got = b.state()["progress"]
            if got != level:
                lost.append(f"{level} read back as {got}")
        check(not lost, f"{args.closes} closes right after a change lose nothing ({', '.join(lost) or 'none lost'})")

        # Offline (emulated, and the server drops every request): the reload comes from the
        # worker's cache and plays.
        b.call("Network.emulateNetworkConditions", offline=True, latency=0, downloadThroughput=-1, uploadThroughput=-1)
        traffic.down = True
        traffic.reset()
        try:
            open_game(b, url, seconds=30, attempts=1)
            played = start_level(b)
        except (TimeoutError, RuntimeError) as e:
            print(f"note: offline: {str(e).splitlines()[0]}", flush=True)
            played = False
        check(played and not traffic.answers,
              f"offline, a reload plays to a tap that starts a level ({len(traffic.answers)} requests answered)")
        traffic.down = False
        b.call("Network.emulateNetworkConditions", offline=False, latency=0, downloadThroughput=-1, uploadThroughput=-1)

        # A new build at the same address: its worker takes over and the older cache goes.
        with open(os.path.join(site, "index.html"), "r+", encoding="utf-8") as f:
            page = f.read().replace("</head>", '<meta name="busload-build" content="second">\n</head>', 1)
            f.seek(0)
            f.write(page)
            f.truncate()
        subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "web_pack.py"), "--dir", site,
                        "--web-src", os.path.join(ROOT, "src", "app", "web")], check=True, stdout=subprocess.DEVNULL)
        second_version = sw_version(site)
        open_game(b, url)
        c = wait_for_cache(b, second_version, cached_files)
        check(second_version != version and c["keys"] == [f"busload-{second_version}"],
              f"a new build's worker replaces the cache ({version} -> {c['keys']})")
        open_game(b, url)
        shown = b.eval("(document.querySelector('meta[name=busload-build]') || {}).content || 'the first'")
        check(shown == "second", f"the next visit runs the new build ({shown})")
        check(not missing(), f"no file is missing on any visit ({missing() or 'none'})")
    finally:
        b.close()
        httpd.shutdown()
    return failures


def measure_only(args, tmp):
    """Frames per second of a page opened with the query string given (e.g. ?--autoplay)."""
    httpd, _ = serve(args.dir)
    b = Browser(os.path.join(tmp, "profile"), args.timeout)
    try:
        b.call("Runtime.enable")
        b.call("Emulation.setDeviceMetricsOverride", width=WIDTH, height=HEIGHT, deviceScaleFactor=1, mobile=True)
        open_game(b, f"http://127.0.0.1:{httpd.server_address[1]}/{args.fps_query}")
        time.sleep(3)
        f0, t1 = b.state()["frames"], time.monotonic()
        time.sleep(10)
        s = b.state()
        fps = (s["frames"] - f0) / (time.monotonic() - t1)
        print(f"measure {args.fps_query}: {fps:.1f} frames/s at {WIDTH} x {HEIGHT}, scene {s['scene']},"
              f" first frame {b.eval('Module.firstFrameMs') / 1000:.2f} s", flush=True)
    finally:
        b.close()
        httpd.shutdown()
    return []


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--dir", default="build/web")
    ap.add_argument("--measure", action="store_true")
    ap.add_argument("--screenshot")
    ap.add_argument("--timeout", type=float, default=600, help="the whole run, in seconds")
    ap.add_argument("--closes", type=int, default=20, help="tab closes right after an unsaved change")
    ap.add_argument("--fps-query", help="only measure the frame rate of the page with this query string")
    ap.add_argument("--check-png", help="only report whether the bus is in this PNG (for the detector itself)")
    a = ap.parse_args()
    if a.check_png:
        data = open(a.check_png, "rb").read()
        print("bus" if has_bus(data) else "no bus", bus_pixels(data))
        return 0 if has_bus(data) else 1
    if not os.path.isfile(os.path.join(a.dir, "index.html")):
        raise SystemExit(f"browser_test: {a.dir}/index.html is missing (scripts/web.sh --build-only)")
    tmp = tempfile.mkdtemp(prefix="busload-web-test-")
    try:
        failures = measure_only(a, tmp) if a.fps_query else run(a, tmp)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    if failures:
        print(f"{len(failures)} check(s) failed", flush=True)
        return 1
    print("all browser checks passed", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
