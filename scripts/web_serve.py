#!/usr/bin/env python3
"""Serves the web build (build/web) with the right MIME types, compressed.

    scripts/web_serve.py [--dir build/web] [--port 8080] [--lan]

A file with a brotli (.br) or gzip (.gz) copy beside it (scripts/web_pack.py writes them) goes
out as that copy to a browser that accepts it (Content-Encoding, Vary: Accept-Encoding). Every
answer carries an ETag and "Cache-Control: no-cache": the browser asks again and gets "not
modified" for what it has; the page's service worker answers a second visit without asking.

Only this machine can open it (127.0.0.1) unless --lan is given, which serves on every network
interface so a phone on the same network can play: that exposes the game to the network.
"""
import argparse
import email.utils
import functools
import http.server
import os
import socket
import sys


def accepted(header):
    """The content codings an Accept-Encoding header allows (a q of 0 refuses one)."""
    out = set()
    for part in (header or "").split(","):
        fields = [f.strip() for f in part.split(";")]
        if not fields[0]:
            continue
        q = 1.0
        for f in fields[1:]:
            if f.startswith("q="):
                try:
                    q = float(f[2:])
                except ValueError:
                    q = 0.0
        if q > 0:
            out.add(fields[0].lower())
    return out


class Handler(http.server.SimpleHTTPRequestHandler):
    # HTTP/1.1: the browser keeps the connection, and keeps and revalidates what "no-cache" marks
    # (it stores no such answer of an HTTP/1.0 server, and would download it all again).
    protocol_version = "HTTP/1.1"
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
        ".html": "text/html; charset=utf-8",
        ".webmanifest": "application/manifest+json",
        ".ico": "image/x-icon",
        ".png": "image/png",
    }
    # Best first.
    codings = ((".br", "br"), (".gz", "gzip"))

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            if not self.path.split("?", 1)[0].endswith("/"):
                return super().send_head()  # the redirect to the folder's address
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path):
            return super().send_head()  # the ordinary answers: a folder listing, 404
        sent, coding = path, None
        allowed = accepted(self.headers.get("Accept-Encoding"))
        for suffix, name in self.codings:
            copy = path + suffix
            if name in allowed and os.path.isfile(copy) and os.path.getmtime(copy) >= os.path.getmtime(path):
                sent, coding = copy, name
                break
        try:
            f = open(sent, "rb")
        except OSError:
            self.send_error(404, "File not found")
            return None
        st = os.fstat(f.fileno())
        etag = f'"{st.st_mtime_ns:x}-{st.st_size:x}-{coding or "identity"}"'
        match = self.headers.get("If-None-Match")
        if match and etag in [m.strip() for m in match.split(",")]:
            f.close()
            self.send_response(304)
            self.send_header("ETag", etag)
            self.send_header("Vary", "Accept-Encoding")
            self.end_headers()
            return None
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        if coding:
            self.send_header("Content-Encoding", coding)
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(st.st_size))
        self.send_header("ETag", etag)
        self.send_header("Last-Modified", email.utils.formatdate(st.st_mtime, usegmt=True))
        self.end_headers()
        return f

    def end_headers(self):
        # The browser keeps what it downloaded and asks again with If-None-Match, so a visit
        # after the first downloads nothing that has not changed (the service worker, where the
        # browser runs one, does not even ask).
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
