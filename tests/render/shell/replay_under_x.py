#!/usr/bin/env python3
"""Plays the game in a real X window with synthetic pointer drags and key presses sent through
the X server (XTest), as the operating system delivers them, at the window's own frame times;
closes it so it writes its replay (--record); replays that headless and checks the two dumps
are the same bytes.

  replay_under_x.py BUSLOAD WORKDIR SECONDS      (DISPLAY names the X server)
"""
import ctypes
import math
import os
import signal
import subprocess
import sys
import time

game, work, seconds = sys.argv[1], sys.argv[2], float(sys.argv[3])
os.makedirs(work, exist_ok=True)
replay, saved, replayed = (os.path.join(work, n) for n in ("replay.json", "replay.dump.json", "replayed.json"))
for f in (replay, saved, replayed):
    if os.path.exists(f):
        os.remove(f)

x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
for fn in (x11.XFlush, x11.XCloseDisplay):
    fn.argtypes = [ctypes.c_void_p]
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XDisplayWidth.argtypes = x11.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

env = dict(os.environ, SDL_AUDIODRIVER="dummy", BUSLOAD_DATA_DIR=os.path.join(work, "data"))
proc = subprocess.Popen([game, "--record", replay, "--size", "540x960"], env=env)
dpy = None
for _ in range(100):
    dpy = x11.XOpenDisplay(None)
    if dpy:
        break
    time.sleep(0.1)
if not dpy:
    sys.exit("no X display")
cx, cy = x11.XDisplayWidth(dpy, 0) // 2, x11.XDisplayHeight(dpy, 0) // 2  # the window is centred
space = x11.XKeysymToKeycode(dpy, 0x20)
left = x11.XKeysymToKeycode(dpy, 0xFF51)

def move(x, y):
    xtst.XTestFakeMotionEvent(dpy, 0, int(x), int(y), 0)
    x11.XFlush(dpy)

def button(down):
    xtst.XTestFakeButtonEvent(dpy, 1, 1 if down else 0, 0)
    x11.XFlush(dpy)

def key(code, down):
    xtst.XTestFakeKeyEvent(dpy, code, 1 if down else 0, 0)
    x11.XFlush(dpy)

time.sleep(3)  # the window is up and the boot scene has loaded level 1
key(space, True); time.sleep(0.05); key(space, False)  # the start key
start = time.time()
n = 0
while time.time() - start < seconds:
    n += 1
    # A drag from below the middle: the joystick goes where the finger went down.
    move(cx, cy + 150); button(True)
    t0 = time.time()
    while time.time() - t0 < 2.5:
        a = (time.time() - t0) * (1.3 + 0.2 * (n % 3))
        move(cx + 90 * math.sin(a + n), cy + 150 - 80 * abs(math.cos(a * 0.7)))
        time.sleep(0.016)
    button(False)
    if n % 3 == 0:  # inflate a moment, steer with the arrow key
        key(space, True); time.sleep(0.3); key(space, False)
        key(left, True); time.sleep(0.4); key(left, False)
    move(cx + 40 * (n % 5) - 80, cy - 200); button(True); time.sleep(0.02); button(False)  # a quick tap
    time.sleep(0.2)
x11.XCloseDisplay(dpy)
proc.send_signal(signal.SIGINT)  # SDL makes it a quit: the window closes and writes the replay
if proc.wait(timeout=60) != 0:
    sys.exit("the game exited with %d" % proc.returncode)
r = subprocess.run([game, "--scenario", replay, "--out", replayed], env=env)
if r.returncode != 0:
    sys.exit("the replay exited with %d" % r.returncode)
a, b = open(saved, "rb").read(), open(replayed, "rb").read()
if a != b:
    sys.exit("the replay's dump differs from the one saved beside it")
import json
d = json.loads(a)
frames = sum(len(s.get("frameInputs", [])) for s in json.load(open(replay))["steps"])
print("replayed %d frames to the same dump (frame %d, game time %.1f s)" % (frames, d["frame"], d["time"]))
