#!/usr/bin/env python3
"""Draws the page's icons (the home-screen picture of the installed game) as PNG files into
the folder given: a rounded yellow square with a digger arm, like the interface's sprites
(flat fills, a dark outline, soft corners). Sizes 192 and 512."""
import math
import struct
import sys
import zlib
from pathlib import Path

YELLOW = (232, 163, 23)
DARK = (29, 38, 48)
SKY = (246, 233, 200)


def inside_round_rect(x, y, size, radius):
    cx = min(max(x, radius), size - radius)
    cy = min(max(y, radius), size - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def pixel(u, v, size):
    """Colour (r, g, b, a) at the point u, v in 0..1 of the picture."""
    x, y = u * size, v * size
    if not inside_round_rect(x, y, size, size * 0.18):
        return (0, 0, 0, 0)
    # The machine: a cab and body on tracks, with a two-part arm and a bucket.
    if 0.16 <= u <= 0.62 and 0.64 <= v <= 0.76:
        return DARK + (255,)  # tracks
    if 0.22 <= u <= 0.56 and 0.46 <= v <= 0.64:
        return DARK + (255,)  # body
    if 0.26 <= u <= 0.42 and 0.30 <= v <= 0.46:
        return (SKY if 0.29 <= u <= 0.39 and 0.33 <= v <= 0.44 else DARK) + (255,)  # cab
    width = 0.045
    if segment_distance(u, v, 0.50, 0.50, 0.68, 0.24) < width:
        return DARK + (255,)  # boom
    if segment_distance(u, v, 0.68, 0.24, 0.82, 0.52) < width * 0.85:
        return DARK + (255,)  # stick
    if math.hypot(u - 0.80, v - 0.58) < 0.08 and v > 0.52:
        return DARK + (255,)  # bucket
    return YELLOW + (255,)


def png(size):
    rows = bytearray()
    samples = 3  # samples per pixel side, for smooth edges
    for j in range(size):
        rows.append(0)
        for i in range(size):
            acc = [0, 0, 0, 0]
            for sj in range(samples):
                for si in range(samples):
                    c = pixel((i + (si + 0.5) / samples) / size, (j + (sj + 0.5) / samples) / size, size)
                    for k in range(3):
                        acc[k] += c[k] * c[3]
                    acc[3] += c[3]
            a = acc[3] / (samples * samples)
            rgb = [int(acc[k] / acc[3]) if acc[3] else 0 for k in range(3)]
            rows.extend(bytes(rgb + [int(a)]))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make-icons.py OUT_DIR")
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for size in (192, 512):
        target = out / f"icon-{size}.png"
        data = png(size)
        if not target.exists() or target.read_bytes() != data:
            target.write_bytes(data)


if __name__ == "__main__":
    main()
