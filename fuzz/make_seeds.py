#!/usr/bin/env python3
"""Writes the seed corpus of each fuzz target from the repo's own sample
generator: make_seeds.py FOLDER makes FOLDER/formats, hobeta, settings,
palette, z80, szx, tape and plus3dos."""
import importlib.util
import os
import struct
import zlib
import sys

here = os.path.dirname(os.path.abspath(__file__))
found = importlib.util.spec_from_file_location("make_samples", os.path.join(here, "..", "tools", "samples", "make_samples.py"))
samples = importlib.util.module_from_spec(found)
found.loader.exec_module(samples)

# formats_fuzz picks the size by index into its accepted sizes; 8 = the input's own length.
SIZES = [6144, 6912, 6913, 12288, 13824, 18432, 49179, 131103, 6976,
         12352, 9216, 7680, 11136, 11904, 12289, 14080, 15616, 18688, 19456]
SIZE_INDEX = {size: index for index, size in enumerate(SIZES)}


def formats_seed(content, size, paging=0, bwattr=0x38, switches=0, border=0):
    return bytes([SIZE_INDEX.get(size, len(SIZES)), paging, bwattr, switches, border]) + bytes(content)


def hobeta(content, length=6912):
    header = bytearray(b"screen  C") + bytearray(6)
    header[11:13] = length.to_bytes(2, "little")
    header[14] = (length + 255) // 256
    total = sum(header[:15])
    header += struct.pack("<H", (total * 257 + 105) & 0xFFFF)
    return bytes(header) + bytes(content)


def z80_paged(extra, mode, pages, port7ffd=0, port_ff=0, plain=False, slt=False):
    """A Z80 version 2 (extra 23) or 3 (54, 55) snapshot of the given pages,
    run-length coded or stored plain (length 0xFFFF), with an SLT tail."""
    header = bytearray(30)
    header[8:10] = (0x8000).to_bytes(2, "little")
    header[12] = 3 << 1
    ext = bytearray(2 + extra)
    ext[0:2] = extra.to_bytes(2, "little")
    ext[4], ext[5], ext[6] = mode, port7ffd, port_ff
    body = bytearray()
    for page, data in pages.items():
        packed = bytes(data) if plain else samples.z80_rle(bytes(data))
        body += (0xFFFF if plain else len(packed)).to_bytes(2, "little") + bytes([page]) + packed
    if slt:
        level, screen = bytes(200), bytes(samples.standard_screen(2))
        body += b"\0\0\0SLT" + struct.pack("<HHI", 1, 1, len(level)) + struct.pack("<HHI", 3, 1, len(screen))
        body += bytes(8) + level + screen
    return bytes(header) + bytes(ext) + bytes(body)


def z80_seeds():
    screen = bytes(samples.standard_screen(3)) + bytes(16384 - 6912)
    hires = bytes(samples.standard_screen(4)[:6144]) + bytes(0x2000 - 6144) + bytes(samples.standard_screen(5)) + bytes(16384 - 0x2000 - 6912)
    small = {8: screen, 4: bytes(16384), 5: bytes(range(256)) * 64}
    paged = {page: screen if page in (8, 10) else bytes([page]) * 16384 for page in range(3, 11)}
    ram = bytearray(samples.snapshot()[27:])
    v1_plain = bytearray(30)
    v1_plain[6:8] = (0x8000).to_bytes(2, "little")
    v1_plain[12] = 2 << 1
    seeds = {"v1": samples.z80_snapshot(1), "v1-plain": bytes(v1_plain) + bytes(ram), "v3": samples.z80_snapshot(3)}
    for extra in (23, 54, 55):
        for plain in (False, True):
            kind = f"{extra}-{'plain' if plain else 'rle'}"
            seeds[f"48k-{kind}"] = z80_paged(extra, 0, small, plain=plain)
            seeds[f"128k-{kind}"] = z80_paged(extra, 3 if extra == 23 else 4, paged, 0x18, plain=plain)
            seeds[f"plus3-{kind}-slt"] = z80_paged(extra, 7, paged, 0x08, plain=plain, slt=True)
    for port in (1, 2, 6):
        seeds[f"tc2048-port-{port}"] = z80_paged(54, 14, {8: hires, 4: bytes(16384), 5: bytes(16384)}, port_ff=port)
    return seeds


