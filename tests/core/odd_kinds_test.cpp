// The smaller Spectrum kinds: HLR, 4x4 blocks (.stl), ZX_SSCII, Profi,
// SevenuP, CHX tile sheets and ZX-Paintbrush text.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "cpu_level_limit.h"
#include "formats/format_chx.h"
#include "formats/format_gigascreen.h"
#include "formats/format_hlr.h"
#include "formats/format_paintbrush.h"
#include "formats/format_profi.h"
#include "formats/format_sevenup.h"
#include "formats/format_sscii.h"
#include "formats/format_stl.h"
#include "formats/format_ulanext.h"
#include "formats/select_format.h"
#include "odd_kind_files.h"
#include "rgb_picture.h"
#include "screen_builder.h"
#include "ulanext_files.h"

namespace {

const RenderOptions plain{false, false, true}, inverted{true, false, true}, flashing{false, true, true};
const RenderOptions everyView[] = {plain, inverted, flashing};
// The file's attributes off: every cell takes bwattr (here bright cyan paper, yellow ink).
const RenderOptions noAttributes{false, false, false};
const RenderOptions everyViewAndNoAttributes[] = {plain, inverted, flashing, noAttributes};

Settings bwattrSettings() {
    Settings settings = testSettings();
    settings.bwattr = 0x6E;
    return settings;
}

std::string named(RenderOptions options) {
    return !options.showAttributes ? " attributes off" : options.invert ? " inverted" : options.flashPhase ? " flash phase" : "";
}

int32_t scoreOf(Format& format, const std::vector<uint8_t>& bytes) {
    format.attach(bytes.data(), bytes.size());
    int32_t score = -1;
    EXPECT_FALSE(failed(format.detect(testSettings(), score)));
    return score;
}

// The class chosen for the bytes under the extension, or null.
const std::type_info* chosen(const std::vector<uint8_t>& bytes, const char* extension) {
    FormatStorage storage;
    if (failed(selectNamedFormat(bytes.data(), bytes.size(), testSettings(), extension, storage))) return nullptr;
    const std::type_info* type = &typeid(*formatIn(storage));
    formatIn(storage)->detach();
    return type;
}

uint32_t colourOf(bool bit, uint8_t attribute, RenderOptions options) {
    return builtInPalette[expectedIndex(bit, attribute, options.invert, options.flashPhase)];
}

bool bitOf(uint8_t byte, int x) { return (byte >> (7 - x % 8)) & 1; }

// GGGRRRBB: three bits by 36.5 a step, rounded down; two bits by 85.
uint32_t rgbOfG3R3B2(uint8_t c) {
    const unsigned red = unsigned(((c >> 2) & 7) * 36.5), green = unsigned((c >> 5) * 36.5), blue = (c & 3) * 85;
    return red << 16 | green << 8 | blue;
}

TEST(HlrPictures, OnePatternUnderTwoAttributeScreens) {
    const std::vector<uint8_t> bytes = hlrFile(1628);
    Format_Hlr format;
    for (RenderOptions options : everyViewAndNoAttributes) {
        expectPixels(renderRgb(format, bytes, options, bwattrSettings()), [&](int x, int y) {
            const bool bit = bitOf(bytes[84 + y % 8], x);
            const size_t cell = size_t(y / 8) * 32 + x / 8;
            if (!options.showAttributes) return mixColours(colourOf(bit, 0x6E, options), colourOf(bit, 0x6E, options));
            return mixColours(colourOf(bit, bytes[92 + cell], options), colourOf(bit, bytes[860 + cell], options));
        }, "hlr" + named(options));
    }
    std::vector<uint8_t> steadyCells = bytes;
    for (size_t i = 92; i < 1628; ++i) steadyCells[i] &= 0x7F;
    format.attach(steadyCells.data(), steadyCells.size());
    EXPECT_FALSE(format.hasFlash(plain, testSettings()));
    steadyCells[1627] |= 0x80;  // the second screen's last cell
    EXPECT_TRUE(format.hasFlash(plain, testSettings()));
    EXPECT_EQ(chosen(bytes, ""), &typeid(Format_Hlr));
}

TEST(HlrPictures, WhatIsRefused) {
    std::vector<uint8_t> otherRoutine = hlrFile(1), shorter = hlrFile(2), longer = hlrFile(3);
    otherRoutine[6] = 0x59;
    shorter.pop_back();
    longer.push_back(0);
    for (const std::vector<uint8_t>& bytes : {otherRoutine, shorter, longer}) {
        Format_Hlr format;
        EXPECT_EQ(scoreOf(format, bytes), 0) << bytes.size();
    }
}

// Byte (y / 4) * 64 + (x / 16) * 4 + 2 * screen + (x / 8) % 2; its bits 3-5
// colour the left 4 pixels, 0-2 the right, bit 6 BRIGHT for both.
TEST(StlPictures, BlocksOfTwoScreensMixed) {
    const std::vector<uint8_t> bytes = randomBytes(3072, 3072);
    Format_Stl format;
    for (RenderOptions options : {plain, inverted}) {
        expectPixels(renderRgb(format, bytes, options, testSettings()), [&](int x, int y) {
            uint32_t colours[2];
            for (int screen = 0; screen < 2; ++screen) {
                const uint8_t b = bytes[(y / 4) * 64 + (x / 16) * 4 + 2 * screen + (x / 8) % 2];
                const unsigned colour = x % 8 < 4 ? (b >> 3) & 7 : b & 7;
                colours[screen] = builtInPalette[colour + ((b & 0x40) ? 8 : 0)];
            }
            return mixColours(colours[0], colours[1]) ^ (options.invert ? 0xFFFFFFu : 0);
        }, "stl" + named(options));
    }
    Format_Stl other;
    EXPECT_EQ(scoreOf(other, randomBytes(3071, 1)), 0);
    EXPECT_EQ(scoreOf(other, randomBytes(3073, 1)), 0);
    EXPECT_EQ(chosen(bytes, ""), nullptr) << "its size alone is no picture";
    EXPECT_EQ(chosen(bytes, "stl"), &typeid(Format_Stl));
}

// Cell (col, row): code and attribute at col * 24 + row of their tables,
// the code's character from the file's own font.
TEST(SsciiPictures, TextInTheFilesOwnFont) {
    const std::vector<uint8_t> bytes = ssciiFile(2452);
    Format_Sscii format;
    for (RenderOptions options : everyView) {
        expectPixels(renderRgb(format, bytes, options, testSettings()), [&](int x, int y) {
            const size_t cell = size_t(x / 8) * 24 + y / 8;
            const uint8_t code = bytes[908 + cell];
            return colourOf(bitOf(bytes[12 + 8 * code + y % 8], x), bytes[1676 + cell], options);
        }, "zxs" + named(options));
    }
    EXPECT_TRUE(format.hasFlash(plain, testSettings()));
    EXPECT_EQ(chosen(bytes, ""), &typeid(Format_Sscii));
}

TEST(SsciiPictures, WhatIsRefused) {
    std::vector<uint8_t> noCharacter = ssciiFile(1), otherLength = ssciiFile(2), otherName = ssciiFile(3);
    noCharacter[908 + 767] = 112;
    otherLength[11] = 1;
    otherName[7] = 'J';
    std::vector<uint8_t> shorter = ssciiFile(4);
    shorter.pop_back();
    for (const std::vector<uint8_t>& bytes : {noCharacter, otherLength, otherName, shorter}) {
        Format_Sscii format;
        EXPECT_EQ(scoreOf(format, bytes), 0) << bytes.size();
    }
}

// 240 lines, each shown twice, of (bitmap, attribute) pairs; ink bits 0-2
// and BRIGHT 6, paper bits 3-5 and BRIGHT 7, both into the file's palette.
TEST(ProfiPictures, PairsOfBitmapAndAttribute) {
    const std::vector<uint8_t> bytes = profiFile(30848);
    Format_Profi format;
    for (RenderOptions options : {plain, inverted}) {
        const RgbPicture got = renderRgb(format, bytes, options, testSettings());
        ASSERT_EQ(got.width, 512);
        ASSERT_EQ(got.height, 480);
        expectPixels(got, [&](int x, int y) {
            const size_t pair = 128 + size_t(y / 2) * 128 + (x / 8) * 2;
            const uint8_t a = bytes[pair + 1];
            const unsigned ink = (a & 7) + ((a & 0x40) ? 8 : 0), paper = ((a >> 3) & 7) + ((a & 0x80) ? 8 : 0);
            return rgbOfG3R3B2(bytes[10 + (bitOf(bytes[pair], x) != options.invert ? ink : paper)]);
        }, "grf" + named(options));
    }
    // Without the file's attributes, the black-and-white attribute's ink and paper.
    Settings settings = testSettings();
    settings.bwattr = 0x4E;
    expectPixels(renderRgb(format, bytes, RenderOptions{false, false, false}, settings), [&](int x, int y) {
        const size_t pair = 128 + size_t(y / 2) * 128 + (x / 8) * 2;
        return rgbOfG3R3B2(bytes[10 + expectedIndex(bitOf(bytes[pair], x), 0x4E, false, false)]);
    }, "grf without attributes");
    EXPECT_EQ(chosen(bytes, ""), &typeid(Format_Profi));
    std::vector<uint8_t> otherHead = bytes, longer = bytes;
    otherHead[9] = 0x14;
    longer.push_back(0);
    EXPECT_EQ(scoreOf(format, otherHead), 0);
    EXPECT_EQ(scoreOf(format, longer), 0);
}

// Cells of 9 bytes in reading order, ceil(width / 8) a row; the picture cut to its width and height.
TEST(SevenuPPictures, CellsCutToTheSpritesSize) {
    const struct {
        uint16_t width, height;
        size_t extra;
    } sizes[] = {{20, 12, 0}, {8, 8, 40}, {1, 1, 0}, {256, 192, 0}, {16, 12, 3}, {13, 16, 0}};
    for (const auto& s : sizes) {
        const std::vector<uint8_t> bytes = sevenupFile(s.width, s.height, s.extra, s.width);
        Format_SevenuP format;
        for (RenderOptions options : everyView) {
            const RgbPicture got = renderRgb(format, bytes, options, testSettings());
            ASSERT_EQ(got.width, s.width);
            ASSERT_EQ(got.height, s.height);
            expectPixels(got, [&](int x, int y) {
                const size_t cell = 14 + (size_t(y / 8) * ((s.width + 7) / 8) + x / 8) * 9;
                return colourOf(bitOf(bytes[cell + y % 8], x), bytes[cell + 8], options);
            }, std::to_string(s.width) + "x" + std::to_string(s.height) + named(options));
        }
        EXPECT_EQ(chosen(bytes, ""), &typeid(Format_SevenuP));
    }
}

// Only the sprite's cells blink: not BRIGHT, not the bytes after its cells.
TEST(SevenuPPictures, FlashOnlyInTheSpritesCells) {
    std::vector<uint8_t> bytes = sevenupFile(16, 16, 9, 6);
    for (size_t cell = 0; cell < 4; ++cell) bytes[14 + 9 * cell + 8] = uint8_t((bytes[14 + 9 * cell + 8] & 0x7F) | 0x40);
    for (size_t i = 14 + 36; i < bytes.size(); ++i) bytes[i] = 0xFF;
    Format_SevenuP format;
    ASSERT_GT(scoreOf(format, bytes), 0);
    EXPECT_FALSE(format.hasFlash(plain, testSettings()));
    bytes[14 + 9 * 3 + 8] |= 0x80;  // the last cell
    EXPECT_TRUE(format.hasFlash(plain, testSettings()));
}

TEST(SevenuPPictures, WhatIsRefused) {
    std::vector<uint8_t> otherWord = sevenupFile(16, 16, 0, 1), shorter = sevenupFile(16, 16, 0, 2),
                         noWidth = sevenupFile(0, 8, 9, 3), tooTall = sevenupFile(8, 2056, 0, 4),
                         otherName = sevenupFile(8, 8, 0, 5);
    otherWord[6] = 2;
    shorter.pop_back();
    otherName[3] = ' ';
    std::vector<uint8_t> tiny(22, 0);
    tiny[0] = 'S', tiny[1] = 'e', tiny[2] = 'v', tiny[6] = 1, tiny[10] = 1, tiny[12] = 1;
    for (const std::vector<uint8_t>& bytes : {otherWord, shorter, noWidth, tooTall, otherName, tiny}) {
        Format_SevenuP format;
        EXPECT_EQ(scoreOf(format, bytes), 0) << bytes.size();
    }
}

// Slots the size of the largest tile, 16 a row; a checkerboard (ink where
// x + y is odd, attribute 0x38) wherever no tile is, and under tiles without attributes.
TEST(ChxPictures, TilesInAGridOfSlots) {
    const std::vector<ChxTile> tiles = {{0, 0, 3, 2}, {5, 1, 2, 3}, {17, 0, 1, 1}, {255, 0, 3, 3}};
    const std::vector<uint8_t> bytes = chxFile(tiles, 77);
    Format_Chx format;
    for (RenderOptions options : everyViewAndNoAttributes) {
        const RgbPicture got = renderRgb(format, bytes, options, bwattrSettings());
        ASSERT_EQ(got.width, 3 * 8 * 16);
        ASSERT_EQ(got.height, 3 * 8 * 16);
        expectPixels(got, [&](int x, int y) {
            const unsigned slot = unsigned(y / 24) * 16 + unsigned(x / 24);
            const int sx = x % 24, sy = y % 24;
            const size_t at = bytes[5 + 2 * slot] | size_t(bytes[6 + 2 * slot]) << 8;
            if (at && sx / 8 < bytes[at + 1] && sy / 8 < bytes[at + 2]) {
                const unsigned cellBytes = 9 - bytes[at];
                const size_t cell = at + 3 + (size_t(sy / 8) * bytes[at + 1] + sx / 8) * cellBytes;
                const uint8_t attribute = cellBytes == 9 ? bytes[cell + 8] : 0x38;
                return colourOf(bitOf(bytes[cell + sy % 8], sx), options.showAttributes ? attribute : 0x6E, options);
            }
            return colourOf((x + y) % 2 == 1, options.showAttributes ? 0x38 : 0x6E, options);
        }, "chx" + named(options));
    }
    EXPECT_EQ(chosen(bytes, ""), &typeid(Format_Chx));
}

// A tile without attributes takes the checkerboard's, which does not blink,
// whatever its bitmap bytes hold; a tile's own attribute may.
TEST(ChxPictures, FlashOnlyFromTilesWithAttributes) {
    std::vector<uint8_t> bytes = chxFile({{0, 1, 2, 2}, {1, 0, 1, 1}}, 8);
    const size_t plainTile = 517, ownTile = plainTile + 3 + 4 * 8;
    for (size_t i = plainTile + 3; i < ownTile; ++i) bytes[i] = 0xFF;
    bytes[ownTile + 3 + 8] = 0x47;
    Format_Chx format;
    ASSERT_GT(scoreOf(format, bytes), 0);
    EXPECT_FALSE(format.hasFlash(plain, testSettings()));
    bytes[ownTile + 3 + 8] |= 0x80;
    EXPECT_TRUE(format.hasFlash(plain, testSettings()));
}

TEST(ChxPictures, WhatIsRefused) {
    const std::vector<ChxTile> one = {{3, 0, 2, 2}};
    std::vector<uint8_t> badFlag = chxFile(one, 1), cut = chxFile(one, 2), offsetPast = chxFile(one, 3),
                         otherMagic = chxFile(one, 4), tooWide = chxFile({{0, 1, 17, 1}}, 5), none = chxFile({}, 6);
    badFlag[517] = 2;
    cut.pop_back();
    // A tile of no cells whose head would end one byte past the file.
    const size_t last = offsetPast.size() - 2;
    offsetPast[5] = uint8_t(last), offsetPast[6] = uint8_t(last >> 8), offsetPast[last] = 0, offsetPast[last + 1] = 0;
    otherMagic[4] = 1;
    for (const std::vector<uint8_t>& bytes : {badFlag, cut, offsetPast, otherMagic, tooWide, none}) {
        Format_Chx format;
        EXPECT_EQ(scoreOf(format, bytes), 0) << bytes.size();
    }
    // The largest tile allowed, and a tile whose cells end at the file's end.
    Format_Chx format;
    EXPECT_GT(scoreOf(format, chxFile({{0, 1, 16, 16}}, 7)), 0);
}

struct PaintbrushCase {
    const char* what;
    size_t width, height;
    bool cells;  // one attribute line for 8 rows
    bool palette;
    const char* end;
    bool upper;
};

// Each pixel's character: 1 ink, 0 and * paper; its attribute line the row's
// or its 8 rows'; with a palette, index (attribute >> 6) * 16 + ink, or + 8 + paper.
TEST(PaintbrushPictures, TextRowsAndTheirAttributes) {
    const PaintbrushCase cases[] = {
        {"8x1, LF", 24, 16, false, false, "\n", false},
        {"8x8, CR LF, upper-case hex", 13, 12, true, false, "\r\n", true},
        {"8x1 with a palette", 17, 9, false, true, "\n", false},
        {"8x8 with a palette, CR LF", 40, 20, true, true, "\r\n", true},
        {"one pixel", 1, 1, false, false, "\n", false},
        {"137 wide, its attribute lines 18 bytes", 137, 10, false, true, "\n", true},
        {"256 wide, as a screen, 8x1", 256, 9, false, false, "\n", false},
        {"264 wide, 8x8, CR LF", 264, 17, true, false, "\r\n", true},
        {"300 wide, 8x1: a second 256 pixels, 44 of them", 300, 3, false, false, "\n", false},
        {"31 wide, a row one short of the AVX2 vector", 31, 3, false, false, "\n", false},
        {"63 wide, a row one short of the AVX-512 vector", 63, 3, false, false, "\r\n", true},
        {"15 wide, a row one short of the SSE2 vector", 15, 2, false, false, "\n", false},
        // Attribute lines just short of each kernel's vector: 29, 44, 47 and 62 characters.
        {"80 wide", 80, 2, false, false, "\n", true},
        {"120 wide", 120, 2, false, false, "\r\n", false},
        {"128 wide", 128, 2, false, false, "\n", false},
        {"168 wide", 168, 2, false, true, "\n", true},
    };
    // The kernels of every level, each its widths' loops and their last overlapping vectors.
    for (CpuLevel level : cpuLevelsOfThisProcessor())
    for (const PaintbrushCase& c : cases) {
        CpuLevelLimit limit(level);
        const std::vector<std::string> rows = paintbrushRows(c.width, c.height, uint32_t(c.width));
        const auto attributes = paintbrushAttributes(c.cells ? (c.height + 7) / 8 : c.height, (c.width + 7) / 8, 9);
        const std::vector<uint8_t> palette = c.palette ? randomBytes(64, 64) : std::vector<uint8_t>();
        const std::vector<uint8_t> bytes = paintbrushFile(rows, attributes, palette, c.end, c.upper);
        Format_Paintbrush format;
        for (RenderOptions options : everyViewAndNoAttributes) {
            const RgbPicture got = renderRgb(format, bytes, options, bwattrSettings());
            ASSERT_EQ(size_t(got.width), c.width) << c.what;
            ASSERT_EQ(size_t(got.height), c.height) << c.what;
            expectPixels(got, [&](int x, int y) {
                const bool ink = rows[y][x] == '1';
                const uint8_t a = options.showAttributes ? attributes[c.cells ? y / 8 : y][x / 8] : 0x6E;
                if (!c.palette || !options.showAttributes) return colourOf(ink, a, options);
                const bool showsInk = ink != options.invert;
                return rgbOfG3R3B2(palette[(a >> 6) * 16 + (showsInk ? a & 7 : 8 + ((a >> 3) & 7))]);
            }, c.what + named(options) + ", level " + std::to_string(int(level)));
            // With a palette, border n is its group 0's paper n, as on a ULAplus screen.
            for (int n = 0; c.palette && options.showAttributes && n < 8; ++n)
                EXPECT_EQ(got.borderColours[n], rgbOfG3R3B2(palette[8 + n])) << c.what << ", border " << n;
        }
        EXPECT_EQ(chosen(bytes, ""), &typeid(Format_Paintbrush)) << c.what;
    }
}

TEST(PaintbrushPictures, WhatIsRefused) {
    const std::vector<std::string> rows = paintbrushRows(16, 16, 1);
    const auto lines = paintbrushAttributes(16, 2, 2);
    const std::vector<uint8_t> palette = randomBytes(64, 3);
    auto text = [](const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); };
    auto bytesOf = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    const std::string good = text(paintbrushFile(rows, lines, {})), withPalette = text(paintbrushFile(rows, lines, palette));
    std::vector<std::string> strayRow = rows, shortRow = rows;
    strayRow[3][5] = '2';
    shortRow[7].pop_back();
    std::string twoSpaces = good, otherSeparator = good, tabSeparator = good;
    twoSpaces.insert(twoSpaces.rfind(' '), " ");
    otherSeparator[otherSeparator.rfind(' ')] = ',';
    tabSeparator[tabSeparator.rfind(' ')] = '\t';
    std::vector<std::vector<uint8_t>> refused = {
        paintbrushFile(strayRow, lines, {}),
        paintbrushFile(shortRow, lines, {}),
        paintbrushFile(rows, paintbrushAttributes(3, 2, 2), {}),   // neither 16 lines nor 2
        paintbrushFile(rows, paintbrushAttributes(16, 3, 2), {}),  // three bytes for 16 pixels
        paintbrushFile(rows, lines, randomBytes(63, 3)),
        bytesOf(twoSpaces),
        bytesOf(otherSeparator),
        bytesOf(tabSeparator),
        bytesOf(withPalette + "00"),
        bytesOf(withPalette.substr(0, withPalette.size() - 1)),  // the palette's line never ends
        paintbrushFile(paintbrushRows(2049, 1, 6), paintbrushAttributes(1, 257, 6), {}),
        paintbrushFile(paintbrushRows(1, 2049, 7), paintbrushAttributes(257, 1, 7), {}),
        bytesOf("ZX-Paintbrush picture" + good.substr(good.find('\n'))),
        bytesOf(good.substr(0, good.find('\n') + 1) + good.substr(good.find('\n') + 2)),  // no empty line after the head
        bytesOf(good.substr(0, good.find("\n\n", 30))),                                   // the bitmap never ends
        bytesOf("ZX-Paintbrush image\n\n1\n\n0"),                                         // 24 bytes
        bytesOf(good.substr(0, good.size() - 1) + "\r\r\n"),
        bytesOf(good.substr(0, good.size() - 1) + " \n"),                        // a space after the last attribute
        bytesOf(withPalette.substr(0, withPalette.size() - 2) + "g\n"),          // the palette's last digit
        bytesOf(good.substr(0, good.find("\n\n") + 35) + " " + good.substr(good.find("\n\n") + 35)),  // a space after row 2
        bytesOf(good.substr(0, good.find("\n\n") + 35) + "\r" + good.substr(good.find("\n\n") + 36)),  // row 2 ended by CR alone
    };
    // Lines of 20 attributes, a stray character in the first 16, after them, or last.
    const std::vector<std::string> wideRows = paintbrushRows(160, 8, 4);
    const std::string wide = text(paintbrushFile(wideRows, paintbrushAttributes(1, 20, 5), {}));
    const size_t attributesAt = wide.rfind('\n', wide.size() - 2) + 1;
    std::vector<std::string> strays;
    for (size_t at : {attributesAt + 7, attributesAt + 29, attributesAt + 56, attributesAt + 57, attributesAt + 58})
        for (char c : {'g', '/', ':', '@', 'G', ' ', '`', 'Q', '\t', '\xC1'}) {
            std::string stray = wide;
            if (stray[at] == c) continue;
            stray[at] = c;
            strays.push_back(stray);
        }
    std::string wideSeparator = wide;
    wideSeparator[attributesAt + 32] = '0';
    strays.push_back(wideSeparator);
    // Rows of 264 characters and lines of 33 attributes (98 characters):
    // a stray in a row or a line in the first vectors, later ones, or the last
    // (the last row's last character, after the rows' whole vectors).
    const std::string wider = text(paintbrushFile(paintbrushRows(264, 2, 12), paintbrushAttributes(2, 33, 13), {}));
    const size_t rowAt = wider.find("\n\n") + 2, lineAt = wider.rfind('\n', wider.size() - 2) + 1;
    for (size_t at : {rowAt + 3, rowAt + 100, rowAt + 200, rowAt + 263, rowAt + 265 + 70, rowAt + 265 + 263,
                      lineAt + 7, lineAt + 40, lineAt + 70, lineAt + 96, lineAt + 97})
        for (char c : {at < lineAt ? '2' : 'g', ':', '\n', at < lineAt ? '\xB1' : 'V'}) {
            std::string stray = wider;
            stray[at] = c;
            strays.push_back(stray);
        }
    // Both kinds of line end in one file, in the rows and in the attribute
    // lines; and such a file with a stray in its last attribute line.
    std::string mixed = good;
    mixed.insert(mixed.rfind('\n', mixed.size() - 2), "\r");
    mixed.insert(mixed.find("\n\n") + 2 + 16, "\r");
    std::string mixedStray = mixed;
    mixedStray[mixedStray.size() - 6] = 'g';
    strays.push_back(mixedStray);
    for (const std::string& s : strays) refused.push_back(bytesOf(s));
    for (CpuLevel level : cpuLevelsOfThisProcessor()) {
        CpuLevelLimit limit(level);
        Format_Paintbrush wideFormat, widerFormat, mixedFormat;
        EXPECT_GT(scoreOf(wideFormat, bytesOf(wide)), 0);
        EXPECT_GT(scoreOf(widerFormat, bytesOf(wider)), 0);
        EXPECT_GT(scoreOf(mixedFormat, bytesOf(mixed)), 0) << "level " << int(level);
        for (const std::vector<uint8_t>& bytes : refused) {
            Format_Paintbrush format;
            EXPECT_EQ(scoreOf(format, bytes), 0) << "level " << int(level) << ": " << text(bytes);
        }
    }
    // The smallest picture, an empty line after the attributes with nothing
    // after it, a last line that the file's end ends, and the widest and tallest pictures.
    const std::string widest = text(paintbrushFile(paintbrushRows(2048, 1, 8), paintbrushAttributes(1, 256, 8), {}));
    const std::string tallest = text(paintbrushFile(paintbrushRows(1, 2048, 9), paintbrushAttributes(256, 1, 9), {}));
    for (const std::string& s : {std::string("ZX-Paintbrush image\n\n1\n\n07\n"), good + "\n", good.substr(0, good.size() - 1),
                                 widest, tallest}) {
        Format_Paintbrush format;
        EXPECT_GT(scoreOf(format, bytesOf(s)), 0) << s;
    }
}

