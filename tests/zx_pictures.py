"""ZX screens for the tests of the doors that run outside the test programs:
files written from a seed, and their pictures decoded here from the rules
(the built-in palette, the first flash phase), as RGB rows."""
import random

PALETTE = [0x000000, 0x0000C0, 0xC00000, 0xC000C0, 0x00C000, 0x00C0C0, 0xC0C000, 0xC0C0C0,
           0x000000, 0x0000F0, 0xF00000, 0xF000F0, 0x00F000, 0x00F0F0, 0xF0F000, 0xF0F0F0]


def screen(seed, flashing):
    rng = random.Random(seed)
    bitmap = bytes(rng.randrange(256) for _ in range(6144))
    # Flashing cells keep the viewer's flash timer running while it is shown.
    attributes = bytes((rng.randrange(128) | (0x80 if flashing and i % 7 == 0 else 0)) & 0xFF for i in range(768))
    return bitmap + attributes


def decode(data, second_phase=False, palette=PALETTE):
    """The screen's rows as RGB bytes, from the picture rules (the first flash
    phase, or the second: ink and paper swapped in flashing cells)."""
    rows = []
    for y in range(192):
        row = bytearray()
        for x in range(256):
            byte = data[2048 * (y // 64) + 256 * (y % 8) + 32 * ((y // 8) % 8) + x // 8]
            a = data[6144 + 32 * (y // 8) + x // 8]
            bright = 8 if a & 64 else 0
            ink = (byte >> (7 - x % 8)) & 1
            if second_phase and a & 0x80:
                ink = 1 - ink
            index = (a & 7) + bright if ink else ((a >> 3) & 7) + bright
            c = palette[index]
            row += bytes((c >> 16, (c >> 8) & 0xFF, c & 0xFF))
        rows.append(bytes(row))
    return rows


def tap_block(flag, body):
    checksum = flag
    for b in body:
        checksum ^= b
    block = bytes([flag]) + body + bytes([checksum])
    return len(block).to_bytes(2, 'little') + block


def tap_code(name, data):
    header = bytes([3]) + name.ljust(10).encode() + len(data).to_bytes(2, 'little') + (16384).to_bytes(2, 'little') \
        + (32768).to_bytes(2, 'little')
    return tap_block(0, header) + tap_block(0xFF, data)


def scl(files):
    """An SCL archive of (name, type, bytes) files, each loading at the display."""
    head = b'SINCLAIR' + bytes([len(files)])
    body = b''
    for name, kind, data in files:
        sectors = (len(data) + 255) // 256
        head += name.ljust(8).encode() + kind.encode() + (16384).to_bytes(2, 'little') + len(data).to_bytes(2, 'little') \
            + bytes([sectors])
        body += data.ljust(sectors * 256, b'\0')
    return head + body + bytes(4)


def sxg(width, height):
    """A 256-colour SXG picture of one colour a row."""
    palette = b''.join((i * 0x0421 & 0x7FFF).to_bytes(2, 'little') for i in range(256))
    header = b'\x7fSXG' + bytes([2, 0, 0, 2]) + width.to_bytes(2, 'little') + height.to_bytes(2, 'little') \
        + (2).to_bytes(2, 'little') + (2 + 512 - 2).to_bytes(2, 'little')
    return header + palette + b''.join(bytes([y]) * width for y in range(height))