def szx_seeds():
    screen = bytes(samples.standard_screen(7)) + bytes(16384 - 6912)

    def szx(machine, pages, compressed, extra_blocks=b"", spcr=True):
        blocks = bytearray()

        def block(name, body):
            nonlocal blocks
            blocks += name + len(body).to_bytes(4, "little") + body
        if spcr:
            block(b"SPCR", bytes([1, 0x18, 0, 0, 0, 0, 0, 0]))
        blocks += extra_blocks
        for page, data in pages.items():
            block(b"RAMP", bytes([1 if compressed else 0, 0, page]) + (zlib.compress(data, 9) if compressed else data))
        return b"ZXST" + bytes([1, 4, machine, 0]) + bytes(blocks)

    def raw_block(name, body):
        return name + len(body).to_bytes(4, "little") + body

    small = {5: screen, 2: bytes(16384), 0: bytes(16384)}
    paged = {page: screen if page in (5, 7) else bytes([page]) * 16384 for page in range(8)}
    palette = raw_block(b"PLTT", bytes([1, 0]) + bytes(range(0, 256, 4)))
    seeds = {}
    for compressed in (False, True):
        kind = "zlib" if compressed else "plain"
        seeds[f"48k-{kind}"] = szx(1, small, compressed)
        seeds[f"128k-{kind}"] = szx(2, paged, compressed)
    seeds["48k-no-spcr"] = szx(1, small, True, spcr=False)
    seeds["48k-ulaplus"] = szx(1, small, True, palette)
    for port in (1, 2, 6):
        seeds[f"tc2048-scld-{port}"] = szx(8, small, True, raw_block(b"SCLD", bytes([0, port])) + palette)
    return seeds


# Each TZX block ID that carries no screen, with small length fields.
OTHER_TZX_BLOCKS = [
    bytes([0x12, 0xFF, 0xFF, 0xFF, 0xFF]), bytes([0x13, 2, 1, 2, 3, 4]), bytes([0x15, 1, 1, 1, 1, 8, 3, 0, 0, 7, 7, 7]),
    bytes([0x18, 12, 0, 0, 0, 0, 0, 0x44, 0xAC, 0, 1, 2, 0, 0, 0, 5, 5]), bytes([0x19, 14]) + bytes(17),
    bytes([0x20, 0, 1]), bytes([0x21, 3]) + b"abc", bytes([0x22]), bytes([0x23, 1, 0]), bytes([0x24, 2, 0]),
    bytes([0x25]), bytes([0x26, 2, 0, 1, 0, 2, 0]), bytes([0x27]), bytes([0x28, 5, 0, 1, 1, 0, 1, 65]),
    bytes([0x2A, 0, 0, 0, 0]), bytes([0x2B, 1, 0, 0, 0, 1]), bytes([0x30, 3]) + b"abc", bytes([0x31, 5, 3]) + b"abc",
    bytes([0x32, 5, 0, 1, 0, 2]) + b"ab", bytes([0x33, 2, 0, 1, 0, 0, 2, 0]), bytes([0x34]) + bytes(8),
    bytes([0x35]) + b"Mirel custom inf" + bytes([3, 0, 0, 0]) + b"abc", bytes([0x40, 0, 3, 0, 0, 1, 2, 3]),
    bytes([0x5A]) + b"XTape!\x1a\x01\x14", bytes([0x4B, 3, 0, 0, 0, 1, 2, 3]),
]


