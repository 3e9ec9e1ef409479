#!/usr/bin/env python3
"""Writes the seed corpus of each fuzz target from the repo's own sample
generator: make_seeds.py FOLDER makes FOLDER/formats, hobeta, settings,
palette, nxp, z80, szx, tape, plus3dos, trd, scl, dsk and nex."""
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
         12352, 9216, 7680, 11136, 11904, 12289, 14080, 15616, 18688, 19456,
         768, 24578, 49152, 49408, 49664, 81920, 81936, 81952, 82176, 82432, 12800,
         6977, 6993, 7049, 7173, 7426,
         6928, 12304, 24580, 24592, 98304, 1628, 2452, 3072, 30848]
SIZE_INDEX = {size: index for index, size in enumerate(SIZES)}
# and byte 1 (the paging byte of a 128K snapshot) the file name's extension, by index.
EXTENSIONS = ["", "slr", "shr", "shc", "sl2", "nxi", "atr", "ch8", "ch6", "ch4", "ssx", "stl"]


# Byte 3: bit 0 the smoothing, bits 1-3 the inverse, the flash phase and the
# attributes shown, bit 4 the multicolour in colour. The attributes are shown
# unless a seed asks otherwise, as the viewer starts.
ATTRIBUTES_SHOWN = 8


def formats_seed(content, size, paging=0, bwattr=0x38, switches=0, border=0, attributes=True):
    switches |= ATTRIBUTES_SHOWN if attributes else 0
    return bytes([SIZE_INDEX.get(size, len(SIZES)), paging, bwattr, switches, border]) + bytes(content)


def named_seed(content, size, extension, switches=0):
    return formats_seed(content, size, paging=EXTENSIONS.index(extension), switches=switches)


