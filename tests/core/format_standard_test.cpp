/*
 * Checks the plain screen format at its three sizes: 6144 bytes of bitmap, 6912 with attributes,
 * and 6913 with a border byte at the end. A parameterised test compares every pixel of random
 * screens with a prediction built from the layout helpers, and smaller tests pin down single
 * cells, scores, border hints and flash. Some tests go through selectFormat, which places the
 * format in storage owned by the caller, while others attach a Format_Standard directly and run
 * detect before reading its state.
 */
#include <gtest/gtest.h>

#include <vector>

#include "formats/format_standard.h"
#include "formats/row_offset_table.h"
#include "formats/select_format.h"
#include "rendered.h"
#include "screen_builder.h"

namespace {

// Returns null when no format accepts the bytes, so callers assert on the result before using it.
// The pointer leads into storage, which must therefore live at least as long as the pointer is
// used.
Format* selectInto(FormatStorage& storage, const std::vector<uint8_t>& bytes, const Settings& settings) {
    Status status = selectFormat(bytes.data(), bytes.size(), settings, storage);
    return failed(status) ? nullptr : formatIn(storage);
}

TEST(RowOffsetTable, MatchesTheDisplayAddress) {
    EXPECT_EQ(RowOffsetTable[0], 0);
    EXPECT_EQ(RowOffsetTable[1], 256);
    EXPECT_EQ(RowOffsetTable[8], 32);
    EXPECT_EQ(RowOffsetTable[64], 2048);
    // Rows are interleaved: the low three bits of y step by 256, the next three by 32 and the top
    // two by 2048. Row 73 = 64 + 8 + 1 thus starts at 2048 + 32 + 256 = 2336.
    for (unsigned y = 0; y < 192; ++y) EXPECT_EQ(RowOffsetTable[y], displayOffset(0, y)) << y;
}

struct StandardCase {
    size_t size;
    RenderOptions options;
};

class StandardRender : public testing::TestWithParam<StandardCase> {};

// Every pixel of a random screen, decoded, equals what the layout says it shows.
TEST_P(StandardRender, EveryPixelMatchesTheLayout) {
    const StandardCase c = GetParam();
    std::vector<uint8_t> bytes = randomBytes(c.size, 77);
    // A random last byte could exceed 7, and detect gives such a border value a score of 0.
    if (c.size == 6913) bytes[6912] = 3;
    Settings settings = testSettings();
    settings.bwattr = 0xB9;  // flash, paper 7, ink 1

    FormatStorage storage;
    Format* format = selectInto(storage, bytes, settings);
    ASSERT_NE(format, nullptr);
    Rendered r = renderWith(*format, c.options, settings);

    ASSERT_EQ(r.colourCount, 16);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(r.colours[i], builtInPalette[i]);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(r.borderColours[i], builtInPalette[i]);
    // A 6144-byte file has no attributes to show, so bwattr applies even with the switch on. The
    // size test also keeps the lookup below from reading past the vector.
    const bool fileAttributes = c.options.showAttributes && c.size >= 6912;
    for (unsigned y = 0; y < 192; ++y) {
        for (unsigned x = 0; x < 256; ++x) {
            uint8_t attribute = fileAttributes ? bytes[cellAttributeOffset(x, y)] : settings.bwattr;
            uint8_t want = expectedIndex(pixelSet(bytes, 0, x, y), attribute, c.options.invert, c.options.flashPhase);
            ASSERT_EQ(r.pixels[y * 256 + x], want) << "x=" << x << " y=" << y;
        }
    }
}

std::vector<StandardCase> standardCases() {
    std::vector<StandardCase> cases;
    // Three sizes times eight switch settings make 24 cases; bit 0 is invert, bit 1 the flash
    // phase and bit 2 the attributes, so bits = 5 means inverted with attributes.
    for (size_t size : {6912u, 6144u, 6913u})
        for (int bits = 0; bits < 8; ++bits)
            cases.push_back({size, RenderOptions{bool(bits & 1), bool(bits & 2), bool(bits & 4)}});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(SizesAndSwitches, StandardRender, testing::ValuesIn(standardCases()));

TEST(FormatStandard, BrightCellUsesBrightInkAndPaper) {
    std::vector<uint8_t> bytes(6912, 0);
    bytes[0] = 0xF0;            // top-left byte: four ink pixels, four paper pixels
    bytes[6144] = 0x47;         // bright, paper 0, ink 7
    Settings settings = testSettings();
    FormatStorage storage;
    Format* format = selectInto(storage, bytes, settings);
    ASSERT_NE(format, nullptr);
    Rendered r = renderWith(*format, RenderOptions{false, false, true}, settings);
    // Bright adds 8 to both colours: ink 7 becomes 15 and paper 0 becomes 8, not plain black. The
    // highest bit of a byte is its leftmost pixel.
    const uint8_t want[8] = {15, 15, 15, 15, 8, 8, 8, 8};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(r.pixels[i], want[i]) << i;
}

TEST(FormatStandard, InvertAndFlashPhaseCancelOnFlashingCellsOnly) {
    std::vector<uint8_t> bytes(6912, 0);
    bytes[0] = 0xAA;
    bytes[1] = 0xAA;
    bytes[6144] = 0x80 | (2 << 3) | 5;  // flashing
    bytes[6145] = (2 << 3) | 5;         // steady
    Settings settings = testSettings();
    FormatStorage storage;
    Format* format = selectInto(storage, bytes, settings);
    ASSERT_NE(format, nullptr);
    Rendered plain = renderWith(*format, RenderOptions{false, false, true}, settings);
    Rendered both = renderWith(*format, RenderOptions{true, true, true}, settings);
    // Invert and the flash phase each swap ink and paper, so a flashing cell is swapped twice and
    // looks unchanged.
    for (int x = 0; x < 8; ++x) EXPECT_EQ(both.pixels[x], plain.pixels[x]);
    // The steady cell ignores the phase and is swapped once, so 5 and 2 trade places.
    for (int x = 8; x < 16; ++x) EXPECT_EQ(both.pixels[x], plain.pixels[x] == 5 ? 2 : 5);
}

TEST(FormatStandard, BorderByteGivesTheBorderColourAndFollowsThePalette) {
    std::vector<uint8_t> bytes(6913, 0);
    bytes[6912] = 7;
    Settings settings = testSettings();
    Format_Standard format;
    format.attach(bytes.data(), bytes.size());
    int32_t score = 0;
    EXPECT_FALSE(failed(format.detect(settings, score)));
    EXPECT_EQ(score, 20);
    EXPECT_EQ(format.borderHint(), static_cast<int32_t>(builtInPalette[7]));

    // The hint is a colour, not an index, so a palette change has to reach it through
    // applyPalette.
    settings.paletteColours[7] = 0x123456;
    format.applyPalette(settings);
    EXPECT_EQ(format.borderHint(), 0x123456);

    // An impossible border value is not an error: detect still succeeds but drops the score from
    // 20 to 0. It rereads the attached buffer, so no new attach is needed.
    bytes[6912] = 8;
    EXPECT_FALSE(failed(format.detect(settings, score)));
    EXPECT_EQ(score, 0);
}

TEST(FormatStandard, WithoutBorderByteTheHintStaysOneField) {
    for (size_t size : {6912u, 6144u}) {
        std::vector<uint8_t> bytes(size, 0);
        Settings settings = testSettings();
        Format_Standard format;
        format.attach(bytes.data(), bytes.size());
        int32_t score = 0;
        format.detect(settings, score);
        EXPECT_EQ(score, 10);
        // Changing colour 0 would show up if the format mistook the missing border byte for a
        // zero.
        settings.paletteColours[0] = 0x010203;
        format.applyPalette(settings);
        EXPECT_EQ(format.borderHint(), BorderHintOneField) << size;
    }
}

TEST(FormatStandard, HasFlash) {
    struct Case {
        size_t size;
        bool flashingCell;
        uint8_t bwattr;
        bool showAttributes;
        bool want;
    } cases[] = {
        {6912, true, 0x07, true, true},
        {6912, false, 0x07, true, false},
        {6912, false, 0x87, false, true},   // bwattr flashes the whole picture
        {6912, true, 0x07, false, false},   // file attributes are not used
        {6144, false, 0x87, true, true},    // no attributes in the file: bwattr
        {6144, false, 0x07, true, false},
        {6913, true, 0x07, true, true},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(c.size, 0);
        // The size check keeps this write inside the vector, since a 6144-byte file ends before
        // the attributes. The cell is the last one, so the scan must cover all 768.
        if (c.size >= 6912 && c.flashingCell) bytes[6144 + 767] = 0x80;
        Settings settings = testSettings();
        settings.bwattr = c.bwattr;
        Format_Standard format;
        format.attach(bytes.data(), bytes.size());
        int32_t score;
        format.detect(settings, score);
        EXPECT_EQ(format.hasFlash(RenderOptions{false, false, c.showAttributes}, settings), c.want)
            << c.size << " " << c.flashingCell << " " << int(c.bwattr) << " " << c.showAttributes;
    }
}

}  // namespace
