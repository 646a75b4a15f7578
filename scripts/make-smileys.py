#!/usr/bin/env python3
"""Draws the eight 20 x 20 smiley faces of the message views into
resources/smileys/0.png .. 7.png: 0 smiling, 1 sad, 2 laughing, 3 tongue out,
4 winking, 5 sunglasses, 6 angry, 7 crying. Standard library only; shapes are
sampled 4 x 4 per pixel for smooth edges. Run it again after a change."""
import math
import os
import struct
import zlib

SIZE = 20
SUB = 4
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "smileys")

YELLOW = (255, 214, 30)
EDGE = (150, 96, 0)
DARK = (60, 35, 10)
RED = (200, 30, 40)
TONGUE = (235, 90, 110)
WHITE = (255, 255, 255)
TEAR = (70, 150, 255)
BLACK = (20, 20, 20)

C = SIZE / 2.0  # centre


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1


def ring(cx, cy, r, w):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) <= w / 2


def arc(cx, cy, r, w, a0, a1):
    """Thick arc of angles a0..a1 degrees (0 = right, 90 = down)."""
    def f(x, y):
        if abs(math.hypot(x - cx, y - cy) - r) > w / 2:
            return False
        a = math.degrees(math.atan2(y - cy, x - cx)) % 360
        return a0 <= a <= a1 if a0 <= a1 else (a >= a0 or a <= a1)
    return f


def segment(x0, y0, x1, y1, w):
    def f(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= w / 2
    return f


def half_disc_below(cx, cy, r):
    return lambda x, y: y >= cy and (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def render(layers):
    """layers: list of (shape, colour) painted in order over transparency."""
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SUB):
                for sx in range(SUB):
                    x = px + (sx + 0.5) / SUB
                    y = py + (sy + 0.5) / SUB
                    colour = None
                    for shape, c in layers:
                        if shape(x, y):
                            colour = c
                    if colour is not None:
                        acc[0] += colour[0]
                        acc[1] += colour[1]
                        acc[2] += colour[2]
                        acc[3] += 1
            n = SUB * SUB
            a = acc[3]
            if a == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((round(acc[0] / a), round(acc[1] / a), round(acc[2] / a), round(255 * a / n)))
        rows.append(row)
    return rows


def png(rows):
    raw = b"".join(b"\x00" + b"".join(bytes(p) for p in row) for row in rows)

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def face():
    return [(disc(C, C, 9.5), EDGE), (disc(C, C, 8.6), YELLOW)]


def eyes():
    return [(ellipse(7.0, 7.6, 1.2, 1.7), DARK), (ellipse(13.0, 7.6, 1.2, 1.7), DARK)]


def smile(r=5.2, w=1.5):
    return [(arc(C, 10.2, r, w, 25, 155), DARK)]


FACES = [
    # 0 smiling
    face() + eyes() + smile(),
    # 1 sad
    face() + eyes() + [(arc(C, 17.5, 5.0, 1.5, 215, 325), DARK)],
    # 2 laughing: open mouth
    face() + [(arc(7.0, 8.4, 1.6, 1.3, 190, 350), DARK), (arc(13.0, 8.4, 1.6, 1.3, 190, 350), DARK)]
    + [(half_disc_below(C, 11.0, 5.4), DARK), (half_disc_below(C, 11.6, 4.0), RED),
       (rect(5.2, 11.0, 14.8, 12.0), WHITE)],
    # 3 tongue out
    face() + eyes() + [(ellipse(12.0, 15.2, 2.2, 2.6), TONGUE), (segment(5.5, 13.0, 14.5, 13.0, 1.5), DARK)],
    # 4 winking
    face() + [(ellipse(7.0, 7.6, 1.2, 1.7), DARK), (segment(11.4, 8.0, 14.6, 8.0, 1.4), DARK)] + smile(),
    # 5 sunglasses
    face() + [(rect(3.8, 6.0, 9.2, 9.6), BLACK), (rect(10.8, 6.0, 16.2, 9.6), BLACK),
              (segment(3.0, 6.6, 17.0, 6.6, 1.2), BLACK), (segment(5.0, 7.0, 6.6, 7.0, 0.8), (120, 120, 140)),
              (segment(12.0, 7.0, 13.6, 7.0, 0.8), (120, 120, 140))] + smile(),
    # 6 angry: slanted brows, red face
    [(disc(C, C, 9.5), (140, 30, 0)), (disc(C, C, 8.6), (245, 120, 40))]
    + [(segment(4.5, 5.0, 8.8, 7.0, 1.4), DARK), (segment(15.5, 5.0, 11.2, 7.0, 1.4), DARK)]
    + [(ellipse(7.2, 9.0, 1.1, 1.3), DARK), (ellipse(12.8, 9.0, 1.1, 1.3), DARK)]
    + [(arc(C, 18.0, 5.0, 1.5, 220, 320), DARK)],
    # 7 crying: tears
    face() + eyes() + [(arc(C, 17.5, 5.0, 1.5, 215, 325), DARK),
                       (ellipse(6.2, 12.0, 1.1, 2.0), TEAR), (ellipse(13.8, 12.0, 1.1, 2.0), TEAR)],
]


def main():
    os.makedirs(OUT, exist_ok=True)
    for i, layers in enumerate(FACES):
        with open(os.path.join(OUT, "%d.png" % i), "wb") as f:
            f.write(png(render(layers)))


if __name__ == "__main__":
    main()