// FLASH blinks without a palette; with one, bits 6-7 choose its group of 16.
TEST(PaintbrushPictures, FlashOnlyWithoutAPalette) {
    const std::vector<std::string> rows = paintbrushRows(16, 16, 10);
    std::vector<std::vector<uint8_t>> lines = paintbrushAttributes(2, 2, 11);
    for (auto& line : lines)
        for (uint8_t& a : line) a = uint8_t((a & 0x7F) | 0x40);
    const struct {
        const char* what;
        bool flash, palette, blinks;
        bool unended = false;  // the last line without its line end
    } cases[] = {{"no FLASH", false, false, false},
                 {"FLASH", true, false, true},
                 {"FLASH, a palette", true, true, false},
                 {"FLASH in a last line the file's end ends", true, false, true, true}};
    for (const auto& c : cases) {
        std::vector<std::vector<uint8_t>> attributes = lines;
        if (c.flash) attributes[1][1] |= 0x80;
        std::vector<uint8_t> bytes = paintbrushFile(rows, attributes, c.palette ? randomBytes(64, 12) : std::vector<uint8_t>());
        if (c.unended) bytes.pop_back();
        Format_Paintbrush format;
        ASSERT_GT(scoreOf(format, bytes), 0) << c.what;
        EXPECT_EQ(format.hasFlash(plain, testSettings()), c.blinks) << c.what;
    }
}

