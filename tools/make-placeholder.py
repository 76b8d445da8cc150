#!/usr/bin/env python3
"""Paints the picture a news item shows while it has none of its own
(assets/pictures/post_image_placeholder.png): the app's night blue, a thin gold frame and a
gold line drawing of a sun over mountains. The picture is committed; run this only to change it."""
import math, os, struct, sys, zlib

W, H = 800, 450
NIGHT_TOP, NIGHT_BOTTOM = (0x1A, 0x31, 0x4F), (0x0B, 0x1A, 0x2E)
GOLD = (0xC9, 0xA3, 0x5B)

def png(path, rows):
    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))

def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)

# The drawing, in pixels around the centre.
cx, cy = W / 2, H / 2 + 10
u = H
mountains = [(-0.30, 0.12), (-0.12, -0.09), (-0.02, 0.02), (0.09, -0.05), (0.30, 0.12)]
segments = [((cx + ax * u, cy + ay * u), (cx + bx * u, cy + by * u)) for (ax, ay), (bx, by) in zip(mountains, mountains[1:])]
segments.append(((cx - 0.36 * u, cy + 0.12 * u), (cx + 0.36 * u, cy + 0.12 * u)))
sun = (cx + 0.13 * u, cy - 0.15 * u, 0.055 * u)
stroke = 0.012 * u
inset, frame = 22, 2.0

def cover(distance, width):
    # Anti-aliased coverage of a stroke `width` wide at `distance` from its centre line.
    return max(0.0, min(1.0, 0.5 - (distance - width / 2)))

def blend(base, colour, alpha):
    return tuple(int(round(b + (c - b) * alpha)) for b, c in zip(base, colour))

rows = []
for y in range(H):
    t = y / (H - 1)
    background = tuple(a + (b - a) * t for a, b in zip(NIGHT_TOP, NIGHT_BOTTOM))
    row = []
    for x in range(W):
        px, py = x + 0.5, y + 0.5
        # a soft vignette towards the corners
        v = math.hypot((px - W / 2) / (W / 2), (py - H / 2) / (H / 2))
        pixel = tuple(c * (1 - 0.18 * max(0.0, v - 0.55)) for c in background)
        # the frame
        d = min(abs(px - inset), abs(px - (W - inset)), abs(py - inset), abs(py - (H - inset)))
        inside = inset - 1 <= px <= W - inset + 1 and inset - 1 <= py <= H - inset + 1
        if inside:
            pixel = blend(pixel, GOLD, 0.45 * cover(d, frame))
        # the sun and the mountains
        if abs(px - cx) < 0.4 * u and abs(py - cy) < 0.3 * u:
            a = cover(abs(math.hypot(px - sun[0], py - sun[1]) - sun[2]), stroke)
            for (ax, ay), (bx, by) in segments:
                a = max(a, cover(segment_distance(px, py, ax, ay, bx, by), stroke))
            pixel = blend(pixel, GOLD, 0.9 * a)
        row += [int(round(c)) for c in pixel]
    rows.append(row)

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "pictures")
os.makedirs(out, exist_ok=True)
png(os.path.join(out, "post_image_placeholder.png"), rows)
print("wrote", os.path.normpath(os.path.join(out, "post_image_placeholder.png")))