def hobeta_seeds(standard):
    seeds = {}
    for size in (6912, 6144, 6913, 18432, 13824, 12288, 6976, 12352, 9216, 7680, 11136, 11904, 12289):
        data = (bytes(standard) * 3)[:size]
        for padded in (False, True):
            total = (size + 255) // 256 * 256 if padded else size
            seeds[f"{size}-{'padded' if padded else 'exact'}"] = hobeta(data, size) + bytes(total - size)
    return seeds


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    out = sys.argv[1]
    standard = samples.standard_screen(0)
    snapshot48 = samples.snapshot()
    snapshot128 = snapshot48 + bytes(2) + bytes([0x0F, 0]) + bytes(5 * 16384)
    formats = {
        "standard": formats_seed(standard, 6912),
        "bitmap": formats_seed(standard[:6144], 6144, switches=5),
        "bordered": formats_seed(standard + bytes([3]), 6913, border=1),
        "gigascreen": formats_seed(standard + samples.standard_screen(4), 13824, switches=7),
        "three-colour": formats_seed(standard[:6144] * 3, 18432),
        "multicolour": formats_seed(samples.multicolour(), 12288, switches=1),
        "snapshot48": formats_seed(snapshot48, 49179, border=2),
        "snapshot128": formats_seed(snapshot128, 131103, paging=0x0F),
        "snapshot128-bank5-paged": formats_seed(snapshot128, 131103, paging=0x0D),
        "odd-size": formats_seed(standard[:100], 100),
        "ulaplus": formats_seed(standard + bytes(range(64)), 6976, switches=7),
        "ulaplus-hicolour": formats_seed(samples.multicolour() + bytes(range(64)), 12352),
        "multicolour-8x2": formats_seed(standard[:6144] + bytes(range(256)) * 12, 9216, switches=5),
        "multicolour-8x4": formats_seed(standard[:6144] + bytes(range(256)) * 6, 7680),
        "border-screen": formats_seed(standard + bytes(range(256)) * 16 + bytes(128), 11136, switches=3),
        "border-multicolour": formats_seed(standard[:6144] + bytes(1536) + bytes(range(256)) * 16 + bytes(128), 11904),
        "timex-hires": formats_seed(standard[:6144] * 2 + bytes([0x16]), 12289, switches=1),
    }
    for mode, size in ((1, 19456), (2, 18688), (4, 15616), (8, 14080)):
        header = b"MGH" + bytes([1, mode, 1, 6]) + bytes(249)
        formats[f"multiartist-{mode}"] = formats_seed(header + standard[:6144] * 2 + bytes(size - 256 - 12288), size)
    for name, data in formats.items():
        write(os.path.join(out, "formats"), name, data)
    for name, data in z80_seeds().items():
        write(os.path.join(out, "z80"), name, data)
        write(os.path.join(out, "formats"), "z80-" + name, formats_seed(data, len(data)))
    for name, data in szx_seeds().items():
        write(os.path.join(out, "szx"), name, data)
        write(os.path.join(out, "formats"), "szx-" + name, formats_seed(data, len(data)))
    screen_block = samples.tape_block(0xFF, bytes(standard))
    every_id = b"ZXTape!\x1a\x01\x14" + b"".join(OTHER_TZX_BLOCKS) + bytes([0x10, 0xE8, 0x03]) + \
        len(screen_block).to_bytes(2, "little") + screen_block
    write(os.path.join(out, "tape"), "tzx-every-id", bytes([0]) + every_id)
    write(os.path.join(out, "formats"), "tzx-every-id", formats_seed(every_id, len(every_id)))
    for name, data in hobeta_seeds(standard).items():
        write(os.path.join(out, "hobeta"), name, data)
    for name, data in {"tap": samples.tap_tape(), "tzx": samples.tzx_tape()}.items():
        for index in (0, 1):
            write(os.path.join(out, "tape"), f"{name}-{index}", bytes([index]) + data)
        write(os.path.join(out, "formats"), name, formats_seed(data, len(data)))
    ula_plus = samples.tape_block(0xFF, bytes(standard) + bytes(range(64)))
    write(os.path.join(out, "tape"), "tap-ulaplus", bytes([0]) + len(ula_plus).to_bytes(2, "little") + ula_plus)
    write(os.path.join(out, "plus3dos"), "screen", samples.plus3dos_file())
    write(os.path.join(out, "hobeta"), "valid", hobeta(standard))
    write(os.path.join(out, "hobeta"), "damaged", hobeta(standard)[:15] + b"\0\0" + bytes(standard))
    write(os.path.join(out, "hobeta"), "short", hobeta(b"")[:17])
    # Key number and value records, then a module path.
    settings = b"".join(struct.pack("<Bi", key, value) for key, value in
                        [(0, 0x47), (1, 320), (2, 2), (3, 1), (4, 0), (5, 16), (6, -17)])
    write(os.path.join(out, "settings"), "every-key", settings + "C:\\plugins\\Mirel.wlx64".encode("utf-16-le"))
    write(os.path.join(out, "settings"), "out-of-range", struct.pack("<BiBi", 1, 99999, 5, -1))
    palette = "".join(f"{i:X}={c}\0" for i, c in enumerate(
        ["000000", "0000C0", "C00000", "C000C0", "00C000", "00C0C0", "C0C000", "C0C0C0",
         "000000", "0000F0", "F00000", "F000F0", "00F000", "00F0F0", "F0F000", "F0F0F0"]))
    write(os.path.join(out, "palette"), "valid", palette.encode("utf-16-le"))


if __name__ == "__main__":
    main()
