#!/usr/bin/env python3
"""Lays out the served folder of the browser build: the page, the game's
script and module, the web app manifest, its icons (drawn here, a simple farm
emblem) and the service worker that keeps all of them for offline starts.

Usage: make_site.py SOURCE_DIR BUILD_DIR SITE_DIR
  SOURCE_DIR  apps/web (index.html, site/manifest.webmanifest, site/sw.js)
  BUILD_DIR   where game.js and game.wasm were linked (game.min.js: game.js shortened)
  SITE_DIR    the folder to serve; emptied and filled with exactly what is served
"""
import hashlib
import os
import shutil
import struct
import sys
import zlib


def png(path, size, pixel):
    """Writes a PNG of size x size; pixel(x, y) gives (r, g, b, a) for a point in [0, 1)^2.
    The emblem's flat colours and their smoothed edges come to well under 256, so the
    file is a palette (a byte a pixel, each colour's alpha in tRNS): a third of the bytes
    of full RGBA. More colours than a palette holds fall back to RGBA."""
    pixels = []
    n = 3  # n x n samples per pixel smooth the edges
    for y in range(size):
        for x in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(n):
                for sx in range(n):
                    c = pixel((x + (sx + 0.5) / n) / size, (y + (sy + 0.5) / n) / size)
                    a = c[3]
                    acc[0] += c[0] * a
                    acc[1] += c[1] * a
                    acc[2] += c[2] * a
                    acc[3] += a
            a = acc[3]
            if a:
                pixels.append((round(acc[0] / a), round(acc[1] / a), round(acc[2] / a), round(a * 255 / (n * n))))
            else:
                pixels.append((0, 0, 0, 0))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    palette = {}
    for p in pixels:
        palette.setdefault(p, len(palette))
    rows = bytearray()
    if len(palette) <= 256:
        header = struct.pack(">IIBBBBB", size, size, 8, 3, 0, 0, 0)
        for y in range(size):
            rows.append(0)
            rows += bytes(palette[p] for p in pixels[y * size:(y + 1) * size])
        extra = chunk(b"PLTE", b"".join(bytes(p[:3]) for p in palette))
        extra += chunk(b"tRNS", bytes(p[3] for p in palette))
    else:
        header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
        for y in range(size):
            rows.append(0)
            for p in pixels[y * size:(y + 1) * size]:
                rows += bytes(p)
        extra = b""
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra
    data += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


SKY = (132, 196, 232, 1)
SUN = (255, 214, 92, 1)
HILL = (118, 170, 82, 1)
FIELD = (150, 102, 60, 1)
FURROW = (112, 74, 42, 1)
BARN = (196, 62, 52, 1)
ROOF = (128, 40, 36, 1)
DOOR = (250, 240, 222, 1)
CLEAR = (0, 0, 0, 0)


def emblem(x, y, full_bleed):
    """The farm emblem: a sun over a green hill, a ploughed field and a red barn."""
    if not full_bleed:
        # A rounded square with a margin, for the ordinary icon.
        m, r = 0.04, 0.2
        cx, cy = min(max(x, m + r), 1 - m - r), min(max(y, m + r), 1 - m - r)
        if (x - cx) ** 2 + (y - cy) ** 2 > r * r:
            return CLEAR
    # Barn: walls, a gable roof and a door.
    if 0.50 <= x <= 0.80 and 0.46 <= y <= 0.70:
        if 0.59 <= x <= 0.71 and y >= 0.56:
            return DOOR if abs((x - 0.59) - (y - 0.56)) > 0.02 and abs((0.71 - x) - (y - 0.56)) > 0.02 else BARN
        return BARN
    if 0.46 <= x <= 0.84 and y < 0.46 and y >= 0.30 + abs(x - 0.65) * 0.84:
        return ROOF
    # Field: a band of furrows in front.
    if y >= 0.70:
        return FURROW if int((x + (y - 0.7) * 0.8) * 14) % 2 == 0 else FIELD
    # Hill behind.
    if y >= 0.58 - 0.10 * (1 - ((x - 0.45) * 1.6) ** 2):
        return HILL
    # Sun in the sky.
    if (x - 0.28) ** 2 + (y - 0.28) ** 2 <= 0.11 ** 2:
        return SUN
    return SKY


def digest(paths):
    h = hashlib.sha256()
    for p in paths:
        with open(p, "rb") as f:
            h.update(f.read())
    return h.hexdigest()[:16]


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    source, build, site = sys.argv[1:]
    icons = os.path.join(build, "icons")
    os.makedirs(icons, exist_ok=True)
    me = os.path.getmtime(__file__)
    made = {}
    for name, size, bleed in (("icon-192.png", 192, False), ("icon-512.png", 512, False),
                              ("icon-maskable-512.png", 512, True)):
        path = os.path.join(icons, name)
        if not os.path.exists(path) or os.path.getmtime(path) < me:
            png(path, size, lambda x, y, b=bleed: emblem(x, y, b))
        made[name] = path

    files = {
        "index.html": os.path.join(source, "index.html"),
        "game.js": os.path.join(build, "game.min.js"),
        "game.wasm": os.path.join(build, "game.wasm"),
        "manifest.webmanifest": os.path.join(source, "site", "manifest.webmanifest"),
    }
    files.update(made)
    for name, path in files.items():
        if not os.path.isfile(path):
            sys.exit(f"make_site: {path} is missing")

    if os.path.isdir(site):
        shutil.rmtree(site)
    os.makedirs(site)
    for name, path in files.items():
        shutil.copyfile(path, os.path.join(site, name))
    # The worker's cache is named for this exact set of files, so a new build
    # replaces the cached one and an unchanged build keeps it.
    version = digest(files[n] for n in sorted(files))
    with open(os.path.join(source, "site", "sw.js")) as f:
        worker = f.read()
    listed = ",\n  ".join(["'./'"] + [f"'./{n}'" for n in sorted(files)])
    worker = worker.replace("@VERSION@", version).replace("@FILES@", listed)
    with open(os.path.join(site, "sw.js"), "w") as f:
        f.write(worker)


if __name__ == "__main__":
    main()
