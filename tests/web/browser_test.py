#!/usr/bin/python3
"""Drives the web build (build/web) in headless chromium over the DevTools protocol.

    tests/web/browser_test.py [--dir build/web] [--measure] [--screenshot FILE.png]

Checks, on a phone-sized page (540 x 960, touch): a fresh visitor gets level 1 and a frame with
the bus in it; a tap starts the level; a touch drag moves the bus; a stored level survives a
reload; a same-size save within one second reaches IndexedDB; reloads right after an unsaved
change lose nothing (--closes N of them). --measure also prints the time to the first frame and the frames per second. Every wait
has a deadline and the browser is killed at the end: the test never hangs. Writes only under
its own temporary folder.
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

class Quiet(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                      ".js": "text/javascript", ".data": "application/octet-stream"}

    def log_message(self, *a):
        pass


def serve(folder):
    httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=folder))
    threading.Thread(target=httpd.serve_forever, daemon=True).start()
    return httpd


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


def open_game(b, url):
    # A page load that stalls (seen once in a while on a heavily loaded machine) gets one more try.
    for attempt in (1, 2):
        try:
            b.call("Page.navigate", _seconds=60, url=url)
            b.wait("typeof Module !== 'undefined' && Module.firstFrameMs > 0 && Module._bl_web_state", "the first frame", 120)
            return
        except TimeoutError as e:
            if attempt == 2:
                raise
            print(f"note: the page did not load ({e}); loading it again", flush=True)


# ---------------------------------------------------------------- the checks

def run(args, tmp):
    httpd = serve(args.dir)
    url = f"http://127.0.0.1:{httpd.server_address[1]}/"
    b = Browser(os.path.join(tmp, "profile"), args.timeout)
    failures = []

    def check(ok, what):
        print(("ok   " if ok else "FAIL ") + what, flush=True)
        if not ok:
            failures.append(what)

    try:
        b.call("Runtime.enable")
        b.call("Page.enable")
        b.call("Emulation.setDeviceMetricsOverride", width=WIDTH, height=HEIGHT, deviceScaleFactor=1, mobile=True)
        b.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        t0 = time.monotonic()
        open_game(b, url)
        s = b.state()
        check(s["progress"] == 1 and s["levelText"] == "LEVEL 1", f"a fresh visitor starts at level 1 ({s['levelText']!r})")
        check(s["width"] == WIDTH and s["height"] == HEIGHT, f"the canvas fills the screen ({s['width']} x {s['height']})")
        b.wait(f"Module._bl_web_state && JSON.parse(Module.UTF8ToString(Module._bl_web_state())).frames > 30", "frames", 60)
        shot = b.screenshot()
        if args.screenshot:
            open(args.screenshot, "wb").write(shot)
        yellow, roof = bus_pixels(shot)
        check(has_bus(shot), f"the bus is drawn ({yellow} paint and {roof} roof pixels sampled)")

        audio = "Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'"
        check(b.eval(audio) == "suspended", f"sound waits for the first tap ({b.eval(audio)})")
        check(not b.state()["started"], "the level waits for a tap")
        b.touch("touchStart", WIDTH / 2, HEIGHT * 0.75)
        time.sleep(0.2)
        b.touch("touchEnd", WIDTH / 2, HEIGHT * 0.75)
        try:
            b.wait("JSON.parse(Module.UTF8ToString(Module._bl_web_state())).started", "the level to start", 20)
        except TimeoutError:
            pass
        check(b.state()["started"], "a tap starts the level")
        try:
            b.wait(f"({audio}) === 'running'", "the sound to start", 10)
        except TimeoutError:
            pass
        check(b.eval(audio) == "running", f"the tap starts the sound ({b.eval(audio)})")

        before = b.state()["bus"]
        # The floating joystick: the finger lands, then drags up and to the side and holds.
        x, y = WIDTH / 2, HEIGHT * 0.75
        b.touch("touchStart", x, y)
        for i in range(1, 11):
            b.touch("touchMove", x + 6 * i, y - 12 * i)
            time.sleep(0.03)
        b.wait(f"(function(){{var s=JSON.parse(Module.UTF8ToString(Module._bl_web_state()));"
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
            first = b.eval("Module.firstFrameMs")
            print(f"measure: first frame {first / 1000:.2f} s after navigation, {fps:.1f} frames/s at {WIDTH} x {HEIGHT}"
                  f" (software WebGL), page open {time.monotonic() - t0:.1f} s", flush=True)

        b.eval("Module._bl_web_set_progress(3)")
        b.wait("Module._bl_web_syncing() === 0", "the save to reach IndexedDB", 20)
        # The same visitor comes back on a screen with twice the pixel density.
        b.call("Emulation.setDeviceMetricsOverride", width=WIDTH, height=HEIGHT, deviceScaleFactor=2, mobile=True)
        b.call("Page.reload", ignoreCache=False)
        time.sleep(0.5)
        open_game(b, url)
        s = b.state()
        check(s["progress"] == 3 and s["levelText"] == "LEVEL 3",
              f"a returning visitor starts where they left off ({s['levelText']!r})")
        check(s["width"] == 2 * WIDTH and s["height"] == 2 * HEIGHT,
              f"the canvas draws at the device pixel ratio ({s['width']} x {s['height']})")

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
            b.call("Page.reload", ignoreCache=False)
            time.sleep(0.3)
            open_game(b, url)
            got = b.state()["progress"]
            if got != level:
                lost.append(f"{level} read back as {got}")
        check(not lost, f"{args.closes} closes right after a change lose nothing ({', '.join(lost) or 'none lost'})")
    finally:
        b.close()
        httpd.shutdown()
    return failures


def measure_only(args, tmp):
    """Frames per second of a page opened with the query string given (e.g. ?--autoplay)."""
    httpd = serve(args.dir)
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