// With the file's attributes off every cell takes bwattr, which blinks when
// its FLASH bit is set, whatever the file holds.
template <class Kind>
void expectFlashOfBwattr(const std::vector<uint8_t>& bytes, const char* what) {
    const RenderOptions noAttributes{false, false, false};
    for (uint8_t bwattr : {uint8_t(0x87), uint8_t(0x47)}) {
        Settings settings = testSettings();
        settings.bwattr = bwattr;
        Kind format;
        ASSERT_GT(scoreOf(format, bytes), 0) << what;
        EXPECT_EQ(format.hasFlash(noAttributes, settings), bwattr >= 0x80) << what << ", bwattr " << int(bwattr);
    }
}

TEST(OddKinds, FlashOfBwattrWithoutTheFilesAttributes) {
    std::vector<uint8_t> hlr = hlrFile(20), sscii = ssciiFile(21);
    for (size_t i = 92; i < hlr.size(); ++i) hlr[i] |= 0x80;
    for (size_t i = 1676; i < 2444; ++i) sscii[i] |= 0x80;
    expectFlashOfBwattr<Format_Hlr>(hlr, "hlr");
    expectFlashOfBwattr<Format_Sscii>(sscii, "zxs");
    expectFlashOfBwattr<Format_SevenuP>(sevenupFile(16, 16, 0, 22), "sev");
    expectFlashOfBwattr<Format_Chx>(chxFile({{0, 0, 2, 2}}, 23), "chx");
    expectFlashOfBwattr<Format_Paintbrush>(paintbrushFile(paintbrushRows(16, 8, 24), paintbrushAttributes(8, 2, 24), {}),
                                           "zxp");
}

