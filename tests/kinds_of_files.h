#pragma once
// One file of every kind the disks, the Next and the small layouts brought,
// under a name that chooses its layout, and the bytes the core shows alone
// for it: one table for every door's tests.
#include <algorithm>
#include <string>
#include <vector>

#include "disk_files.h"
#include "nex_files.h"
#include "odd_kind_files.h"
#include "screen_builder.h"

struct KindOfFile {
    const char* name;
    Bytes file;
    Bytes picture;  // what the core shows alone, under the name's extension
    const char* extension;
};

inline Bytes nextWithPalette(size_t pixels, size_t paletteAt, uint32_t seed) {
    Bytes bytes = randomBytes(pixels + 512, seed);
    for (size_t i = paletteAt + 1; i < paletteAt + 512; i += 2) bytes[i] &= 0x81;
    return bytes;
}

inline Bytes sxg256(uint16_t width, uint16_t height) {
    Bytes bytes = {0x7F, 'S', 'X', 'G', 2, 0, 0, 2, uint8_t(width), uint8_t(width >> 8), uint8_t(height), 0, 2, 0, 0, 2};
    const Bytes rest = randomBytes(512 + size_t(width) * height, width);
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    for (size_t i = 17; i < 16 + 512; i += 2) bytes[i] &= 0x63;  // levels of at most 24
    return bytes;
}

// A screen, ink mask 7 (8 inks, 32 papers) and its 40 two-byte entries.
inline Bytes ulaNextScreen() {
    Bytes bytes = randomBytes(6912 + 1 + 80, 962);
    bytes[6912] = 7;
    for (size_t i = 6914; i < bytes.size(); i += 2) bytes[i] &= 0x81;
    return bytes;
}

// The palette and the pixels of a NEX file's first screen, as a .nxi holds them.
inline Bytes paletteAndPixels(const NexFixture& nex, size_t pixelsAt, size_t pixels) {
    Bytes bytes(512 + pixels);
    std::copy(nex.bytes.begin() + nex.paletteAt, nex.bytes.begin() + nex.paletteAt + 512, bytes.begin());
    std::copy(nex.bytes.begin() + pixelsAt, nex.bytes.begin() + pixelsAt + pixels, bytes.begin() + 512);
    return bytes;
}

// Steady versions of the smaller kinds (no cell flashes, so that no picture
// depends on the phase): a tile sheet of two tiles, a sprite, a text picture.
inline Bytes steadyHlr() {
    Bytes bytes = hlrFile(962);
    for (size_t i = 92; i < bytes.size(); ++i) bytes[i] &= 0x7F;
    return bytes;
}
inline Bytes steadySscii() {
    Bytes bytes = ssciiFile(963);
    for (size_t i = 1676; i < 1676 + 768; ++i) bytes[i] &= 0x7F;
    return bytes;
}
inline Bytes steadySevenup() {
    Bytes bytes = sevenupFile(44, 30, 0, 964);
    for (size_t i = 14 + 8; i < bytes.size(); i += 9) bytes[i] &= 0x7F;
    return bytes;
}
inline Bytes steadyChx() {
    Bytes bytes = chxFile({{0, 0, 2, 1}, {20, 1, 1, 2}}, 965);
    for (size_t i = 517 + 3 + 8; i < 517 + 3 + 18; i += 9) bytes[i] &= 0x7F;
    return bytes;
}
inline Bytes steadyPaintbrush() {
    auto attributes = paintbrushAttributes(5, 8, 966);
    for (auto& line : attributes)
        for (uint8_t& a : line) a &= 0x7F;
    return paintbrushFile(paintbrushRows(60, 40, 967), attributes, {}, "\r\n");
}
inline Bytes samColours() {
    Bytes bytes = randomBytes(98304, 968);
    for (uint8_t& b : bytes) b &= 0x7F;
    return bytes;
}

