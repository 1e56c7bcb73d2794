#!/usr/bin/env python3
"""Lays out the served folder of the browser build: the page, the game's
script and module, the web app manifest, its icons (drawn here, a simple farm
emblem) and the service worker that keeps all of them for offline starts.
The page, the manifest and the worker are served without their comments and
indentation, and the icons packed tighter by zopflipng (checked to decode to
the very pixels drawn): every byte here is part of the first download.

Usage: make_site.py SOURCE_DIR BUILD_DIR SITE_DIR ZOPFLIPNG
  SOURCE_DIR  apps/web (index.html, site/manifest.webmanifest, site/sw.js)
  BUILD_DIR   where game.js and game.wasm were linked (game.min.js: game.js shortened)
  SITE_DIR    the folder to serve; emptied and filled with exactly what is served
  ZOPFLIPNG   the zopflipng program (Debian's zopfli)
"""
import hashlib
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import zlib


def draw(size, pixel):
    """The pixels, row by row, of a size x size image; pixel(x, y) gives (r, g, b, a)
    for a point in [0, 1)^2."""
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
    return pixels


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(path, size, pixels):
    """Writes the pixels as a PNG of size x size. The emblem's flat colours and their
    smoothed edges come to well under 256, so the file is a palette (a byte a pixel,
    each colour's alpha in tRNS): a third of the bytes of full RGBA. More colours than
    a palette holds fall back to RGBA."""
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


def decode(path):
    """The pixels of a non-interlaced 8-bit PNG (grey, RGB, palette at 1 to 8 bits,
    grey and alpha, RGBA) as (r, g, b, a), row by row: what a browser shows."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is not a PNG")
    at, idat, palette, alpha = 8, b"", [], b""
    while at < len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, length, 3)]
        elif kind == b"tRNS":
            alpha = body
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[ctype]
    if interlace or (depth != 8 and ctype != 3) or (ctype in (0, 2) and alpha):
        raise ValueError(f"{path}: a layout this check does not read (depth {depth}, type {ctype})")
    stride = (width * channels * depth + 7) // 8
    bpp = max(1, channels * depth // 8)
    raw = zlib.decompress(idat)
    prev = bytearray(stride)
    pixels = []
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = row[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                row[i] = (row[i] + a) & 255
            elif kind == 2:
                row[i] = (row[i] + b) & 255
            elif kind == 3:
                row[i] = (row[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = row
        for x in range(width):
            if ctype == 3:
                bit = x * depth
                index = (row[bit // 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1)
                pixels.append(palette[index] + (alpha[index] if index < len(alpha) else 255,))
            else:
                v = row[x * channels:(x + 1) * channels]
                if ctype == 0:
                    pixels.append((v[0], v[0], v[0], 255))
                elif ctype == 4:
                    pixels.append((v[0], v[0], v[0], v[1]))
                elif ctype == 2:
                    pixels.append((v[0], v[1], v[2], 255))
                else:
                    pixels.append(tuple(v))
    return pixels


def packed_png(path, size, pixels, zopflipng):
    """Writes the pixels as a PNG packed by zopflipng (a quarter fewer bytes than zlib's
    best, and a gzip of it smaller still), and checks that it shows exactly them."""
    plain = path + ".plain.png"
    png(plain, size, pixels)
    subprocess.run([zopflipng, "-y", "--filters=0", plain, path], check=True, stdout=subprocess.DEVNULL)
    os.remove(plain)
    if decode(path) != pixels:
        os.remove(path)
        sys.exit(f"make_site: zopflipng changed the pixels of {path}")


def compact_css(style):
    """A style sheet without comments and without the spaces around its punctuation
    (the spaces between the words of a value or a selector stay)."""
    style = re.sub(r"/\*.*?\*/", "", style, flags=re.S)
    style = re.sub(r"\s*([{};,>])\s*", r"\1", style)
    return re.sub(r":\s+", ":", style).replace(";}", "}")


def compact_text(text):
    """The page's or the worker's text as served: each line without its indentation,
    no blank lines, no lines that are only a script comment, no HTML comments, the
    style sheet compacted.
    Lines stay lines, so a script reads exactly as it did (none of its texts spans
    lines)."""
    text = re.sub(r"<!--.*?-->", "", text, flags=re.S)
    text = re.sub(r"<style>.*?</style>", lambda m: compact_css(m.group(0)), text, flags=re.S)
    lines = (line.strip() for line in text.split("\n"))
    return "\n".join(line for line in lines if line and not line.startswith("//")) + "\n"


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
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    source, build, site, zopflipng = sys.argv[1:]
    icons = os.path.join(build, "icons")
    os.makedirs(icons, exist_ok=True)
    me = os.path.getmtime(__file__)
    made = {}
    for name, size, bleed in (("icon-192.png", 192, False), ("icon-512.png", 512, False),
                              ("icon-maskable-512.png", 512, True)):
        path = os.path.join(icons, name)
        if not os.path.exists(path) or os.path.getmtime(path) < me:
            packed_png(path, size, draw(size, lambda x, y, b=bleed: emblem(x, y, b)), zopflipng)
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
    served = {}
    for name, path in files.items():
        served[name] = os.path.join(site, name)
        if name == "index.html":
            with open(path, encoding="utf-8") as f:
                text = compact_text(f.read())
            with open(served[name], "w", encoding="utf-8") as f:
                f.write(text)
        elif name == "manifest.webmanifest":
            with open(path, encoding="utf-8") as f:
                manifest = json.load(f)
            with open(served[name], "w", encoding="utf-8") as f:
                json.dump(manifest, f, ensure_ascii=False, separators=(",", ":"))
        else:
            shutil.copyfile(path, served[name])
    # The worker's cache is named for this exact set of files as served, so a
    # new build replaces the cached one and an unchanged build keeps it.
    version = digest(served[n] for n in sorted(served))
    with open(os.path.join(source, "site", "sw.js"), encoding="utf-8") as f:
        worker = compact_text(f.read())
    listed = ",".join(["'./'"] + [f"'./{n}'" for n in sorted(files)])
    worker = worker.replace("@VERSION@", version).replace("@FILES@", listed)
    with open(os.path.join(site, "sw.js"), "w", encoding="utf-8") as f:
        f.write(worker)

if __name__ == "__main__":
    main()
