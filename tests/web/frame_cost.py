#!/usr/bin/python3
"""Measures the game's own work per frame in the browser: the time spent inside the page's frame
callback (the engine's frame, the drawing calls and the save check; the browser's rasteriser
fills the pixels afterwards, elsewhere). Not a test: it prints figures and asserts nothing.

    tests/web/frame_cost.py [--dir build/web] [--rates 1,4] [--seconds 10] [--bursts 5]
                            [--width 360 --height 640 --dpr 3]

For each CPU throttling rate (DevTools Emulation.setCPUThrottlingRate; 4 is a slow phone), with
the autopilot driving: the median and the 95th percentile of the frame callback, and of the
engine's frame inside it, over --seconds of normal driving; then --bursts times the bus bursts the
nearest tree (the page's bl_web_burst_tree: the contact a crash gives, in the next frame) and
the worst frame of the two seconds after each burst.
"""
import argparse
import json
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser_test as bt  # noqa: E402


def pct(values, p):
    if not values:
        return float("nan")
    v = sorted(values)
    return v[min(len(v) - 1, int(round(p / 100 * (len(v) - 1))))]


def costs(b):
    return json.loads(b.eval("Module.UTF8ToString(Module._bl_web_frame_costs())"))


def measure(b, url, rate, a):
    b.call("Emulation.setCPUThrottlingRate", rate=1)
    bt.open_game(b, url)
    b.call("Emulation.setCPUThrottlingRate", rate=rate)
    b.wait(f"{bt.STATE}.started", "the autopilot to start the level", 60)
    time.sleep(3)
    costs(b)
    time.sleep(a.seconds)
    c = costs(b)
    total, update = c["total"], c["update"]
    print(f"{rate}x: normal driving, {len(total)} frames: callback p50 {pct(total, 50):.1f} ms, p95 {pct(total, 95):.1f} ms,"
          f" worst {max(total):.1f} ms; engine frame p50 {pct(update, 50):.1f} ms, p95 {pct(update, 95):.1f} ms", flush=True)
    worst, burst_p95 = [], []
    burst_before = b.state()["treesBurst"]
    for _ in range(a.bursts):
        costs(b)
        b.eval("Module._bl_web_burst_tree()")
        time.sleep(2)
        c = costs(b)["total"]
        if c:
            worst.append(max(c))
            burst_p95.append(pct(c, 95))
    done = b.state()["treesBurst"] - burst_before
    if worst:
        print(f"{rate}x: {done} tree bursts: worst frame {max(worst):.1f} ms (each: {', '.join(f'{w:.0f}' for w in worst)} ms),"
              f" p95 of the 2 s after a burst {max(burst_p95):.1f} ms at most", flush=True)
    b.call("Emulation.setCPUThrottlingRate", rate=1)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--dir", default="build/web")
    ap.add_argument("--rates", default="1,4")
    ap.add_argument("--seconds", type=float, default=10)
    ap.add_argument("--bursts", type=int, default=5)
    ap.add_argument("--width", type=int, default=360)
    ap.add_argument("--height", type=int, default=640)
    ap.add_argument("--dpr", type=float, default=3)
    ap.add_argument("--query", default="?--autoplay", help="the page's options")
    ap.add_argument("--timeout", type=float, default=600)
    a = ap.parse_args()
    if not os.path.isfile(os.path.join(a.dir, "index.html")):
        raise SystemExit(f"frame_cost: {a.dir}/index.html is missing (scripts/web.sh --build-only)")
    tmp = tempfile.mkdtemp(prefix="busload-web-cost-")
    httpd, _ = bt.serve(a.dir)
    b = bt.Browser(os.path.join(tmp, "profile"), a.timeout)
    try:
        b.call("Runtime.enable")
        b.call("Emulation.setDeviceMetricsOverride", width=a.width, height=a.height, deviceScaleFactor=a.dpr, mobile=True)
        b.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        url = f"http://127.0.0.1:{httpd.server_address[1]}/{a.query}"
        print(f"frame cost at {a.width} x {a.height} CSS px, device pixel ratio {a.dpr}, {a.query}", flush=True)
        for rate in (float(r) for r in a.rates.split(",")):
            measure(b, url, rate, a)
    finally:
        b.close()
        httpd.shutdown()
        shutil.rmtree(tmp, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
