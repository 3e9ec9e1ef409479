/*
 * Checks the indexes, colour tables, flash reports and border hints of two formats that build one
 * picture from several bitmaps. The rendering tests attach a byte vector to a format, render it
 * with renderWith and compare the result with values worked out from the same bytes. A 13824-byte
 * file is two 6912-byte screens whose colours pair into 256 means, while an 18432-byte file is
 * three 6144-byte bitmaps giving one index bit each. The vector must outlive the format, which
 * reads it again after attach.
 */
#include <gtest/gtest.h>

#include <vector>

#include "formats/attributed_format.h"
#include "formats/format_3color.h"
#include "formats/format_gigascreen.h"
#include "rendered.h"
#include "screen_builder.h"

namespace {

TEST(FormatGigascreen, IndexTwoAndNineMakeIndex146InTheMeanColour) {
    std::vector<uint8_t> bytes(13824, 0);
    setPixel(bytes, 0, 0, 0);
    setPixel(bytes, 6912, 0, 0);
    bytes[6144] = 2;          // first screen: ink 2 (red)
    bytes[6912 + 6144] = 0x41;  // second screen: bright ink 1 = index 9
    Settings settings = testSettings();
    Format_Gigascreen format;
    format.attach(bytes.data(), bytes.size());
    Rendered r = renderWith(format, RenderOptions{false, false, true}, settings);
    EXPECT_EQ(r.colourCount, 256);
    // The first screen's colour fills the low four bits and the second's the high four: 2 + 16 * 9
    // = 146. Taking the screens in the wrong order would give 41.
    EXPECT_EQ(r.pixels[0], 146);
    // 0xC00000 and 0x0000F0: red (192 + 0) / 2, blue (0 + 240) / 2.
    EXPECT_EQ(r.colours[146], 0x600078u);
    // Index 41 is the same pair exchanged; a mean ignores order, so both entries hold one colour.
    EXPECT_EQ(r.colours[2 * 16 + 9], 0x600078u);
    // Pixel 1 is paper: black (0) on the first screen, bright black (8) on the second.
    EXPECT_EQ(r.pixels[1], 0 + 16 * 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(r.borderColours[i], builtInPalette[i]);
}

TEST(FormatGigascreen, MeanDropsTheRemainderPerChannel) {
    EXPECT_EQ(mixColours(0x010203, 0x000000), 0x000101u);
    // 0xFF + 0xFE = 0x1FD needs nine bits, and half of it is 0xFE. The carry and the dropped bit
    // must not leak into the neighbouring channel.
    EXPECT_EQ(mixColours(0xFFFFFF, 0xFEFEFE), 0xFEFEFEu);
    EXPECT_EQ(mixColours(0xC0C0C0, 0xC0C0C0), 0xC0C0C0u);
}

// Random screens: each pixel is the pair of its two screens' own decodings.
TEST(FormatGigascreen, EveryPixelIsThePairOfBothScreens) {
    std::vector<uint8_t> bytes = randomBytes(13824, 5);
    Settings settings = testSettings();
    // Flash, paper 2, ink 6: with the flash bit set, the phase switch also matters in the passes
    // that ignore the file's attributes.
    settings.bwattr = 0x96;
    Format_Gigascreen format;
    format.attach(bytes.data(), bytes.size());
    for (int bits = 0; bits < 8; ++bits) {
        RenderOptions options{bool(bits & 1), bool(bits & 2), bool(bits & 4)};
        Rendered r = renderWith(format, options, settings);
        for (unsigned y = 0; y < 192; ++y) {
            for (unsigned x = 0; x < 256; ++x) {
                uint8_t want = 0;
                for (unsigned k = 0; k < 2; ++k) {
                    unsigned base = 6912 * k;
                    uint8_t attribute = options.showAttributes ? bytes[base + cellAttributeOffset(x, y)] : settings.bwattr;
                    // Each index is at most 15, so the largest pair, 15 + 240, still fits the
                    // byte.
                    want += expectedIndex(pixelSet(bytes, base, x, y), attribute, options.invert, options.flashPhase)
                            << (4 * k);
                }
                ASSERT_EQ(r.pixels[y * 256 + x], want) << x << "," << y << " bits " << bits;
            }
        }
    }
    Rendered r = renderWith(format, RenderOptions{false, false, true}, settings);
    for (int a = 0; a < 16; ++a)
        for (int b = 0; b < 16; ++b) ASSERT_EQ(r.colours[a + 16 * b], r.colours[b + 16 * a]);
}

TEST(FormatGigascreen, SameScreenTwiceShowsThePaletteColours) {
    std::vector<uint8_t> screen = randomBytes(6912, 9);
    std::vector<uint8_t> bytes(screen);
    bytes.insert(bytes.end(), screen.begin(), screen.end());
    Settings settings = testSettings();
    Format_Gigascreen format;
    format.attach(bytes.data(), bytes.size());
    Rendered r = renderWith(format, RenderOptions{false, false, true}, settings);
    for (unsigned y = 0; y < 192; ++y) {
        for (unsigned x = 0; x < 256; ++x) {
            uint8_t index = expectedIndex(pixelSet(bytes, 0, x, y), bytes[cellAttributeOffset(x, y)], false, false);
            // Equal halves give index 17 * i, and the mean of a colour with itself loses nothing:
            // index 9 becomes 153, which must show palette colour 9.
            ASSERT_EQ(r.colours[r.pixels[y * 256 + x]], builtInPalette[index]);
        }
    }
}

TEST(FormatGigascreen, HasFlash) {
    Settings settings = testSettings();
    std::vector<uint8_t> bytes(13824, 0);
    Format_Gigascreen format;
    format.attach(bytes.data(), bytes.size());
    EXPECT_FALSE(format.hasFlash(RenderOptions{false, false, true}, settings));
    // This is the last of the 768 attribute cells, so a scan that stops early misses it. The
    // buffer changes after attach, so the answer has to come from its present contents.
    bytes[6144 + 767] = 0x80;  // first screen only
    EXPECT_TRUE(format.hasFlash(RenderOptions{false, false, true}, settings));
    bytes[6144 + 767] = 0;
    bytes[6912 + 6144 + 100] = 0x80;  // second screen only
    EXPECT_TRUE(format.hasFlash(RenderOptions{false, false, true}, settings));
    EXPECT_FALSE(format.hasFlash(RenderOptions{false, false, false}, settings));
    settings.bwattr = 0x80;
    EXPECT_TRUE(format.hasFlash(RenderOptions{false, false, false}, settings));
    EXPECT_EQ(format.borderHint(), BorderHintTwoFields);
}

TEST(Format3Color, IndexIsTheColourTheThreeBitsMake) {
    std::vector<uint8_t> bytes = randomBytes(18432, 3);
    Settings settings = testSettings();
    Format_3Color format;
    format.attach(bytes.data(), bytes.size());
    for (bool invert : {false, true}) {
        // Flash phase and attributes play no part.
        Rendered r = renderWith(format, RenderOptions{invert, true, false}, settings);
        EXPECT_EQ(r.colourCount, 8);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(r.colours[i], builtInPalette[i]);
        for (unsigned y = 0; y < 192; ++y) {
            for (unsigned x = 0; x < 256; ++x) {
                // Comparing with invert flips the bit when invert is set. With red and blue set
                // the index is 2 + 1 = 3, and inverted it is 4, so the two always add up to 7.
                unsigned red = pixelSet(bytes, 0, x, y) != invert;
                unsigned green = pixelSet(bytes, 6144, x, y) != invert;
                unsigned blue = pixelSet(bytes, 12288, x, y) != invert;
                ASSERT_EQ(r.pixels[y * 256 + x], 2 * red + 4 * green + blue) << x << "," << y;
            }
        }
    }
}

TEST(Format3Color, AllThreeBitsAreWhiteAndInvertedBlack) {
    std::vector<uint8_t> bytes(18432, 0);
    for (unsigned base : {0u, 6144u, 12288u}) setPixel(bytes, base, 100, 50);
    Settings settings = testSettings();
    Format_3Color format;
    format.attach(bytes.data(), bytes.size());
    EXPECT_EQ(renderWith(format, RenderOptions{false, false, true}, settings).pixels[50 * 256 + 100], 7);
    EXPECT_EQ(renderWith(format, RenderOptions{true, false, true}, settings).pixels[50 * 256 + 100], 0);
    // Even a default attribute with its flash bit set must not count, because this format has no
    // use for attributes.
    settings.bwattr = 0xFF;
    EXPECT_FALSE(format.hasFlash(RenderOptions{false, false, true}, settings));
    EXPECT_EQ(format.borderHint(), BorderHintPlainIndexes);
}

}  // namespace
