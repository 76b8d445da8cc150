#!/usr/bin/env python3
"""Paints the app's small UI icons (white on transparent, 96x96 PNG) into assets/icons.
The icons are committed; run this only to change them."""
import math, os, struct, sys, zlib

SIZE = 96

def png(path, pixels):
    raw = b"".join(b"\x00" + bytes(row) for row in pixels)
    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))

def paint(shape, colour=(255, 255, 255)):
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            # 4x4 supersampling for smooth edges
            cover = sum(shape((x + (i + .5) / 4) / SIZE, (y + (j + .5) / 4) / SIZE) for i in range(4) for j in range(4)) / 16
            row += [*colour, int(round(cover * 255))]
        rows.append(row)
    return rows

def box(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1

def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r

def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)

def segment(ax, ay, bx, by, w):
    def f(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0, min(1, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) <= w / 2
    return f

def triangle(p, q, r):
    def f(x, y):
        def side(a, b):
            return (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0])
        s1, s2, s3 = side(p, q), side(q, r), side(r, p)
        return (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)
    return f

def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)

def rounded(x0, y0, x1, y1, r):
    def f(x, y):
        cx, cy = min(max(x, x0 + r), x1 - r), min(max(y, y0 + r), y1 - r)
        return x0 <= x <= x1 and y0 <= y <= y1 and (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return f

def ring(cx, cy, r, w):
    return lambda x, y: r - w <= math.hypot(x - cx, y - cy) <= r

bell = union(lambda x, y: 0.3 <= y <= 0.72 and abs(x - 0.5) <= 0.12 + 0.2 * (y - 0.3) / 0.42 and (y >= 0.42 or (x - 0.5) ** 2 + (y - 0.42) ** 2 <= 0.12 ** 2 + 0.01),
             box(0.2, 0.7, 0.8, 0.76), disc(0.5, 0.82, 0.07), disc(0.5, 0.24, 0.05))
def heart_at(scale):
    # (x^2 + y^2 - 1)^3 - x^2 y^3 <= 0, y pointing up, centred a little above the middle
    def f(x, y):
        u, v = (x - 0.5) / scale, (0.46 - y) / scale
        return (u * u + v * v - 1) ** 3 - u * u * v ** 3 <= 0
    return f

heart = heart_at(0.33)
icons = {
    "menu": union(box(0.2, 0.27, 0.8, 0.35), box(0.2, 0.46, 0.8, 0.54), box(0.2, 0.65, 0.8, 0.73)),
    "back": union(segment(0.25, 0.5, 0.5, 0.25, 0.09), segment(0.25, 0.5, 0.5, 0.75, 0.09), segment(0.27, 0.5, 0.78, 0.5, 0.09)),
    "bell": bell,
    "bell-alert": union(bell, disc(0.76, 0.26, 0.13)),
    "video": union(lambda x, y: 0.12 <= math.hypot(x - .5, y - .5) <= 0.4 and math.hypot(x - .5, y - .5) >= 0.34, triangle((0.42, 0.33), (0.42, 0.67), (0.68, 0.5))),
    "3d": union(segment(0.5, 0.2, 0.78, 0.36, 0.06), segment(0.78, 0.36, 0.78, 0.68, 0.06), segment(0.78, 0.68, 0.5, 0.84, 0.06),
                segment(0.5, 0.84, 0.22, 0.68, 0.06), segment(0.22, 0.68, 0.22, 0.36, 0.06), segment(0.22, 0.36, 0.5, 0.2, 0.06),
                segment(0.22, 0.36, 0.5, 0.52, 0.06), segment(0.5, 0.52, 0.78, 0.36, 0.06), segment(0.5, 0.52, 0.5, 0.84, 0.06)),
    "arrow": triangle((0.3, 0.25), (0.3, 0.75), (0.72, 0.5)),
    # a page of text: a blog post
    "blog": union(minus(box(0.24, 0.16, 0.76, 0.84), box(0.30, 0.22, 0.70, 0.78)),
                  box(0.36, 0.33, 0.64, 0.38), box(0.36, 0.46, 0.64, 0.51), box(0.36, 0.59, 0.56, 0.64)),
    # a camera: a photo post
    "photo": union(minus(rounded(0.14, 0.3, 0.86, 0.8, 0.07), rounded(0.2, 0.36, 0.8, 0.74, 0.03)),
                   rounded(0.36, 0.2, 0.64, 0.33, 0.03), ring(0.5, 0.55, 0.15, 0.06), box(0.68, 0.42, 0.74, 0.46)),
    # an arrow leaving a box: opens the link
    "link": union(segment(0.22, 0.34, 0.22, 0.78, 0.07), segment(0.22, 0.78, 0.66, 0.78, 0.07),
                  segment(0.66, 0.78, 0.66, 0.6, 0.07), segment(0.22, 0.34, 0.4, 0.34, 0.07),
                  segment(0.44, 0.56, 0.76, 0.24, 0.07), segment(0.52, 0.24, 0.78, 0.24, 0.07),
                  segment(0.78, 0.22, 0.78, 0.5, 0.07)),
    "heart": heart,
    "heart-outline": lambda x, y: heart(x, y) and not heart_at(0.24)(x, y),
}
out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets", "icons")
os.makedirs(out, exist_ok=True)
for name, shape in icons.items():
    png(os.path.join(out, name + ".png"), paint(shape))
print("painted", len(icons), "icons into", out)
