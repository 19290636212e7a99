#!/usr/bin/env python3
"""Serves the web build (build/web) with the right MIME types.

    scripts/web_serve.py [--dir build/web] [--port 8080] [--lan]

Only this machine can open it (127.0.0.1) unless --lan is given, which serves on every network
interface so a phone on the same network can play: that exposes the game to the network.
"""
import argparse
import functools
import http.server
import os
import socket
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
        ".html": "text/html; charset=utf-8",
    }

    def end_headers(self):
        # The browser keeps the packed assets and the code and asks again with If-Modified-Since,
        # so a visit after the first downloads nothing that has not changed.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, fmt, *args):
        if os.environ.get("BUSLOAD_WEB_QUIET") != "1":
            super().log_message(fmt, *args)


def lan_address():
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    try:
        s.connect(("10.255.255.255", 1))  # no packet is sent: this only picks the outgoing interface
        return s.getsockname()[0]
    except OSError:
        return None
    finally:
        s.close()


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--dir", default="build/web")
    ap.add_argument("--port", type=int, default=8080)
    ap.add_argument("--lan", action="store_true", help="serve on every interface (exposes the game to the network)")
    a = ap.parse_args()
    if not os.path.isfile(os.path.join(a.dir, "index.html")):
        sys.exit(f"web_serve: {a.dir}/index.html is missing: build it first (scripts/web.sh --build-only)")
    host = "0.0.0.0" if a.lan else "127.0.0.1"
    httpd = http.server.ThreadingHTTPServer((host, a.port), functools.partial(Handler, directory=a.dir))
    port = httpd.server_address[1]
    print(f"serving {a.dir} on http://127.0.0.1:{port}/", flush=True)
    if a.lan:
        ip = lan_address()
        print(f"on a phone on the same network: http://{ip or 'THIS-MACHINE-ADDRESS'}:{port}/", flush=True)
    try:
        httpd.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
