#!/usr/bin/env python3
"""Finishes the web build's folder (build/web) for delivery: copies the page's manifest and icons
in, writes the service worker with this build's version (a hash of the page's files) and its
file list, and writes a brotli (.br) and a gzip (.gz) copy of every file beside it for
scripts/web_serve.py to send to browsers that accept them.

    scripts/web_pack.py --dir build/web [--web-src src/app/web]

A compressed copy newer than its file is kept as it is (brotli's best setting takes a while on
the packed assets). Needs Debian's `brotli` (scripts/setup.sh web installs it).
"""
import argparse
import gzip
import hashlib
import json
import os
import shutil
import subprocess
import sys

# Built by the compiler; the rest come from the page's sources.
BUILT = ["index.html", "index.js", "index.wasm", "index.data"]
COPIED = ["manifest.webmanifest", "icons/icon-192.png", "icons/icon-512.png", "icons/apple-touch-icon.png",
          "icons/favicon.ico"]


def fail(msg):
    sys.exit(f"web_pack: {msg}")


def fresh(copy, source):
    return os.path.exists(copy) and os.path.getmtime(copy) >= os.path.getmtime(source)


def compress(path):
    gz = path + ".gz"
    if not fresh(gz, path):
        with open(path, "rb") as src, open(gz + ".tmp", "wb") as raw:
            # No name and no time inside, so the same file always gives the same copy.
            with gzip.GzipFile(filename="", mode="wb", compresslevel=9, fileobj=raw, mtime=0) as out:
                shutil.copyfileobj(src, out)
        os.replace(gz + ".tmp", gz)
    br = path + ".br"
    if not fresh(br, path):
        r = subprocess.run(["brotli", "--force", "--quality=11", "--output=" + br + ".tmp", path],
                           stderr=subprocess.PIPE, text=True)
        if r.returncode != 0:
            fail(f"brotli failed on {path}: {r.stderr.strip()}")
        os.utime(br + ".tmp")  # brotli gives the copy its file's time, in whole seconds: older
        os.replace(br + ".tmp", br)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--dir", default="build/web")
    ap.add_argument("--web-src", default=os.path.join(here, "..", "src", "app", "web"))
    a = ap.parse_args()
    if shutil.which("brotli") is None:
        fail("brotli is not installed (scripts/setup.sh web installs it)")
    for name in BUILT:
        if not os.path.isfile(os.path.join(a.dir, name)):
            fail(f"{os.path.join(a.dir, name)} is missing: build the page first")
    names = list(BUILT)
    for rel in COPIED:
        src = os.path.join(a.web_src, rel)
        if not os.path.isfile(src):
            fail(f"{src} is missing")
        name = os.path.basename(rel)
        dst = os.path.join(a.dir, name)
        if not fresh(dst, src) or os.path.getsize(dst) != os.path.getsize(src):
            shutil.copy2(src, dst)
        names.append(name)
    template = os.path.join(a.web_src, "sw.js")
    if not os.path.isfile(template):
        fail(f"{template} is missing")

    # The version: every file the worker caches, and the worker's own code.
    h = hashlib.sha256()
    for name in names + [template]:
        h.update(os.path.basename(name).encode() + b"\0")
        with open(name if name == template else os.path.join(a.dir, name), "rb") as f:
            for block in iter(lambda: f.read(1 << 20), b""):
                h.update(block)
    version = h.hexdigest()[:16]
    files = ["./"] + names
    sw = open(template, encoding="utf-8").read()
    if '"@VERSION@"' not in sw or "@FILES@" not in sw:
        fail(f"{template} has no @VERSION@ or @FILES@ to fill in")
    sw = sw.replace('"@VERSION@"', json.dumps(version)).replace("@FILES@", json.dumps(files))
    sw_path = os.path.join(a.dir, "sw.js")
    old = open(sw_path, encoding="utf-8").read() if os.path.exists(sw_path) else None
    if old != sw:
        with open(sw_path + ".tmp", "w", encoding="utf-8") as f:
            f.write(sw)
        os.replace(sw_path + ".tmp", sw_path)

    for name in names + ["sw.js"]:
        compress(os.path.join(a.dir, name))
    print(f"web_pack: build {version}, {len(names) + 1} files with brotli and gzip copies", flush=True)


if __name__ == "__main__":
    main()
