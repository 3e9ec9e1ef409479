#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <typeinfo>
#include <vector>

#include "formats/attributed_format.h"
#include "formats/multicolor.h"
#include "formats/select_format.h"
#include "screen_builder.h"

namespace {

TEST(Luminance, GreysOfThePaletteColours) {
    EXPECT_EQ(luminance(0x0000C0) * 0x010101u, 0x1B1B1Bu);
    EXPECT_EQ(luminance(0xC00000) * 0x010101u, 0x373737u);
    EXPECT_EQ(luminance(0x00C000) * 0x010101u, 0x6E6E6Eu);
    EXPECT_EQ(luminance(0xC0C0C0) * 0x010101u, 0xC0C0C0u);
    EXPECT_EQ(luminance(0xFFFFFFFF), 255);  // the top byte plays no part
}

// A multicolour picture as its strips: the bitmap byte and the attribute of
// byte column c in pixel row y, written out in one of the three layouts.
struct Strips {
    uint8_t bitmap[192][32] = {};
    uint8_t attribute[192][32] = {};
};

enum class Layout { multitech, timex, linear };

std::vector<uint8_t> fileOf(const Strips& strips, Layout layout) {
    std::vector<uint8_t> bytes(12288, 0);
    for (unsigned y = 0; y < 192; ++y)
        for (unsigned c = 0; c < 32; ++c) {
            const unsigned zxRow = displayOffset(0, y) / 32;
            const unsigned bitmapRow = layout == Layout::linear ? y : zxRow;
            const unsigned attributeRow = layout == Layout::timex ? zxRow : y;
            bytes[bitmapRow * 32 + c] = strips.bitmap[y][c];
            bytes[6144 + attributeRow * 32 + c] = strips.attribute[y][c];
        }
    return bytes;
}

const char* nameOf(Layout layout) {
    return layout == Layout::multitech ? "Format_Multitech"
           : layout == Layout::timex   ? "Format_TimexMulticolor"
                                       : "Format_LinearMulticolor";
}

std::string winner(const std::vector<uint8_t>& bytes) {
    Settings settings = testSettings();
    FormatStorage storage;
    EXPECT_FALSE(failed(selectFormat(bytes.data(), bytes.size(), settings, storage)));
    const Format* f = formatIn(storage);
    for (Layout layout : {Layout::multitech, Layout::timex, Layout::linear}) {
        const bool same = layout == Layout::multitech  ? typeid(*f) == typeid(Format_Multitech)
                          : layout == Layout::timex    ? typeid(*f) == typeid(Format_TimexMulticolor)
                                                       : typeid(*f) == typeid(Format_LinearMulticolor);
        if (same) return nameOf(layout);
    }
    return typeid(*f).name();
}

// One strip of `tone` (0 to 1) between two neighbouring colours of the
// built-in palette's grey ramp (black, blue, red, ..., white: index order is
// brightness order), its pixels chosen by `threshold` (x, y) in 0 to 1.
template <class Threshold>
void ditherStrip(Strips& strips, unsigned y, unsigned c, double tone, bool bright, Threshold threshold) {
    const double level = std::fmin(std::fmax(tone, 0.0), 0.999) * 7;
    const unsigned paper = unsigned(level), ink = paper + 1 > 7 ? 7 : paper + 1;
    const double fraction = level - paper;
    uint8_t bits = 0;
    for (unsigned i = 0; i < 8; ++i)
        if (fraction > threshold(c * 8 + i, y)) bits |= 0x80 >> i;
    strips.bitmap[y][c] = bits;
    strips.attribute[y][c] = uint8_t((bright ? 0x40 : 0) | paper << 3 | ink);
}

double photoTone(unsigned x, unsigned y) {
    return 0.5 + 0.3 * std::sin(x / 37.0 + y / 53.0) + 0.2 * std::cos(y / 23.0 - x / 71.0);
}

// The kinds of picture that reach a viewer: smooth bands, a photograph
// dithered in order (4x4 Bayer) or by noise, and text.
Strips smoothPicture() {
    Strips strips;
    for (unsigned y = 0; y < 192; ++y)
        for (unsigned c = 0; c < 32; ++c) {
            strips.bitmap[y][c] = (c + y / 4) % 3 == 0 ? 0xF0 : 0x00;
            strips.attribute[y][c] = uint8_t(((y / 16 + c / 8) % 8) << 3 | (7 - (y / 16) % 8));
        }
    return strips;
}

Strips orderedDitherPicture() {
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    Strips strips;
    for (unsigned y = 0; y < 192; ++y)
        for (unsigned c = 0; c < 32; ++c)
            ditherStrip(strips, y, c, photoTone(c * 8 + 4, y), y >= 96,
                        [](unsigned x, unsigned row) { return (bayer[row % 4][x % 4] + 0.5) / 16; });
    return strips;
}

Strips noiseDitherPicture() {
    TestRandom random{77};
    Strips strips;
    for (unsigned y = 0; y < 192; ++y)
        for (unsigned c = 0; c < 32; ++c)
            ditherStrip(strips, y, c, photoTone(c * 8 + 4, y) + ((random.next() & 63) - 32) / 400.0, false,
                        [&](unsigned, unsigned) { return (random.next() & 255) / 256.0; });
    return strips;
}

// Lines of letters, each line in its own inks on its own paper, as a title
// or a text screen is drawn.
Strips textPicture() {
    static const uint8_t font[8][7] = {
        {0x44, 0x44, 0x44, 0x7C, 0x44, 0x44, 0x44},  // H
        {0x7C, 0x40, 0x40, 0x78, 0x40, 0x40, 0x7C},  // E
        {0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x7C},  // L
        {0x38, 0x44, 0x44, 0x44, 0x44, 0x44, 0x38},  // O
        {0x38, 0x44, 0x44, 0x7C, 0x44, 0x44, 0x44},  // A
        {0x7C, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10},  // T
        {0x44, 0x64, 0x54, 0x4C, 0x44, 0x44, 0x44},  // N
        {0x3C, 0x40, 0x40, 0x38, 0x04, 0x04, 0x78},  // S
    };
    Strips strips;
    for (unsigned y = 0; y < 192; ++y)
        for (unsigned c = 0; c < 32; ++c) {
            const unsigned line = y / 8, glyphRow = y % 8;
            const unsigned letter = (line * 7 + c * 3 + c / 5) % 8;
            const bool space = (c + line) % 6 == 5;
            strips.bitmap[y][c] = glyphRow == 7 || space ? 0 : font[letter][glyphRow];
            strips.attribute[y][c] = uint8_t(0x40 | (line % 3 == 0 ? 1 : 0) << 3 | (2 + (line + c / 16) % 6));
        }
    return strips;
}

TEST(StripChanges, ToneDifferencesOfVerticalNeighbours) {
    // Built-in palette: white 0xC0C0C0 has grey level 192, bright white 240.
    Settings settings = testSettings();
    Strips strips;
    strips.bitmap[10][3] = 0x0F;      // four white ink pixels: tone 4 x 192
    strips.attribute[10][3] = 0x07;
    strips.attribute[20][5] = 0x78;   // bright white paper: tone 8 x 240
    strips.bitmap[0][0] = 0xFF;       // the top row: compared with the one below only
    strips.attribute[0][0] = 0x07;
    for (Layout layout : {Layout::multitech, Layout::timex, Layout::linear}) {
        const std::vector<uint8_t> bytes = fileOf(strips, layout);
        const AttributeLayout read = layout == Layout::multitech ? AttributeLayout::RowOrder8x1
                                     : layout == Layout::timex   ? AttributeLayout::Interleaved8x1
                                                                 : AttributeLayout::Linear8x1;
        EXPECT_EQ(stripChanges(bytes.data(), read, settings), 2u * 768 + 2u * 1920 + 1536) << nameOf(layout);
    }
    const std::vector<uint8_t> top = fileOf(Strips{}, Layout::linear);
    EXPECT_EQ(stripChanges(top.data(), AttributeLayout::Linear8x1, settings), 0u);
}

// Each kind of picture, written in each layout, is read in that layout.
TEST(MulticolorDetection, PicksTheGeneratedLayout) {
    const struct {
        const char* kind;
        Strips strips;
    } pictures[] = {{"smooth", smoothPicture()},
                    {"ordered dither", orderedDitherPicture()},
                    {"noise dither", noiseDitherPicture()},
                    {"text", textPicture()}};
    for (const auto& picture : pictures)
        for (Layout layout : {Layout::multitech, Layout::timex, Layout::linear})
            EXPECT_EQ(winner(fileOf(picture.strips, layout)), nameOf(layout)) << picture.kind;
}

// Layouts that read alike tie, and the first of the list wins.
TEST(MulticolorDetection, TiesKeepMultitech) {
    EXPECT_EQ(winner(std::vector<uint8_t>(12288, 0)), "Format_Multitech");
    std::vector<uint8_t> rows = randomBytes(12288, 8);  // every bitmap and attribute row the same
    for (unsigned i = 32; i < 12288; ++i) rows[i] = rows[(i / 6144) * 6144 + i % 32];
    EXPECT_EQ(winner(rows), "Format_Multitech");
}

Strips randomStrips(uint32_t seed) {
    TestRandom random{seed};
    Strips strips;
    for (auto& row : strips.bitmap)
        for (auto& byte : row) byte = uint8_t(random.next());
    for (auto& row : strips.attribute)
        for (auto& byte : row) byte = uint8_t(random.next());
    return strips;
}

// Each layout reads each strip's own bitmap byte and attribute, under every
// view switch; greys of the palette, or with "Multicolour in colour" the
// palette itself.
TEST(MulticolorRender, EachStripTakesItsOwnAttribute) {
    const Strips strips = randomStrips(21);
    Format_Multitech multitech;
    Format_TimexMulticolor timex;
    Format_LinearMulticolor linear;
    const struct {
        Layout layout;
        Format* format;
    } layouts[] = {{Layout::multitech, &multitech}, {Layout::timex, &timex}, {Layout::linear, &linear}};
    std::vector<uint8_t> pixels(PicturePixels);
    uint32_t colours[256], border[8];
    int32_t count;
    for (const auto& l : layouts) {
        const std::vector<uint8_t> bytes = fileOf(strips, l.layout);
        l.format->attach(bytes.data(), bytes.size());
        for (bool inColour : {false, true})
            for (int bits = 0; bits < 8; ++bits) {
                Settings settings = testSettings();
                settings.bwattr = 0x3A;
                settings.multicolorInColor = inColour;
                RenderOptions options{bool(bits & 1), bool(bits & 2), bool(bits & 4)};
                l.format->render(pixels.data(), colours, count, border, options, settings);
                ASSERT_EQ(count, 16);
                for (int i = 0; i < 16; ++i)
                    EXPECT_EQ(colours[i], inColour ? builtInPalette[i] : luminance(builtInPalette[i]) * 0x010101u);
                for (int i = 0; i < 8; ++i) EXPECT_EQ(border[i], colours[i]);
                for (unsigned y = 0; y < 192; ++y)
                    for (unsigned x = 0; x < 256; ++x) {
                        const bool bit = strips.bitmap[y][x / 8] & (0x80 >> x % 8);
                        const uint8_t attribute = options.showAttributes ? strips.attribute[y][x / 8] : settings.bwattr;
                        ASSERT_EQ(pixels[y * 256 + x], expectedIndex(bit, attribute, options.invert, options.flashPhase))
                            << x << "," << y << " " << nameOf(l.layout);
                    }
            }
    }
}

TEST(MulticolorRender, HasFlashAndBorderHint) {
    std::vector<uint8_t> bytes(12288, 0);
    Settings settings = testSettings();
    Format_Multitech multitech;
    Format_TimexMulticolor timex;
    for (Format* f : {static_cast<Format*>(&multitech), static_cast<Format*>(&timex)}) {
        bytes[12287] = 0;
        settings.bwattr = 0x07;
        f->attach(bytes.data(), bytes.size());
        EXPECT_FALSE(f->hasFlash(RenderOptions{false, false, true}, settings));
        bytes[12287] = 0x80;
        EXPECT_TRUE(f->hasFlash(RenderOptions{false, false, true}, settings));
        EXPECT_FALSE(f->hasFlash(RenderOptions{false, false, false}, settings));
        settings.bwattr = 0x87;
        EXPECT_TRUE(f->hasFlash(RenderOptions{false, false, false}, settings));
        EXPECT_EQ(f->borderHint(), BorderHintOneField);
    }
}

}  // namespace
