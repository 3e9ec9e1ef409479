// The layouts beyond the plain screen, each against the formula of its
// layout written out here, pixel by pixel.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "formats/attributed_format.h"
#include "formats/format_border_screen.h"
#include "formats/format_multiartist.h"
#include "formats/format_timex_hires.h"
#include "formats/format_ulaplus.h"
#include "formats/multicolor.h"
#include "rgb_picture.h"
#include "screen_builder.h"

namespace {

// The leftmost of the eight pixels is the top bit, so x % 8 = 0 shifts by 7.
bool bitAt(const std::vector<uint8_t>& bytes, size_t bitmap, unsigned x, unsigned y) {
    return (bytes[bitmap + displayOffset(x, y)] >> (7 - x % 8)) & 1;
}

// The order is invert, flash phase, show attributes; the inverted set therefore turns the flash
// phase on as well.
const RenderOptions plain{false, false, true}, inverted{true, true, true}, noAttributes{false, false, false};

// 3-bit levels repeated to 8 bits; 2-bit blue with its low bit the OR of both.
uint32_t ulaPlusRgb(uint8_t entry) {
    // A 3-bit level such as 011 repeats as 01101101, or 0x6D. Entries hold green in bits 5-7, red
    // in bits 2-4 and blue in bits 0-1: 0x1E gives red 0xFF, green 0x00 and blue 0xB6.
    static const uint8_t level[8] = {0x00, 0x24, 0x49, 0x6D, 0x92, 0xB6, 0xDB, 0xFF};
    static const uint8_t blue[4] = {0x00, 0x6D, 0xB6, 0xFF};
    return uint32_t(level[(entry >> 2) & 7]) << 16 | uint32_t(level[entry >> 5]) << 8 | blue[entry & 3];
}

// Ink = group * 16 + colour, paper = group * 16 + 8 + colour, group = FLASH and
// BRIGHT; no blinking, whatever the flash phase; the user's palette plays no part.
TEST(UlaPlus, GroupsOfTheFilesOwnPalette) {
    Settings odd = testSettings();
    // No entry can produce 0x123456, because 0x12 is not among the levels, so a pixel taken from
    // the user's palette would fail the comparison.
    for (auto& colour : odd.paletteColours) colour = 0x123456;
    // Used for every pixel when attributes are hidden, but still looked up in the file's palette:
    // 0xD6 is group 3, ink 6 and paper 2, so entries 54 and 58.
    odd.bwattr = 0xD6;
    for (bool multicolour : {false, true}) {
        const size_t size = multicolour ? 12352 : 6976;
        const std::vector<uint8_t> bytes = randomBytes(size, multicolour ? 141 : 142);
        const uint8_t* palette = bytes.data() + size - 64;
        Format_UlaPlus screen;
        Format_UlaPlusMulticolor hiColour;
        Format& format = multicolour ? static_cast<Format&>(hiColour) : screen;
        for (RenderOptions options : {plain, inverted, noAttributes}) {
            const RgbPicture got = renderRgb(format, bytes, options, odd);
            ASSERT_EQ(got.width, 256);
            expectPixels(got, [&](int x, int y) {
                // The multicolour file keeps one attribute per bitmap byte, in the same
                // interleaved row order as the bitmap, so one offset function serves both.
                const size_t at = multicolour ? 6144 + displayOffset(x, y) : cellAttributeOffset(x, y);
                const uint8_t a = options.showAttributes ? bytes[at] : odd.bwattr;
                const bool ink = bitAt(bytes, 0, x, y) != options.invert;
                return ulaPlusRgb(palette[(a >> 6) * 16 + (ink ? a & 7 : 8 + ((a >> 3) & 7))]);
            }, std::string(multicolour ? "12352" : "6976") + " invert " + std::to_string(options.invert));
            // The border takes the paper entries of group 0, whichever view switches are set.
            for (int i = 0; i < 8; ++i) EXPECT_EQ(got.borderColours[i], ulaPlusRgb(palette[8 + i]));
        }
        EXPECT_FALSE(format.hasFlash(plain, odd));
        EXPECT_EQ(format.borderHint(), BorderHintPlainIndexes);
    }
}

// .ifl: 8x2 cells, rows in order; .mc4: 8x4 cells in two tables.
TEST(CellMulticolour, EachCellTakesItsAttribute) {
    Settings settings = testSettings();
    // Without this the layouts come out in greys and would not match the built-in palette.
    settings.multicolorInColor = true;
    const struct {
        size_t size;
        // For y = 13 the first layout reads row 6, from offset 6336. The second reads the lower
        // half of character row 1, so its second table, from 6144 + 768 + 32 = 6944.
        std::function<size_t(unsigned, unsigned)> attribute;
    } layouts[] = {
        {9216, [](unsigned x, unsigned y) { return 6144 + (y / 2) * 32 + x / 8; }},
        {7680, [](unsigned x, unsigned y) { return 6144 + ((y % 8) / 4) * 768 + (y / 8) * 32 + x / 8; }},
    };
    Format_Multicolor8x2 ifl;
    Format_Multicolor8x4 mc4;
    for (const auto& layout : layouts) {
        Format& format = layout.size == 9216 ? static_cast<Format&>(ifl) : mc4;
        const std::vector<uint8_t> bytes = randomBytes(layout.size, unsigned(layout.size));
        for (RenderOptions options : {plain, inverted}) {
            expectPixels(renderRgb(format, bytes, options, settings), [&](int x, int y) {
                const uint8_t a = bytes[layout.attribute(x, y)];
                return builtInPalette[expectedIndex(bitAt(bytes, 0, x, y), a, options.invert, options.flashPhase)];
            }, std::to_string(layout.size));
        }
        EXPECT_TRUE(format.hasFlash(plain, settings));
        settings.multicolorInColor = false;
        const RgbPicture grey = renderRgb(format, bytes, plain, settings);
        // A grey has three equal bytes and is thus a multiple of 0x010101.
        EXPECT_EQ(grey.rgb[0] % 0x010101u, 0u) << "greys by default";
        // The settings are shared by both passes of the loop, so colour has to be on again for the
        // next layout.
        settings.multicolorInColor = true;
    }
}

// 384 x 304: the border line by line (bits 0-2 the left 8 pixels of 16,
// bits 3-5 the right), the screen at (64, 64).
TEST(BorderScreens, TheBorderLineByLineAroundTheScreen) {
    Settings settings = testSettings();
    settings.multicolorInColor = true;
    for (bool multicolour : {false, true}) {
        const size_t attributes = multicolour ? 1536 : 768;
        // The 4224 border bytes are 64 lines of 24, 192 lines of 8 beside the screen and 48 lines
        // of 24 below it.
        const std::vector<uint8_t> bytes = randomBytes(6144 + attributes + 4224, multicolour ? 151 : 152);
        const size_t border = 6144 + attributes;
        Format_BorderScreen bsc;
        Format_BorderMulticolor bmc4;
        Format& format = multicolour ? static_cast<Format&>(bmc4) : bsc;
        const RgbPicture got = renderRgb(format, bytes, inverted, settings);
        ASSERT_EQ(got.width, 384);
        ASSERT_EQ(got.height, 304);
        expectPixels(got, [&](int x, int y) {
            if (x >= 64 && x < 320 && y >= 64 && y < 256) {
                const unsigned sx = x - 64, sy = y - 64;
                const size_t at = multicolour ? 6144 + ((sy % 8) / 4) * 768 + (sy / 8) * 32 + sx / 8
                                              : cellAttributeOffset(sx, sy);
                // The two true values repeat the invert and flash phase of the options rendered
                // above; the border colours further down use neither.
                return builtInPalette[expectedIndex(bitAt(bytes, 0, sx, sy), bytes[at], true, true)];
            }
            // Bytes before this line, then this line's byte for x.
            const size_t before = y < 64 ? 24 * y : y < 256 ? 24 * 64 + 8 * (y - 64) : 24 * 64 + 8 * 192 + 24 * (y - 256);
            // A byte covers 16 pixels, and lines beside the screen store four bytes for the left
            // and then four for the right. At x = 330, y = 100 the earlier lines take 1536 + 288 =
            // 1824 bytes, the byte in the line is 4, and 330 % 16 = 10 selects bits 3-5.
            const size_t inLine = y >= 64 && y < 256 ? (x < 64 ? x / 16 : 4 + (x - 320) / 16) : x / 16;
            const uint8_t b = bytes[border + before + inLine];
            return builtInPalette[x % 16 < 8 ? b & 7 : (b >> 3) & 7];
        }, multicolour ? ".bmc4" : ".bsc");
    }
}

// 512 x 384: pixels 16c..16c+7 of line y from the first bitmap, 16c+8..16c+15
// from the second, each line twice; ink from bits 3-5 of the last byte, paper
// its complement, both bright; the border the paper.
TEST(TimexHiRes, TwoBitmapsSideBySideEachLineTwice) {
    std::vector<uint8_t> bytes = randomBytes(12289, 161);
    // 0x16 is 00 010 110 in binary: bits 3-5 give 2, whose complement in three bits is 5. The low
    // three bits play no part in the colours.
    bytes[12288] = 0x16;  // ink 2 (red), paper 5 (cyan)
    const Settings settings = testSettings();
    Format_TimexHiRes format;
    for (RenderOptions options : {plain, inverted}) {
        const RgbPicture got = renderRgb(format, bytes, options, settings);
        ASSERT_EQ(got.width, 512);
        ASSERT_EQ(got.height, 384);
        expectPixels(got, [&](int x, int y) {
            const unsigned line = y / 2, c = x / 16;
            const size_t bitmap = x % 16 < 8 ? 0 : 6144;
            // Each bitmap supplies every other group of 8 pixels. At x = 300, y = 101 the line is
            // 50 and c is 18; 300 % 16 = 12 picks the second bitmap, read at its own x of 18 * 8 +
            // 4 = 148.
            const bool ink = bitAt(bytes, bitmap, c * 8 + x % 8, line) != options.invert;
            return builtInPalette[ink ? 8 + 2 : 8 + 5];
        }, "hi-res invert " + std::to_string(options.invert));
    }
    // The last render was inverted, yet the border is still the uninverted paper.
    EXPECT_EQ(format.borderHint(), int32_t(builtInPalette[8 + 5]));
}

uint32_t mean(uint32_t a, uint32_t b) {
    uint32_t out = 0;
    // Each channel is averaged apart, so no carry reaches its neighbour, and halves round down:
    // 0xC0 and 0xFF give 0xDF.
    for (int shift : {0, 8, 16}) out |= (((a >> shift & 0xFF) + (b >> shift & 0xFF)) / 2) << shift;
    return out;
}

// Two screens, each with its attributes at the mode's height, mixed per
// pixel; MG1's outer columns take one attribute per character cell.
TEST(MultiArtist, TwoScreensMixedAtEachAttributeHeight) {
    const Settings settings = testSettings();
    for (unsigned mode : {1u, 2u, 4u, 8u}) {
        std::vector<uint8_t> bytes = randomBytes(multiArtistBytes(mode), 170 + mode);
        bytes[0] = 'M', bytes[1] = 'G', bytes[2] = 'H', bytes[3] = 1, bytes[4] = uint8_t(mode);
        // One border colour for each screen; the border hint checked at the end is the mean of
        // these two.
        bytes[5] = 1, bytes[6] = 6;
        // The attributes follow 256 header bytes and two bitmaps of 6144. Mode 1 needs 192 rows of
        // 16 inner columns plus 24 rows of 16 outer ones for each screen; the other modes need 192
        // / mode rows of 32.
        const size_t attributes = 256 + 12288, perScreen = mode == 1 ? 3072 + 384 : 6144 / mode;
        auto attributeOf = [&](unsigned screen, unsigned x, unsigned y) -> uint8_t {
            const unsigned c = x / 8;
            if (mode != 1) return bytes[attributes + screen * perScreen + (y / mode) * 32 + c];
            if (c >= 8 && c < 24) return bytes[attributes + screen * 3072 + y * 16 + c - 8];
            // Both inner tables come before both outer ones, and columns 24-31 close up to 8-15.
            // On screen 1 at x = 208, y = 20, column 26 becomes 10, and the offset is 6144 + 384 +
            // 32 + 10 = 6570.
            return bytes[attributes + 2 * 3072 + screen * 384 + (y / 8) * 16 + (c < 8 ? c : c - 16)];
        };
        Format_MultiArtist format;
        for (RenderOptions options : {plain, inverted}) {
            expectPixels(renderRgb(format, bytes, options, settings), [&](int x, int y) {
                uint32_t colour[2];
                for (unsigned s = 0; s < 2; ++s)
                    colour[s] = builtInPalette[expectedIndex(bitAt(bytes, 256 + s * 6144, x, y), attributeOf(s, x, y),
                                                             options.invert, options.flashPhase)];
                // Inversion and flash are settled within each screen before mixing, so it is
                // finished colours that are averaged and not palette indexes.
                return mean(colour[0], colour[1]);
            }, "MG" + std::to_string(mode));
        }
        EXPECT_EQ(format.borderHint(), int32_t(mean(builtInPalette[1], builtInPalette[6])));
    }
}

}  // namespace
