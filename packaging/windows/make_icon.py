#!/usr/bin/env python3
"""Draws zNT's program icon and writes it as a Windows .ico file (16, 32, 48 and 256 pixels).

The picture is the program's own graph in miniature: measured points on a navy field and the
straight line fitted through them. Run it again only to change the picture:
    packaging/windows/make_icon.py packaging/windows/znt.ico
"""
import struct
import sys

NAVY = (0x1F, 0x2F, 0x6B)
AXIS = (0xE8, 0xEC, 0xF4)
LINE = (0xE0, 0x30, 0x30)
POINT = (0xFF, 0xD0, 0x30)
POINTS = [(0.22, 0.70), (0.36, 0.58), (0.50, 0.52), (0.64, 0.36), (0.78, 0.27)]
SAMPLES = 4  # per pixel side, for smooth edges


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return ((px - ax - t * dx) ** 2 + (py - ay - t * dy) ** 2) ** 0.5


def colour_at(x, y):
    """The colour of the picture at (x, y) in the unit square, or None outside the field."""
    radius = 0.16  # rounded corners of the field
    cx, cy = min(max(x, radius), 1 - radius), min(max(y, radius), 1 - radius)
    if (x - cx) ** 2 + (y - cy) ** 2 > radius * radius:
        return None
    for px, py in POINTS:
        if (x - px) ** 2 + (y - py) ** 2 <= 0.055 ** 2:
            return POINT
    if segment_distance(x, y, 0.14, 0.77, 0.88, 0.20) <= 0.028:
        return LINE
    if segment_distance(x, y, 0.12, 0.86, 0.90, 0.86) <= 0.022 or \
            segment_distance(x, y, 0.12, 0.10, 0.12, 0.86) <= 0.022:
        return AXIS
    return NAVY


def render(size):
    """Rows of BGRA pixels, bottom row first, as a Windows bitmap stores them."""
    rows = []
    for row in range(size - 1, -1, -1):
        pixels = bytearray()
        for column in range(size):
            r = g = b = a = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    colour = colour_at((column + (sx + 0.5) / SAMPLES) / size,
                                       (row + (sy + 0.5) / SAMPLES) / size)
                    if colour is not None:
                        r, g, b, a = r + colour[0], g + colour[1], b + colour[2], a + 1
            if a:
                pixels += bytes((b // a, g // a, r // a, 255 * a // SAMPLES ** 2))
            else:
                pixels += bytes(4)
        rows.append(bytes(pixels))
    return rows


def icon_image(size):
    """One icon entry: a BITMAPINFOHEADER, 32-bit pixels and the (unused) AND mask."""
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    mask_row = ((size + 31) // 32) * 4
    return header + b''.join(render(size)) + bytes(mask_row * size)


def main():
    sizes = [16, 32, 48, 256]
    images = [icon_image(size) for size in sizes]
    out = struct.pack('<HHH', 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for size, image in zip(sizes, images):
        out += struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    with open(sys.argv[1], 'wb') as file:
        file.write(out + b''.join(images))


if __name__ == '__main__':
    main()
