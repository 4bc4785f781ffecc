#!/usr/bin/env python3
"""Draws the Kestrove tag icon, an eye (the tag shows and hides objects) with
a kestrel-coloured iris, and writes it as a 32x32 RGBA PNG.

Usage: make_icon.py OUTPUT.png

The output depends only on this script and zlib's level-9 deflate, so running
it again gives the same bytes.
"""
import math
import struct
import sys
import zlib

SIZE = 32
SAMPLES = 4  # per axis, for anti-aliased edges

CONTOUR = (38, 42, 50)
SCLERA = (240, 242, 245)
IRIS = (226, 132, 36)  # kestrel rufous
IRIS_RIM = (150, 78, 22)
PUPIL = (24, 20, 18)
HIGHLIGHT = (255, 255, 255)


def in_lens(x, y, half_width, half_height):
    """Inside the almond made by two circle arcs meeting at (+-half_width, 0)."""
    radius = (half_width * half_width + half_height * half_height) / (2 * half_height)
    offset = radius - half_height
    return math.hypot(x, y - offset) <= radius and math.hypot(x, y + offset) <= radius


def colour_at(x, y):
    """The colour at a point measured from the centre, or None where it is clear."""
    if not in_lens(x, y, 15.5, 10.5):
        return None
    # A dark contour keeps the eye readable on light and dark panels alike.
    if not in_lens(x, y, 13.2, 8.2):
        return CONTOUR
    if math.hypot(x + 2.2, y + 2.2) <= 1.4:
        return HIGHLIGHT
    distance = math.hypot(x, y)
    if distance <= 2.9:
        return PUPIL
    if distance <= 5.6:
        return IRIS
    if distance <= 6.8:
        return IRIS_RIM
    return SCLERA


def render():
    rows = []
    for py in range(SIZE):
        row = bytearray()
        for px in range(SIZE):
            red = green = blue = covered = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) / SAMPLES - SIZE / 2
                    y = py + (sy + 0.5) / SAMPLES - SIZE / 2
                    colour = colour_at(x, y)
                    if colour is not None:
                        red += colour[0]
                        green += colour[1]
                        blue += colour[2]
                        covered += 1
            if covered == 0:
                row += bytes(4)
            else:
                alpha = round(255 * covered / (SAMPLES * SAMPLES))
                row += bytes((red // covered, green // covered, blue // covered, alpha))
        rows.append(bytes(row))
    return rows


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def encode_png(rows):
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA, no interlace
    raw = b"".join(b"\x00" + row for row in rows)  # filter type 0 on every row
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with open(sys.argv[1], "wb") as output:
        output.write(encode_png(render()))


if __name__ == "__main__":
    main()