// The file cut to every length, each in a block of exactly that size, at
// each processor level: whatever the reader takes it reads and draws
// inside those bytes (the sanitizers see any read past them), and it takes
// the whole file.
template <class Kind>
void readEveryCut(const std::vector<uint8_t>& bytes, const char* what) {
    for (CpuLevel level : cpuLevelsOfThisProcessor()) {
        CpuLevelLimit limit(level);
        bool wholeTaken = false;
        for (size_t length = 0; length <= bytes.size(); ++length) {
            const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(length));
            Kind format;
            format.attach(cut.data(), cut.size());
            int32_t score = 0;
            ASSERT_FALSE(failed(format.detect(testSettings(), score)));
            if (score == 0) continue;
            wholeTaken = length == bytes.size();
            int32_t width = 0, height = 0;
            format.dimensions(width, height);
            std::vector<uint8_t> indexes(size_t(width) * size_t(height));
            uint32_t colours[256], border[8];
            for (RenderOptions options : everyViewAndNoAttributes) {
                int32_t count = 0;
                format.hasFlash(options, testSettings());
                format.render(indexes.data(), colours, count, border, options, testSettings());
                for (uint8_t index : indexes) ASSERT_LT(index, count) << what << ", " << length << " bytes";
            }
        }
        EXPECT_TRUE(wholeTaken) << what << ", level " << int(level);
    }
}

TEST(OddKinds, EveryCutOfAFileIsReadInsideIt) {
    // Rows and attribute lines long enough for the widest kernels, and their tails.
    readEveryCut<Format_Paintbrush>(paintbrushFile(paintbrushRows(70, 9, 30), paintbrushAttributes(2, 9, 31), {}), "zxp 8x8");
    readEveryCut<Format_Paintbrush>(
        paintbrushFile(paintbrushRows(264, 2, 32), paintbrushAttributes(2, 33, 33), randomBytes(64, 34), "\r\n"),
        "zxp 8x1, a palette");
    readEveryCut<Format_Chx>(chxFile({{0, 0, 3, 2}, {5, 1, 2, 3}, {255, 1, 1, 1}}, 35), "chx");
    readEveryCut<Format_Hlr>(hlrFile(36), "hlr");
    readEveryCut<Format_UlaNext>(ulaNextFile(255, 37), "ULANext 255");
    readEveryCut<Format_UlaNext>(ulaNextFile(15, 38), "ULANext 15");
}

}  // namespace