def paintbrush_text(width, height, cell_lines, palette, end):
    rows = ["".join("1" if (x * 7 + y * 3) % 5 < 2 else "0*"[(x + y) % 2] for x in range(width)) for y in range(height)]
    lines = (height + 7) // 8 if cell_lines else height
    attributes = [" ".join("%02x" % ((i * 37 + j * 11) & 0x7F) for j in range((width + 7) // 8)) for i in range(lines)]
    text = end.join(["ZX-Paintbrush image", ""] + rows + [""] + attributes) + end
    if palette:
        text += end + " ".join("%02X" % (i * 5 & 0xFF) for i in range(64)) + end
    return text.encode()


def odd_kind_seeds(standard):
    """Fonts, SAM screens and the smaller Spectrum kinds."""
    data = (bytes(standard) * 15)[:98304]
    hlr = bytes([0x76, 0xAF, 0xD3, 0xFE, 0x21, 0x00, 0x58]) + data[7:1628]
    sscii = b"ZX_SSCII\x94\x09\x00\x00" + data[12:908] + bytes(i % 112 for i in range(768)) + data[1676:2452]
    profi = bytes([0x00, 0x02, 0xF0, 0x00, 0x04, 0x00, 0x80, 0x00, 0x01, 0x13]) + data[10:30848]
    tiles = {0: (0, 3, 2), 7: (1, 2, 2), 255: (0, 1, 4)}
    chx, body = bytearray(b"CHX\0\0" + bytes(512)), bytearray()
    for slot, (flag, columns, rows) in tiles.items():
        struct.pack_into("<H", chx, 5 + 2 * slot, 517 + len(body))
        body += bytes([flag, columns, rows]) + data[:columns * rows * (9 - flag)]
    return {
        "font-ch8": named_seed(data[:768], 768, "ch8"),
        "font-ch4-short-row": named_seed(data[:2056], 0, "ch4", switches=1),
        "sam-mode1": named_seed(data[:6928], 6928, "ssx", switches=7),
        "sam-mode2": named_seed(data[:12304], 12304, "ssx"),
        "sam-mode3": named_seed(data[:24580], 24580, "ssx", switches=1),
        "sam-mode4": named_seed(data[:24592], 24592, "ssx"),
        "sam-colour-bytes": named_seed(bytes(b & 0x7F for b in data), 98304, "ssx"),
        "hlr": formats_seed(hlr, 1628, switches=7),
        "stl": named_seed(data[:3072], 3072, "stl", switches=1),
        "sscii": formats_seed(sscii, 2452, switches=3),
        "profi": formats_seed(profi, 30848, switches=1),
        "sevenup": formats_seed(b"Sev\0\0\0\1\0\0\0" + struct.pack("<HH", 21, 13) + data[:3 * 2 * 9 + 5], 0, switches=7),
        "sevenup-whole-cells": formats_seed(b"Sev\0\0\0\1\0\0\0" + struct.pack("<HH", 16, 24) + data[:2 * 3 * 9], 0),
        "stl-inverse": named_seed(data[:3072], 3072, "stl", switches=2),
        "chx": formats_seed(bytes(chx + body), 0, switches=3),
        "paintbrush-8x1": formats_seed(paintbrush_text(19, 11, False, False, "\n"), 0, switches=7),
        "paintbrush-8x8-palette": formats_seed(paintbrush_text(24, 20, True, True, "\r\n"), 0, switches=1),
        # Rows and lines long enough for the widest kernels' loops and their last overlapping vectors.
        "paintbrush-wide-8x1": formats_seed(paintbrush_text(264, 9, False, False, "\n"), 0, switches=3),
        "paintbrush-wide-8x8-palette": formats_seed(paintbrush_text(200, 17, True, True, "\r\n"), 0, switches=7),
    }


def trdos_entry(name, kind, start, length, sectors):
    return name.ljust(8).encode() + kind.encode() + struct.pack("<HHB", start, length, sectors)


def trdos_files(standard):
    """Files of every kind: a program, screens, a deleted one, a Next picture
    named by its type and start bytes, and one split over a full entry and a
    continuation."""
    wide = (bytes(standard) * 12)[:82176]
    return [
        ("boot", "B", 100, 100, bytes(range(100)), False),
        ("screen", "C", 16384, 6912, bytes(standard), False),
        ("old", "C", 16384, 6912, bytes(standard), True),
        ("giga", "C", 16384, 13824, bytes(standard) * 2, False),
        ("next", "n", ord("x") | ord("i") << 8, 49664, bytes(512) + (bytes(standard) * 8)[:49152], False),
        ("wide", "s", ord("l") | ord("2") << 8, 0, wide[:255 * 256], False),
        ("wide", "0", 0, len(wide) - 255 * 256, wide[255 * 256:], False),
    ]


def trd_image(files, trimmed=True):
    image = bytearray(2560 * 256)
    sector = 16
    for index, (name, kind, start, length, data, deleted) in enumerate(files):
        count = (len(data) + 255) // 256
        entry = bytearray(trdos_entry(name, kind, start, length, count)) + bytes([sector % 16, sector // 16])
        if deleted:
            entry[0] = 1
        image[16 * index:16 * index + 16] = entry
        image[sector * 256:sector * 256 + len(data)] = data
        sector += count
    info = 2048
    image[info + 225:info + 232] = bytes([sector % 16, sector // 16, 0x16, len(files)]) + struct.pack("<H", 2560 - sector) + bytes([0x10])
    return bytes(image[:sector * 256] if trimmed else image)


def scl_archive(files, big_endian=False):
    archive = bytearray(b"SINCLAIR") + bytes([len(files)])
    for name, kind, start, length, data, deleted in files:
        entry = bytearray(trdos_entry(name, kind, start, length, (len(data) + 255) // 256))
        if deleted:
            entry[0] = 1
        archive += entry
    for *_, data, _ in files:
        archive += data + bytes(-len(data) % 256)
    return bytes(archive) + struct.pack(">I" if big_endian else "<I", sum(archive) & 0xFFFFFFFF)


def plus3dos_code(data):
    header = bytearray(b"PLUS3DOS\x1a\x01\x00") + struct.pack("<IBHHH", 128 + len(data), 3, len(data), 16384, 32768)
    header += bytes(127 - len(header))
    return bytes(header) + bytes([sum(header) & 0xFF]) + bytes(data)


def plus3_disk(files, extended=False, spec=None):
    """A +3 180K disk (40 tracks of nine 512-byte sectors, 1K blocks, the
    directory in blocks 0 and 1) holding the files from block 2; with
    `spec`, the boot sector's format record."""
    track_bytes = 256 + 9 * 512
    info = bytearray(b"EXTENDED CPC DSK File\r\nDisk-Info\r\n" if extended else b"MV - CPCEMU Disk-File\r\nDisk-Info\r\n")
    info = (info + b"Mirel seeds").ljust(48, b"\0") + bytes([40, 1]) + (bytes(2) if extended else struct.pack("<H", track_bytes))
    info = info.ljust(52, b"\0") + (bytes([track_bytes // 256] * 40) if extended else b"")
    image = bytearray(info.ljust(256, b"\0"))
    sectors = [bytearray(b"\xe5" * 512) for _ in range(360)]
    if spec:
        sectors[0][:len(spec)] = spec
    directory = bytearray(b"\xe5" * 2048)
    block, entry = 2, 0
    for name, kind, data in files:
        blocks = (len(data) + 1023) // 1024
        padded = data + bytes(blocks * 1024 - len(data))
        for b in range(2 * blocks):
            sectors[9 + 2 * block + b][:] = padded[512 * b:512 * b + 512]
        records = (len(data) + 127) // 128
        for extent in range((records + 127) // 128):
            numbers = [block + 16 * extent + i for i in range(16) if 16 * extent + i < blocks]
            left = min(records - 128 * extent, 128)
            directory[32 * entry:32 * entry + 32] = (bytes([0]) + name.ljust(8).encode() + kind.ljust(3).encode()
                                                     + bytes([extent % 32, 0, extent // 32, left])
                                                     + bytes(numbers).ljust(16, b"\0"))
            entry += 1
        block += blocks
    for i in range(4):
        sectors[9 + i][:] = directory[512 * i:512 * i + 512]
    for track in range(40):
        header = bytearray(b"Track-Info\r\n".ljust(16, b"\0")) + bytes([track, 0, 0, 0, 2, 9, 0x52, 0xE5])
        for s in range(9):
            header += bytes([track, 0, s + 1, 2, 0, 0]) + (struct.pack("<H", 512) if extended else bytes(2))
        image += header.ljust(256, b"\0") + b"".join(sectors[9 * track:9 * track + 9])
    return bytes(image)


def disk_seeds(standard):
    files = trdos_files(standard)
    mg1 = (b"MGH" + bytes([1, 1, 1, 6]) + bytes(249) + bytes(standard) * 3)[:19456]
    plus3 = [("DISK", "", bytes(range(256)) * 4), ("SCREEN", "SCR", plus3dos_code(standard)),
             ("ART", "MG1", plus3dos_code(mg1))]
    return {
        "trd": {"mixed": trd_image(files), "full": trd_image(files[:2], trimmed=False)[:200000]},
        "scl": {"mixed": scl_archive(files), "big-endian": scl_archive(files, big_endian=True)},
        "dsk": {"plus3": plus3_disk(plus3), "plus3-extended": plus3_disk(plus3, extended=True),
                "plus3-spec": plus3_disk(plus3, spec=bytes([0, 0, 40, 9, 2, 1, 3, 2, 0x2A, 0x52]))},
    }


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


def linear_multicolour():
    """Bands of eight rows in plain row order and slowly changing attributes:
    the linear layout has the fewest changes of colour."""
    bitmap = b"".join(bytes([0xFF if y // 8 % 2 else 0]) * 32 for y in range(192))
    attributes = b"".join(bytes((y // 24) << 3 | c // 4 for c in range(32)) for y in range(192))
    return bitmap + attributes


def nibble_pairs():
    """16000 bytes of 4-bit pixels: runs of one colour beside itself, a
    pair of two every 32 bytes, repeated by formats_fuzz to 81920."""
    return bytes((i // 1000 % 16) * 17 if i % 32 else (i // 1000 % 16) << 4 | (i // 1000 + 1) % 16
                 for i in range(16000))


def nine_bit_palette():
    """256 two-byte colours, each second byte only its low blue bit."""
    return bytes(b for i in range(256) for b in (i, i & 1))


def nxp_seeds():
    """A Next palette file of each kind for nxp_fuzz (byte 0 bit 0: the
    4-bit picture), and ones it must refuse."""
    nine_bits = nine_bit_palette()
    return {
        "8-bit": bytes([0]) + bytes(range(256)),
        "8-bit-16": bytes([1]) + bytes(range(0, 256, 16)),
        "9-bit": bytes([0]) + nine_bits,
        "9-bit-npl": bytes([3]) + nine_bits + bytes([0]),
        "9-bit-short": bytes([1]) + nine_bits[:40],
        "ulaplus": bytes([0]) + bytes(range(64)),
        "priority-bits": bytes([2]) + bytes([0x10, 0x81, 0x20, 0x02]) * 4 + bytes([7]),
    }


def hobeta_seeds(standard):
    seeds = {}
    for size in (6912, 6144, 6913, 18432, 13824, 12288, 6976, 12352, 9216, 7680, 11136, 11904, 12289):
        data = (bytes(standard) * 3)[:size]
        for padded in (False, True):
            total = (size + 255) // 256 * 256 if padded else size
            seeds[f"{size}-{'padded' if padded else 'exact'}"] = hobeta(data, size) + bytes(total - size)
    return seeds


def ula_next(standard, mask):
    """A screen, its ink mask, the inks then the papers as two-byte 9-bit
    entries, and with mask 255 the fallback colour."""
    entries = mask + 1 + (0 if mask == 255 else 256 // (mask + 1))
    tail = b"".join(bytes([(i * 37) & 0xFF, i & 1]) for i in range(entries))
    return bytes(standard) + bytes([mask]) + tail + (b"\x8c" if mask == 255 else b"")


def nex(flags, version=b"2", extended=0, copper=False, banks=1, byte138=0):
    """A NEX file: its header, the blocks its flags name in their order, its banks."""
    header = bytearray(512)
    header[0:8] = b"NextV1." + version
    header[9], header[10], header[11], header[138] = banks, flags, 3, byte138
    header[18:18 + banks] = bytes([1]) * banks
    header[152], header[153] = extended, 1 if copper else 0
    blocks = b""
    if not flags & 0x80 and flags & 0x45:
        blocks += bytes(b & 0x81 if i % 2 else b for i, b in enumerate(bytes(range(256)) * 2))
    for bit, size in ((1, 49152), (2, 6912), (4, 12288), (8, 12288), (16, 12288)):
        if flags & bit:
            blocks += bytes((i * 7) & 0x7F for i in range(size))
    if flags & 0x40 and extended in (1, 2):
        blocks += bytes((i * 13) & 0xFF for i in range(81920))
    if copper:
        blocks += bytes(2048)
    if version == b"3":
        header[144:148] = (512 + len(blocks)).to_bytes(4, "little")
    return bytes(header) + blocks + bytes(16384 * banks)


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
        "multicolour-linear": formats_seed(linear_multicolour(), 12288, switches=4),
    }
    for mode, size in ((1, 19456), (2, 18688), (4, 15616), (8, 14080)):
        header = b"MGH" + bytes([1, mode, 1, 6]) + bytes(249)
        formats[f"multiartist-{mode}"] = formats_seed(header + standard[:6144] * 2 + bytes(size - 256 - 12288), size)
    # The harness repeats a seed's content to the size it names: pixels made
    # of whole screens need only one.
    next_pixels = (bytes(standard) * 12)[:81920]
    formats.update({
        "attributes-only": named_seed(standard[6144:], 768, "atr", switches=3),
        "hires-gigascreen": formats_seed((standard[:6144] * 2 + bytes([0x0E])) * 2, 24578),
        "next-lores": named_seed(standard, 12288, "slr"),
        "next-hires": named_seed(standard[:6144] * 2, 12288, "shr"),
        "timex-hicolour": named_seed(samples.multicolour(), 12288, "shc"),
        "next-layer2": formats_seed(standard, 49152),
        "next-layer2-palette-first": named_seed(bytes(512) + next_pixels[:49152], 49664, "nxi"),
        "next-layer2-palette-after": named_seed(next_pixels[:49152] + bytes(512), 49664, "sl2"),
        "next-layer2-palette8": formats_seed(next_pixels[:49152] + bytes(range(256)), 49408),
        "next-320": formats_seed(standard, 81920),
        "next-640": formats_seed(nibble_pairs(), 81920),
        # 2560 bytes repeated to 49664 end with their second 512: a palette
        # there, and none in the first 512, where a .nxi file keeps it.
        "next-layer2-palette9": formats_seed(bytes([0x7F]) * 512 + nine_bit_palette() + bytes(1536), 49664),
        "next-320-palette8": formats_seed(next_pixels + bytes(range(256)), 82176),
        "next-320-palette9": formats_seed(next_pixels + bytes(512), 82432),
        "next-640-palette8": formats_seed(next_pixels + bytes(range(16)), 81936),
        "next-640-palette9": formats_seed(next_pixels + bytes(32), 81952),
        "next-320-palette-first": named_seed(bytes(512) + next_pixels, 82432, "nxi"),
        "next-640-palette-first": named_seed(bytes(32) + next_pixels, 81952, "nxi"),
        "next-lores-palette": named_seed(next_pixels[:12288] + bytes(512), 12800, "slr"),
        "sxg-256": formats_seed(b"\x7fSXG\x02\x03\x00\x02" + struct.pack("<HHHH", 37, 11, 2, 512) + bytes(512) + next_pixels[:37 * 11], 0),
        "sxg-16-odd": formats_seed(b"\x7fSXG\x02\x03\x00\x01" + struct.pack("<HHHH", 21, 9, 2, 32) + bytes(32) + next_pixels[:10 * 9], 0),
        "chr-9": formats_seed(b"chr$" + bytes([5, 3, 9]) + bytes(standard[:135]), 0),
        "chr-18": formats_seed(b"CHR$" + bytes([2, 2, 18]) + bytes(standard[:72]), 0),
        "bsp-two-screens": formats_seed(b"bsp\x80\x00\x2b".ljust(70, b" ") + bytes(standard) * 2, 0),
        "bsp-bordered": formats_seed(b"bsp\x40\x00\x00".ljust(70, b" ") + bytes(standard) + bytes([0x10, 0x21, 3]) * 600, 0),
    })
    for mask in (1, 3, 7, 15, 31, 63, 127, 255):
        data = ula_next(standard, mask)
        formats[f"ulanext-{mask}"] = formats_seed(data, len(data), switches=mask & 7)
    # Every attribute an ink: the fallback colour takes the nearest ink's slot.
    every_attribute = ula_next(standard[:6144] + bytes(range(256)) * 3, 255)
    formats["ulanext-255-every-attribute"] = formats_seed(every_attribute, len(every_attribute))
    formats.update(odd_kind_seeds(standard))
    # Each screen kind once, no more of it than the reader must see whole:
    # the screens, their palette, and no banks but where a bank is the point.
    nex_files = {"nex-classic": nex(0x1E, banks=0), "nex-classic-no-palette": nex(0x9E, banks=0),
                 "nex-ula": nex(0x02, b"1", banks=0), "nex-layer2": nex(0x01, b"1", banks=0),
                 "nex-layer2-no-palette": nex(0x81, banks=0),
                 "nex-320": nex(0x40, b"3", 1, copper=True, banks=0, byte138=4),
                 "nex-640": nex(0xC0, b"3", 2, banks=0, byte138=1), "nex-640-palette": nex(0x40, b"3", 2, banks=0, byte138=3),
                 "nex-tilemap": nex(0x40, b"3", 3), "nex-none": nex(0),
                 # Every screen at once, the wide one last of them.
                 "nex-every-screen": nex(0x5F, b"3", 1, copper=True, banks=0, byte138=2)}
    for name, data in nex_files.items():
        formats[name] = formats_seed(data, 0)
        # The nex target: the version digit and the bank count made right, no view switch, the file after its signature.
        write(os.path.join(out, "nex"), name, bytes([4 + data[7] - ord("0"), 0]) + data[8:])
    # The same pictures in the one colour of bwattr.
    for name in ("standard", "gigascreen", "multicolour", "ulaplus", "timex-hires", "ulanext-255", "profi"):
        seed = bytearray(formats[name])
        seed[3] &= ~ATTRIBUTES_SHOWN
        formats[name + "-attributes-hidden"] = bytes(seed)
    for name, data in formats.items():
        write(os.path.join(out, "formats"), name, data)
    for target, seeds in disk_seeds(standard).items():
        for name, data in seeds.items():
            for index in range(2):
                write(os.path.join(out, target), f"{name}-{index}", bytes([index]) + data)
            write(os.path.join(out, "formats"), f"{target}-{name}", formats_seed(data, len(data)))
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
    tap_ula_plus = len(ula_plus).to_bytes(2, "little") + ula_plus
    write(os.path.join(out, "tape"), "tap-ulaplus", bytes([0]) + tap_ula_plus)
    write(os.path.join(out, "formats"), "tap-ulaplus", formats_seed(tap_ula_plus, len(tap_ula_plus)))
    # Screens in CODE files: a standard screen's attributes and bitmap, a
    # Timex screen's halves right after; a loader's OUT 255,46 before halves
    # told by their names, and a file of two screens.
    def code_file(start, data, name=b"part      ", kind=3):
        header = samples.tape_block(0x00, bytes([kind]) + name + struct.pack("<HHH", len(data), start, 32768))
        body = samples.tape_block(0xFF, bytes(data))
        return len(header).to_bytes(2, "little") + header + len(body).to_bytes(2, "little") + body
    parts = (code_file(0x5800, standard[6144:]) + code_file(0x4000, standard[:6144])
             + code_file(0x6000, standard[:6144]))
    write(os.path.join(out, "tape"), "tap-parts", bytes([2]) + parts)
    write(os.path.join(out, "formats"), "tap-parts", formats_seed(parts, len(parts)))
    def number(value):
        return str(value).encode() + bytes([0x0E, 0, 0, value & 0xFF, value >> 8, 0])
    line = bytes([0xDF]) + number(255) + b"," + number(46) + b"\r"
    loader = bytes([0, 10]) + len(line).to_bytes(2, "little") + line
    timex = (code_file(10, loader, b"loader    ", 0) + code_file(32768, standard[:6144], b"s.bmp     ")
             + code_file(38912, standard[:6144], b"s.atr     ") + code_file(32768, bytes(standard) * 2))
    for index in (0, 2):
        write(os.path.join(out, "tape"), f"tap-timex-{index}", bytes([index]) + timex)
    write(os.path.join(out, "formats"), "tap-timex", formats_seed(timex, len(timex)))
    for name, data in nxp_seeds().items():
        write(os.path.join(out, "nxp"), name, data)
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
