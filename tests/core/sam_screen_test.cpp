// SAM Coupe screens (.ssx) in each of the sizes that name their mode.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "formats/format_sam.h"
#include "formats/select_format.h"
#include "view/border_colour.h"
#include "rgb_picture.h"
#include "screen_builder.h"

namespace {

// The flashing set differs from plain only in its flash phase, so both must give the same picture
// in every mode.
const RenderOptions plain{false, false, true}, inverted{true, false, true}, flashing{false, true, true};

// Each channel from its high bit (0x92), low bit (0x49) and the shared bright bit (0x24).
uint32_t samRgb(uint8_t c) {
    // The three weights add up to 0x92 + 0x49 + 0x24 = 0xFF, so a channel cannot overflow into its
    // neighbour. For 0x0B, red and blue have the low and bright bits, 0x49 + 0x24 = 0x6D, and
    // green only the bright one, giving 0x6D246D. Bit 7 is ignored.
    const unsigned bright = (c & 8) ? 0x24 : 0;
    const unsigned red = ((c & 0x20) ? 0x92 : 0) + ((c & 0x02) ? 0x49 : 0) + bright;
    const unsigned green = ((c & 0x40) ? 0x92 : 0) + ((c & 0x04) ? 0x49 : 0) + bright;
    const unsigned blue = ((c & 0x10) ? 0x92 : 0) + ((c & 0x01) ? 0x49 : 0) + bright;
    return red << 16 | green << 8 | blue;
}

TEST(SamScreen, ColoursOfSevenBits) {
    const struct {
        uint8_t value;
        uint32_t rgb;
    } cases[] = {{0x00, 0x000000}, {0x7F, 0xFFFFFF}, {0x08, 0x242424}, {0x22, 0xDB0000},
                 {0x44, 0x00DB00}, {0x11, 0x0000DB}, {0x20, 0x920000}, {0x0B, 0x6D246D}};
    // Colours written out by hand come first, so that a mistake shared by samColour and samRgb
    // would still show; the loop after them covers all 128 values.
    for (const auto& c : cases) EXPECT_EQ(samColour(c.value), c.rgb) << int(c.value);
    for (unsigned v = 0; v < 128; ++v) EXPECT_EQ(samColour(uint8_t(v)), samRgb(uint8_t(v))) << v;
}

// One file size with the picture it gives. The callback computes the expected colour of a single
// pixel straight from the file's bytes, without going through the format class.
struct SamCase {
    size_t size;
    int width, height;
    std::function<uint32_t(const std::vector<uint8_t>&, int, int, RenderOptions)> pixel;
};

// In the attribute modes: the palette entry of ink or paper, 8 on for BRIGHT; FLASH does nothing.
uint32_t attributePixel(const std::vector<uint8_t>& b, bool bit, uint8_t attribute, bool invert) {
    // The last argument, the flash phase, is fixed at false, so a set FLASH bit changes nothing in
    // the expected colour.
    const uint8_t index = expectedIndex(bit, attribute, invert, false);
    // The palette is the last 16 bytes of the file, so counting from the end serves both 6928
    // bytes (6144 + 768 + 16) and 12304 (6144 + 6144 + 16).
    return samRgb(b[b.size() - 16 + index]);
}

const SamCase samCases[] = {
    {6928, 256, 192,
     [](const std::vector<uint8_t>& b, int x, int y, RenderOptions o) {
         return attributePixel(b, pixelSet(b, 0, x, y), b[cellAttributeOffset(x, y)], o.invert);
     }},
    {12304, 256, 192,
     [](const std::vector<uint8_t>& b, int x, int y, RenderOptions o) {
         // Rows of this bitmap follow one another in plain order, 32 bytes each, unlike the
         // 6928-byte file, where pixelSet finds the bit.
         const bool bit = (b[y * 32 + x / 8] >> (7 - x % 8)) & 1;
         return attributePixel(b, bit, b[6144 + y * 32 + x / 8], o.invert);
     }},
    {24580, 512, 384,
     [](const std::vector<uint8_t>& b, int x, int y, RenderOptions o) {
         // Four pixels share a byte, the leftmost in the top two bits, and each stored row is
         // shown twice. Pixel (5, 3) is in byte 1 * 128 + 1 = 129, shifted down by 6 - 2 = 4.
         // Inverting flips the finished colour, since there is no ink or paper to swap.
         const unsigned v = (b[(y / 2) * 128 + x / 4] >> (6 - 2 * (x % 4))) & 3;
         return samRgb(b[24576 + v]) ^ (o.invert ? 0xFFFFFFu : 0);
     }},
    {24592, 256, 192,
     [](const std::vector<uint8_t>& b, int x, int y, RenderOptions o) {
         // Two pixels share a byte: an even x takes the high four bits, an odd x the low four.
         const uint8_t pair = b[y * 128 + x / 2];
         return samRgb(b[24576 + (x % 2 ? pair & 15 : pair >> 4)]) ^ (o.invert ? 0xFFFFFFu : 0);
     }},
    {98304, 512, 384,
     [](const std::vector<uint8_t>& b, int x, int y, RenderOptions o) {
         // Each byte is a colour itself, with no palette after the 512 * 192 pixels.
         return samRgb(b[(y / 2) * 512 + x]) ^ (o.invert ? 0xFFFFFFu : 0);
     }},
};

TEST(SamScreen, EveryModePixelByPixel) {
    const Settings settings = testSettings();
    for (const SamCase& c : samCases) {
        // The size is also the random seed, so each mode gets the same bytes on every run.
        std::vector<uint8_t> bytes = randomBytes(c.size, uint32_t(c.size));
        // In this size the pixels are colour bytes, and one of 128 or more makes detection refuse
        // the file.
        if (c.size == 98304)
            for (uint8_t& b : bytes) b &= 0x7F;
        for (RenderOptions options : {plain, inverted, flashing}) {
            Format_SamScreen format;
            const RgbPicture got = renderRgb(format, bytes, options, settings);
            ASSERT_EQ(got.width, c.width) << c.size;
            ASSERT_EQ(got.height, c.height) << c.size;
            expectPixels(got, [&](int x, int y) { return c.pixel(bytes, x, y, options); },
                         std::to_string(c.size) + (options.invert ? " inverted" : options.flashPhase ? " flash" : ""));
            EXPECT_FALSE(format.hasFlash(plain, settings)) << c.size;
        }
    }
}

// Other sizes are none; a colour byte of 128 or more is no SAM colour; only
// the name tells these sizes from others.
TEST(SamScreen, WhatIsRefusedAndWhatNamesOne) {
    const Settings settings = testSettings();
    std::vector<uint8_t> colourBytes(98304, 0x7F);
    // Only the very last byte is out of range, so a check that stops early would accept the file.
    colourBytes[98303] = 0x80;
    for (const std::vector<uint8_t>& bytes :
         {colourBytes, std::vector<uint8_t>(6927), std::vector<uint8_t>(6929), std::vector<uint8_t>(24581),
          std::vector<uint8_t>(12288), std::vector<uint8_t>(98305)}) {
        Format_SamScreen format;
        format.attach(bytes.data(), bytes.size());
        // Starting from 1 shows that detect itself writes the 0. A refusal is a score of 0 with a
        // status that has not failed.
        int32_t score = 1;
        EXPECT_FALSE(failed(format.detect(settings, score)));
        EXPECT_EQ(score, 0) << bytes.size();
    }
    for (size_t size : {6928, 12304, 24580, 24592, 98304}) {
        // Filling with 0x45, which is below 128, keeps the 98304-byte file acceptable too.
        const std::vector<uint8_t> bytes(size, 0x45);
        FormatStorage storage;
        ASSERT_FALSE(failed(selectNamedFormat(bytes.data(), bytes.size(), settings, "ssx", storage))) << size;
        EXPECT_EQ(typeid(*formatIn(storage)), typeid(Format_SamScreen)) << size;
        formatIn(storage)->detach();
        // Without the name, finding no format at all is as good as finding another one; only the
        // SAM class would be wrong.
        if (!failed(selectNamedFormat(bytes.data(), bytes.size(), settings, "", storage))) {
            EXPECT_NE(typeid(*formatIn(storage)), typeid(Format_SamScreen)) << size << " without the name";
            formatIn(storage)->detach();
        }
    }
}

// A bright entry of the file's palette is a colour of its own, not its
// normal entry brightened: the border takes the edges' commonest entry. Of
// the 108 edge cells 40 are paper 3, 38 paper 1 and 30 bright paper 1, in
// three different colours.
TEST(SamScreen, BorderIsTheCommonestEdgeEntry) {
    const Settings settings = testSettings();
    for (size_t size : {6928, 12304}) {
        std::vector<uint8_t> bytes(size, 0);
        uint8_t* palette = bytes.data() + size - 16;
        // Entry 9 is the bright partner of entry 1 (1 + 8), given an unrelated colour. If the two
        // were counted as one, they would have 38 + 30 = 68 cells and beat the 40 of paper 3.
        palette[1] = 0x22, palette[3] = 0x11, palette[9] = 0x44;
        int edgeCell = 0;
        for (int row = 0; row < 24; ++row)
            for (int col = 0; col < 32; ++col) {
                const bool edge = row == 0 || row == 23 || col == 0 || col == 31;
                // Inner cells also get paper 3, and the bitmap stays zero, so every cell shows
                // nothing but its paper.
                const uint8_t attribute = !edge || edgeCell < 40 ? 3 << 3 : edgeCell < 78 ? 1 << 3 : 0x40 | 1 << 3;
                // Counted after the attribute is chosen, so edge cells are numbered from 0: 0 to
                // 39 get paper 3, 40 to 77 paper 1, and 78 to 107 bright paper 1.
                edgeCell += edge;
                // The smaller file has one attribute byte for a cell; the larger has one for each
                // of its eight lines, 32 bytes apart.
                for (int line = 0; line < (size == 6928 ? 1 : 8); ++line)
                    bytes[6144 + (size == 6928 ? row * 32 + col : (8 * row + line) * 32 + col)] = attribute;
            }
        ASSERT_EQ(edgeCell, 108);
        Format_SamScreen format;
        format.attach(bytes.data(), bytes.size());
        int32_t score = 0;
        ASSERT_FALSE(failed(format.detect(settings, score)));
        std::vector<uint8_t> indexes(PicturePixels);
        uint32_t colours[256], borderColours[16];
        int32_t colourCount = 0;
        format.render(indexes.data(), colours, colourCount, borderColours, plain, settings);
        const uint8_t border = dominantEdgeColour(indexes.data(), PictureWidth, PictureHeight, format.borderHint());
        // The colour is compared and not the index, so the test does not depend on how the
        // renderer numbers its palette.
        EXPECT_EQ(colours[border], samColour(0x11)) << size;
        format.detach();
    }
}

}  // namespace