inline std::vector<KindOfFile> everyNewKindOfFile() {
    const Bytes screen = steady(randomBytes(6912, 950)), wide = randomBytes(82176, 951);
    Bytes mg1 = steady(randomBytes(19456, 952), 0);
    mg1[0] = 'M', mg1[1] = 'G', mg1[2] = 'H', mg1[3] = 1, mg1[4] = 1;
    for (size_t i = 256 + 12288; i < mg1.size(); ++i) mg1[i] &= 0x7F;
    Bytes chr = randomBytes(7 + 4 * 3 * 9, 953);
    chr[0] = 'c', chr[1] = 'h', chr[2] = 'r', chr[3] = '$', chr[4] = 4, chr[5] = 3, chr[6] = 9;
    for (size_t i = 15; i < chr.size(); i += 9) chr[i] &= 0x7F;
    Bytes atr = randomBytes(768, 954);
    for (uint8_t& a : atr) a &= 0x7F;
    // A .bsp of one screen in a border of one colour a line.
    Bytes bsp = {'b', 's', 'p', 0x40, 0, 0};
    bsp.resize(70, ' ');
    bsp.insert(bsp.end(), screen.begin(), screen.end());
    for (int y = 0; y < 304; ++y)
        for (int side = 0; side < (y >= 64 && y < 256 ? 2 : 1); ++side) bsp.push_back(uint8_t(y % 8));
    const Bytes trd = trdImage({{"boot", 'B', 10, 10, randomBytes(10, 955)}, {"screen", 'C', 16384, 6912, screen}});
    const Bytes scl = sclArchive({{"screen", 'C', 16384, 6912, screen}}, SclChecksum::bigEndian);
    const Bytes dsk = plus3Disk({{"ART", "MG1", plus3Code(mg1)}});
    const NexFixture nex = nexFile({0x03, '2', 2, 0, 0, false, 1, false, 963});
    const NexFixture wideNex = nexFile({0x40, '3', 4, 0, 1, true, 1, true, 964});
    return {
        {"disk.trd", trd, screen, ""},
        {"archive.scl", scl, screen, ""},
        {"plus3.dsk", dsk, mg1, ""},
        {"picture.nxi", nextWithPalette(49152, 0, 956), nextWithPalette(49152, 0, 956), "nxi"},
        {"picture.sl2", nextWithPalette(49152, 49152, 957), nextWithPalette(49152, 49152, 957), "sl2"},
        {"WIDE.SL2", wide, wide, "sl2"},
        {"hires.sl2", randomBytes(81936, 958), randomBytes(81936, 958), ""},
        {"lores.slr", randomBytes(12288, 959), randomBytes(12288, 959), "slr"},
        {"hires.shr", randomBytes(12288, 960), randomBytes(12288, 960), "shr"},
        {"picture.sxg", sxg256(100, 60), sxg256(100, 60), ""},
        {"cells.atr", atr, atr, "atr"},
        {"giga.hrg", randomBytes(24578, 961), randomBytes(24578, 961), ""},
        {"picture.ch$", chr, chr, ""},
        {"picture.bsp", bsp, bsp, ""},
        {"next.scr", ulaNextScreen(), ulaNextScreen(), ""},
        {"game.nex", nex.bytes, paletteAndPixels(nex, nex.layer2At, 49152), "nxi"},
        {"wide.nex", wideNex.bytes, paletteAndPixels(wideNex, wideNex.wideAt, 81920), "nxi"},
        {"font.ch8", randomBytes(768, 969), randomBytes(768, 969), "ch8"},
        {"narrow.ch4", randomBytes(2056, 970), randomBytes(2056, 970), "ch4"},
        {"mode1.ssx", randomBytes(6928, 971), randomBytes(6928, 971), "ssx"},
        {"mode2.ssx", randomBytes(12304, 972), randomBytes(12304, 972), "ssx"},
        {"mode3.ssx", randomBytes(24580, 973), randomBytes(24580, 973), "ssx"},
        {"mode4.ssx", randomBytes(24592, 974), randomBytes(24592, 974), "ssx"},
        {"colours.ssx", samColours(), samColours(), "ssx"},
        {"frames.hlr", steadyHlr(), steadyHlr(), ""},
        {"blocks.stl", randomBytes(3072, 975), randomBytes(3072, 975), "stl"},
        {"text.zxs", steadySscii(), steadySscii(), ""},
        {"profi.grf", profiFile(976), profiFile(976), ""},
        {"sprite.sev", steadySevenup(), steadySevenup(), ""},
        {"tiles.chx", steadyChx(), steadyChx(), ""},
        {"drawing.zxp", steadyPaintbrush(), steadyPaintbrush(), ""},
    };
}

// The kinds above, and before them the kinds the first doors showed and
// the two that older hosts offered by signature only (a MultiArtist
// picture and a +3DOS screen): one file of every kind the doors show.
inline std::vector<KindOfFile> everyKindOfFile() {
    const Bytes standard = steady(randomBytes(6912, 911)), gigascreen = steady(steady(randomBytes(13824, 912)), 6912);
    Bytes tape;
    appendTapBlock(tape, flagged(standard));
    Bytes art = steady(randomBytes(19456, 915), 0);
    art[0] = 'M', art[1] = 'G', art[2] = 'H', art[3] = 1, art[4] = 1;
    std::vector<KindOfFile> kinds = {
        {"screen.scr", standard, {}, ""},
        {"giga.img", gigascreen, {}, ""},
        {"snapshot.sna", steady(randomBytes(49179, 913), 27), {}, ""},
        {"tape.tap", tape, {}, ""},
        {"multicolour.mlt", randomBytes(12288, 914), {}, ""},
        {"art.mg1", art, {}, ""},
        {"SCREEN", plus3Code(steady(randomBytes(6912, 916))), {}, ""},
    };
    for (KindOfFile& k : everyNewKindOfFile()) kinds.push_back(std::move(k));
    return kinds;
}

// The containers the list above leaves to the container tests: a Z80 and
// an SZX snapshot, and a TZX tape of two screens.
inline std::vector<KindOfFile> otherContainerKinds() {
    Bytes ram = randomBytes(49152, 917);
    Bytes z80 = z80Header(0x8000, 3 << 1);  // border 3, stored uncompressed
    z80.insert(z80.end(), ram.begin(), ram.end());
    const Bytes page5(ram.begin(), ram.begin() + 16384);
    Bytes tzx = tzxHeader();
    appendStandardBlock(tzx, flagged(steady(randomBytes(6912, 918))));
    appendStandardBlock(tzx, flagged(steady(randomBytes(6912, 919))));
    return {
        {"snapshot.z80", z80, {}, ""},
        {"snapshot.szx", szxFile(5, {szxRamp(5, page5, false)}), {}, ""},
        {"tape.tzx", tzx, {}, ""},
    };
}
