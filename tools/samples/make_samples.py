#!/usr/bin/env python3
"""Writes a few generated ZX Spectrum screen files, one per layout, for the
main job and the thumbnail strip: make_samples.py FOLDER."""
import os
import sys
import zlib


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


def z80_rle(data):
    """Z80 snapshots' run-length code: ED ED n b for runs of five or more (of ED from two)."""
    out = bytearray()
    i = 0
    while i < len(data):
        run = 1
        while i + run < len(data) and data[i + run] == data[i] and run < 255:
            run += 1
        lone_ed_before = len(out) > 0 and out[-1] == 0xED and i > 0 and data[i - 1] == 0xED
        if (run >= 5 or (data[i] == 0xED and run >= 2)) and not lone_ed_before:
            out += bytes([0xED, 0xED, run, data[i]])
            i += run
        else:
            out.append(data[i])
            i += 1
    return bytes(out)


def z80_snapshot(version):
    """A 48K Z80 snapshot (border 6): version 1 compressed, or version 3 with compressed pages."""
    ram = bytearray(49152)
    ram[0:6912] = standard_screen(6)
    header = bytearray(30)
    header[8:10] = (0x8000).to_bytes(2, "little")  # SP
    if version == 1:
        header[6:8] = (0x8000).to_bytes(2, "little")  # PC: version 1
        header[12] = (6 << 1) | 0x20
        return bytes(header) + z80_rle(ram) + bytes([0, 0xED, 0xED, 0])
    header[12] = 6 << 1
    extra = bytearray(2 + 54)
    extra[0:2] = (54).to_bytes(2, "little")
    extra[2:4] = (0x8000).to_bytes(2, "little")  # PC
    body = bytearray()
    for page, start in ((8, 0), (4, 0x4000), (5, 0x8000)):
        packed = z80_rle(bytes(ram[start:start + 0x4000]))
        body += len(packed).to_bytes(2, "little") + bytes([page]) + packed
    return bytes(header) + bytes(extra) + bytes(body)


def szx_snapshot():
    """A 48K SZX snapshot (border 1) with zlib-compressed RAM pages."""
    ram = bytearray(49152)
    ram[0:6912] = standard_screen(7)
    blocks = bytearray()

    def block(name, body):
        nonlocal blocks
        blocks += name + len(body).to_bytes(4, "little") + body

    block(b"SPCR", bytes([1, 0, 0, 0, 0, 0, 0, 0]))
    for page, start in ((5, 0), (2, 0x4000), (0, 0x8000)):
        block(b"RAMP", bytes([1, 0, page]) + zlib.compress(bytes(ram[start:start + 0x4000]), 9))
    return b"ZXST" + bytes([1, 4, 1, 0]) + bytes(blocks)


def tape_block(flag, data):
    body = bytes([flag]) + data
    checksum = 0
    for b in body:
        checksum ^= b
    return body + bytes([checksum])


def tap_tape():
    """A TAP tape: a CODE header for 6912 bytes at 16384, then the screen."""
    header = bytes([3]) + b"screen    " + (6912).to_bytes(2, "little") + (16384).to_bytes(2, "little") + \
        (32768).to_bytes(2, "little")
    tap = bytearray()
    for block in (tape_block(0, header), tape_block(0xFF, standard_screen(8))):
        tap += len(block).to_bytes(2, "little") + block
    return bytes(tap)


def tzx_tape():
    """A TZX tape: a text description, then two screens in standard-speed blocks."""
    text = b"Loading screens"
    tzx = bytearray(b"ZXTape!\x1a" + bytes([1, 20]))
    tzx += bytes([0x30, len(text)]) + text
    for seed in (9, 10):
        block = tape_block(0xFF, standard_screen(seed))
        tzx += bytes([0x10]) + (1000).to_bytes(2, "little") + len(block).to_bytes(2, "little") + block
    return bytes(tzx)


def plus3dos_file():
    """A SCREEN$ saved by +3 BASIC: the 128-byte +3DOS header, then the screen."""
    header = bytearray(128)
    header[0:11] = b"PLUS3DOS\x1a\x01\x00"
    header[11:15] = (128 + 6912).to_bytes(4, "little")
    header[15] = 3
    header[16:18] = (6912).to_bytes(2, "little")
    header[18:20] = (16384).to_bytes(2, "little")
    header[20:22] = (32768).to_bytes(2, "little")
    header[127] = sum(header[:127]) & 0xFF
    return bytes(header) + standard_screen(11)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    files = {
        "sample.scr": standard_screen(0),
        "bordered.scr": standard_screen(1) + bytes([5]),
        "gigascreen.img": standard_screen(2) + standard_screen(5),
        "multicolour.mlt": multicolour(),
        "snapshot.sna": snapshot(),
        "snapshot-v1.z80": z80_snapshot(1),
        "snapshot-v3.z80": z80_snapshot(3),
        "snapshot.szx": szx_snapshot(),
        "tape.tap": tap_tape(),
        "tape.tzx": tzx_tape(),
        "screen.p3d": plus3dos_file(),
    }
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
