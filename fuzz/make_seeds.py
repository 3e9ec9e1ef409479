#!/usr/bin/env python3
"""Writes the seed corpus of each fuzz target from the repo's own sample
generator: make_seeds.py FOLDER makes FOLDER/formats, hobeta, settings,
palette, z80, szx, tape and plus3dos."""
import importlib.util
import os
import struct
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


def hobeta(content):
    header = bytearray(b"screen  C") + bytearray(6)
    total = sum(header[:15])
    header += struct.pack("<H", (total * 257 + 105) & 0xFFFF)
    return bytes(header) + bytes(content)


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
    for name, data in {"v1": samples.z80_snapshot(1), "v3": samples.z80_snapshot(3)}.items():
        write(os.path.join(out, "z80"), name, data)
        write(os.path.join(out, "formats"), "z80-" + name, formats_seed(data, len(data)))
    write(os.path.join(out, "szx"), "48k", samples.szx_snapshot())
    write(os.path.join(out, "formats"), "szx", formats_seed(samples.szx_snapshot(), len(samples.szx_snapshot())))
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
