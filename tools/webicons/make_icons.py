#!/usr/bin/env python3
"""Draws the web page's icons: the game's yellow bus (its paint, white roof and dark windows, as
the bus content builds it) side on, on the page's night-blue background.

    tools/webicons/make_icons.py [--out src/app/web/icons]

Writes icon-192.png and icon-512.png (the manifest's; the bus keeps to the middle 70 %, so a
launcher may cut any shape out of them), apple-touch-icon.png (180 px) and favicon.ico (a 32 px
and a 16 px PNG inside). Nothing is downloaded: every pixel is drawn here. The output is
committed; run this again after changing it.
"""
import argparse
import os
import struct
import zlib

BACKGROUND = (0x1d, 0x2b, 0x3a)
PAINT = (0xff, 0xc2, 0x1a)   # the bus's paint
ROOF = (0xff, 0xff, 0xff)
GLASS = (0x2c, 0x3e, 0x50)
TYRE = (0x1a, 0x1a, 0x1e)
HUB = (0xb8, 0xbe, 0xc6)
LAMP = (0xff, 0xf4, 0xc8)
ROAD = (0x33, 0x47, 0x5c)


def rounded(x0, y0, x1, y1, r):
    """A rounded rectangle in unit coordinates (0..1, y down)."""
    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return (x0, y0, x1, y1), inside


def circle(cx, cy, r):
    return (cx - r, cy - r, cx + r, cy + r), lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def scene():
    """The shapes back to front, each with its colour."""
    shapes = [
        (ROAD, rounded(0.10, 0.70, 0.90, 0.74, 0.02)),
        (PAINT, rounded(0.15, 0.30, 0.85, 0.68, 0.06)),
        (ROOF, rounded(0.17, 0.27, 0.83, 0.35, 0.04)),
        (PAINT, rounded(0.15, 0.33, 0.85, 0.40, 0.0)),
    ]
    for i in range(4):  # the side windows
        x = 0.20 + i * 0.125
        shapes.append((GLASS, rounded(x, 0.39, x + 0.10, 0.50, 0.02)))
    shapes.append((GLASS, rounded(0.72, 0.39, 0.82, 0.60, 0.02)))  # the door
    shapes.append((LAMP, rounded(0.80, 0.61, 0.845, 0.655, 0.012)))
    for cx in (0.32, 0.68):
        shapes.append((TYRE, circle(cx, 0.68, 0.075)))
        shapes.append((HUB, circle(cx, 0.68, 0.032)))
    return shapes


def draw(size, samples=4):
    """RGB rows of the icon at `size` pixels, each pixel the mean of samples x samples points."""
    shapes = scene()
    n = samples
    acc = [[0.0, 0.0, 0.0] for _ in range(size * size)]
    offsets = [(i + 0.5) / n for i in range(n)]
    for py in range(size):
        for px in range(size):
            total = [0, 0, 0]
            for oy in offsets:
                y = (py + oy) / size
                for ox in offsets:
                    x = (px + ox) / size
                    c = BACKGROUND
                    for colour, ((x0, y0, x1, y1), inside) in reversed(shapes):
                        if x0 <= x <= x1 and y0 <= y <= y1 and inside(x, y):
                            c = colour
                            break
                    total[0] += c[0]
                    total[1] += c[1]
                    total[2] += c[2]
            acc[py * size + px] = total
    k = n * n
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            t = acc[py * size + px]
            row += bytes((round(t[0] / k), round(t[1] / k), round(t[2] / k)))
        rows.append(bytes(row))
    return rows


def png(rows, size):
    raw = b"".join(b"\x00" + r for r in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico(images):
    """An ICO holding PNG images ((size, png bytes) each): every browser reads that form."""
    head = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, bodies = b"", b""
    for size, data in images:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        bodies += data
        offset += len(data)
    return head + entries + bodies


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "..", "..", "src", "app", "web", "icons"))
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)
    for name, size in (("icon-192.png", 192), ("icon-512.png", 512), ("apple-touch-icon.png", 180)):
        with open(os.path.join(a.out, name), "wb") as f:
            f.write(png(draw(size), size))
    with open(os.path.join(a.out, "favicon.ico"), "wb") as f:
        f.write(ico([(32, png(draw(32), 32)), (16, png(draw(16), 16))]))
    print("wrote the icons to", os.path.normpath(a.out))


if __name__ == "__main__":
    main()
