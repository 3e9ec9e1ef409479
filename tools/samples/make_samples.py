#!/usr/bin/env python3
"""Writes a few generated ZX Spectrum screen files, one per layout, for the
main job and the thumbnail strip: make_samples.py FOLDER."""
import os
import sys


def display_offset(x, y):
    return ((y & 0xC0) << 5) | ((y & 7) << 8) | ((y & 0x38) << 2) | (x >> 3)


def standard_screen(seed):
    """Colour bars, a checked diamond and a row of flashing cells."""
    data = bytearray(6912)
    for y in range(192):
        for x in range(256):
            dx, dy = abs(x - 128), abs(y - 96)
            inside = dx + dy < 80 + seed * 8
            if inside and ((x // 4 + y // 4) % 2 == 0) or (y % 24 == 0 and x % 2 == 0):
                data[display_offset(x, y)] |= 0x80 >> (x & 7)
    for row in range(24):
        for column in range(32):
            paper = (column // 4 + seed) % 8
            ink = 7 - paper
            bright = 0x40 if row >= 12 else 0
            flash = 0x80 if row == 22 and column % 8 == 0 else 0
            data[6144 + row * 32 + column] = flash | bright | (paper << 3) | ink
    return data


def multicolour():
    """Smooth bands in the row-ordered 8x1 attribute layout."""
    data = bytearray(12288)
    for y in range(192):
        for x in range(256):
            if (x + y) % 16 < 8:
                data[display_offset(x, y)] |= 0x80 >> (x & 7)
        for column in range(32):
            data[6144 + y * 32 + column] = (((y // 24) % 8) << 3) | ((column // 4) % 8)
    return data


def snapshot():
    """A 48K snapshot: header (border 2, red), then RAM from 0x4000 with the screen first."""
    header = bytearray(27)
    header[26] = 2
    ram = bytearray(49152)
    ram[0:6912] = standard_screen(3)
    return header + ram


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    files = {
        "sample.scr": standard_screen(0),
        "bordered.scr": standard_screen(1) + bytes([5]),
        "gigascreen.img": standard_screen(2) + standard_screen(5),
        "multicolour.mlt": multicolour(),
        "snapshot.sna": snapshot(),
    }
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
