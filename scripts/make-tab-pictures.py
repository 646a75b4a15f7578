#!/usr/bin/env python3
"""Draws the 19 tab pictures (16 x 16 PNG) of the main window's page control
into resources/tabs/. Standard library only; run it again after a change."""
import os
import struct
import zlib

SIZE = 16
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "tabs")


class Picture:
    def __init__(self):
        self.px = [[(0, 0, 0, 0)] * SIZE for _ in range(SIZE)]

    def put(self, x, y, c):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.put(x, y0, c)
            self.put(x, y1, c)
        for y in range(y0, y1 + 1):
            self.put(x0, y, c)
            self.put(x1, y, c)

    def disc(self, cx, cy, r, c):
        for y in range(SIZE):
            for x in range(SIZE):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    self.put(x, y, c)

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.put(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def png(self):
        raw = b"".join(b"\0" + b"".join(struct.pack("4B", *p) for p in row) for row in self.px)

        def chunk(kind, data):
            return (struct.pack(">I", len(data)) + kind + data
                    + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

        return (b"\x89PNG\r\n\x1a\n"
                + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


BLACK = (0, 0, 0, 255)
WHITE = (255, 255, 255, 255)
GREY = (128, 128, 128, 255)
LIGHT = (200, 200, 200, 255)
BLUE = (40, 80, 200, 255)
SKY = (120, 170, 240, 255)
GREEN = (30, 150, 50, 255)
RED = (210, 30, 30, 255)
ORANGE = (250, 170, 40, 255)
YELLOW = (250, 220, 60, 255)


def dot(colour):
    p = Picture()
    p.disc(8, 8, 6, BLACK)
    p.disc(8, 8, 5, colour)
    p.disc(6.5, 6.5, 1.5, WHITE)
    return p


def hash_sign(back, ink):
    p = Picture()
    p.rect(1, 1, 14, 14, back)
    p.frame(0, 0, 15, 15, GREY)
    for x in (5, 9):
        p.line(x + 1, 3, x - 1, 12, ink)
        p.line(x + 2, 3, x, 12, ink)
    p.rect(3, 5, 12, 6, ink)
    p.rect(2, 9, 11, 10, ink)
    return p


def bubble(back, ink, cross=False):
    p = Picture()
    p.rect(1, 2, 14, 10, back)
    p.frame(0, 1, 15, 11, ink)
    p.line(4, 12, 4, 14, ink)
    p.line(4, 14, 7, 11, ink)
    if cross:
        p.line(5, 4, 10, 9, RED)
        p.line(10, 4, 5, 9, RED)
    else:
        for x in (4, 7, 10):
            p.rect(x, 6, x + 1, 6, ink)
    return p


def server():
    p = Picture()
    p.rect(3, 1, 12, 14, LIGHT)
    p.frame(3, 1, 12, 14, BLACK)
    for y in (4, 7, 10):
        p.rect(5, y, 10, y, GREY)
    p.put(10, 12, GREEN)
    p.put(9, 12, GREEN)
    return p


def channel_list():
    p = Picture()
    p.rect(1, 1, 14, 14, WHITE)
    p.frame(0, 0, 15, 15, GREY)
    for y in (3, 6, 9, 12):
        p.rect(3, y, 4, y, BLUE)
        p.rect(6, y, 12, y, BLACK)
    return p


def envelope(colour):
    p = Picture()
    p.rect(1, 4, 14, 12, WHITE)
    p.frame(0, 3, 15, 13, colour)
    p.line(0, 3, 8, 9, colour)
    p.line(15, 3, 8, 9, colour)
    return p


PICTURES = [
    dot(GREY),                 # 0
    dot(GREEN),                # 1
    server(),                  # 2 server page
    channel_list(),            # 3 channel list page
    hash_sign(WHITE, BLUE),    # 4 channel page
    hash_sign(ORANGE, RED),    # 5 channel page with unseen lines
    bubble(ORANGE, RED),       # 6 private page with an unseen message
    bubble(WHITE, GREEN),      # 7 private page
    dot(BLUE),                 # 8
    dot(RED),                  # 9
    dot(YELLOW),               # 10
    dot(ORANGE),               # 11
    dot(SKY),                  # 12
    envelope(BLUE),            # 13
    envelope(RED),             # 14
    hash_sign(LIGHT, GREY),    # 15
    bubble(LIGHT, GREY, True), # 16 private page whose partner has quit
    envelope(GREEN),           # 17
    dot(WHITE),                # 18
]

if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for i, pic in enumerate(PICTURES):
        with open(os.path.join(OUT, "tab%02d.png" % i), "wb") as f:
            f.write(pic.png())
