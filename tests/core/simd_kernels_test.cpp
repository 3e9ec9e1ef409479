// Every vector kernel against a plain formula written here from the picture
// rules, in every form: the SSE2 one that every processor runs and the AVX2
// one (and for the attribute decoding, the colour look-ups and the
// smoothing the AVX-512 one) where this processor has it. The golden table pins the form the
// processor picks; these keep the others honest.
#include <gtest/gtest.h>

#include "formats/format_next.h"

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "formats/attributed_format.h"
#include "formats/attribute_decoding.h"
#include "formats/format_3color.h"
#include "formats/format_chr.h"
#include "formats/format_gigascreen.h"
#include "formats/row_offset_table.h"
#include "formats/multicolor.h"
#include "foundation/cpu_features.h"
#include "screen_builder.h"
#include "view/colour_lookup.h"
#include "view/smooth_filter.h"

namespace {

// The first argument is taken to run on every processor; the second is added only where AVX2 is
// present, since calling it elsewhere would stop the test with an illegal instruction. It works
// for plain functions and for pointers to kernel tables alike. Tests with an AVX-512 form add it
// themselves behind their own check.
template <class Kernel>
std::vector<Kernel> kernelsOfThisProcessor(Kernel sse2, Kernel avx2) {
    if (cpuHasAvx2()) return {sse2, avx2};
    return {sse2};
}

// The bitmap is in the screen's display order, so displayOffset finds the byte. Bit 7 is the
// leftmost of its eight pixels.
bool bitOf(const uint8_t* bitmap, unsigned x, unsigned y) {
    return (bitmap[displayOffset(x, y)] >> (7 - x % 8)) & 1;
}

// The linear layout keeps its bitmap rows in plain order too.
bool bitOf(const uint8_t* bitmap, AttributeLayout layout, unsigned x, unsigned y) {
    if (layout == AttributeLayout::Linear8x1) return (bitmap[32 * y + x / 8] >> (7 - x % 8)) & 1;
    return bitOf(bitmap, x, y);
}

// Gives the offset of a pixel's attribute from the start of the attributes. At y = 13, before x /
// 8 is added, Cell8x8 gives 1 * 32 = 32, RowOrder8x2 gives 6 * 32 = 192 and RowOrder8x4 gives 3 *
// 32 = 96.
unsigned attributeIndex(AttributeLayout layout, unsigned x, unsigned y) {
    switch (layout) {
        case AttributeLayout::Cell8x8: return (y / 8) * 32 + x / 8;
        case AttributeLayout::RowOrder8x1:
        case AttributeLayout::Linear8x1: return 32 * y + x / 8;
        case AttributeLayout::Interleaved8x1: return displayOffset(x, y);
        case AttributeLayout::RowOrder8x2: return 32 * (y / 2) + x / 8;
        case AttributeLayout::RowOrder8x4: return 32 * (y / 4) + x / 8;
        case AttributeLayout::Tables8x4: return 768 * (y % 8 / 4) + 32 * (y / 8) + x / 8;
    }
    return 0;
}

TEST(SimdKernels, AttributeDecodingMatchesThePixelRule) {
    // 6144 attribute bytes are enough for the layouts with one for each pixel line; the coarser
    // layouts read only the beginning.
    const std::vector<uint8_t> bitmap = randomBytes(6144, 11), attributes = randomBytes(6144, 12);
    const std::vector<uint8_t> firstField = randomBytes(PicturePixels, 13);
    const AttributeKernels* kernels[] = {&sse2AttributeKernels, &avx2AttributeKernels, &avx512AttributeKernels};
    std::vector<const AttributeKernels*> ofThisProcessor = kernelsOfThisProcessor(kernels[0], kernels[1]);
    // The order of kernels also serves the failure message, which names the form by comparing k
    // with its entries.
    if (cpuHasAvx512Bw()) ofThisProcessor.push_back(kernels[2]);
    for (const AttributeKernels* k : ofThisProcessor)
        for (AttributeLayout layout :
             {AttributeLayout::Cell8x8, AttributeLayout::RowOrder8x1, AttributeLayout::Interleaved8x1,
              AttributeLayout::Linear8x1, AttributeLayout::RowOrder8x2, AttributeLayout::RowOrder8x4,
              AttributeLayout::Tables8x4})
            for (int switches = 0; switches < 8; ++switches)
                for (unsigned shift : {0u, 4u}) {
                    // The three bits of switches run through all eight combinations of the view
                    // switches.
                    const RenderOptions options{bool(switches & 1), bool(switches & 2), bool(switches & 4)};
                    // With attributes hidden the decoder gets a null pointer and has to use the
                    // single attribute 0xC5 for every cell. That one has its flash bit set, so the
                    // flash phase still matters.
                    const uint8_t* source = options.showAttributes ? attributes.data() : nullptr;
                    std::vector<uint8_t> pixels(PicturePixels);
                    // The buffer starts with indexes of 0 to 15, as a first screen would leave
                    // them, so the upper four bits are free for the second.
                    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = firstField[i] & 15;
                    const std::vector<uint8_t> before = pixels;
                    decodeAttributedBitmapWith(*k, bitmap.data(), source, layout, 0xC5, options, shift, pixels.data());
                    int wrong = 0;
                    for (unsigned y = 0; y < 192; ++y)
                        for (unsigned x = 0; x < 256; ++x) {
                            const uint8_t attribute = source ? attributes[attributeIndex(layout, x, y)] : 0xC5;
                            const uint8_t index = expectedIndex(bitOf(bitmap.data(), layout, x, y), attribute,
                                                                options.invert, options.flashPhase);
                            // With shift 0 the old contents must be replaced, and with shift 4
                            // kept: an old pixel of 0x09 and a new index of 5 give 0x59.
                            const uint8_t below = shift ? before[y * 256 + x] : 0;
                            // Mismatches are counted and reported once for each combination; a
                            // check on every pixel could flood the output.
                            wrong += pixels[y * 256 + x] != uint8_t(below + (index << shift));
                        }
                    EXPECT_EQ(wrong, 0) << "kernels " << (k == kernels[2] ? "AVX-512" : k == kernels[1] ? "AVX2" : "SSE2") << ", layout "
                                        << int(layout) << ", switches " << switches << ", shift " << shift;
                }
}

TEST(SimdKernels, ThreeColourRowsMatchThePixelRule) {
    // Three bitmaps of 6144 bytes stand one after another: red, green, blue.
    const std::vector<uint8_t> planes = randomBytes(18432, 21);
    for (auto row : kernelsOfThisProcessor(threeColourRowSse2, threeColourRowAvx2))
        for (bool invert : {false, true}) {
            uint8_t out[256];
            int wrong = 0;
            for (unsigned y = 0; y < 192; ++y) {
                // Only the row's place in the first plane is passed; the kernel has to find the
                // other two 6144 and 12288 bytes further on.
                row(planes.data() + RowOffsetTable[y], invert, out);
                for (unsigned x = 0; x < 256; ++x) {
                    const bool red = bitOf(planes.data(), x, y) != invert;
                    const bool green = bitOf(planes.data() + 6144, x, y) != invert;
                    const bool blue = bitOf(planes.data() + 12288, x, y) != invert;
                    // The index gives blue the weight 1, red 2 and green 4, so red and blue
                    // together are 3. Inverting flips each plane's bit before the weights are
                    // applied.
                    wrong += out[x] != 2 * red + 4 * green + blue;
                }
            }
            EXPECT_EQ(wrong, 0) << (row == threeColourRowSse2 ? "SSE2" : "AVX2") << ", invert " << invert;
        }
}

// Random bitmaps and attributes (all 256 values) in a palette of random greys.
TEST(SimdKernels, StripTonesMatchTheToneRule) {
    // The first 6144 bytes are the bitmap and the rest attributes, one for each bitmap byte.
    const std::vector<uint8_t> bytes = randomBytes(12288, 61);
    Settings settings = testSettings();
    TestRandom random{62};
    // Random colours give the 16 greys little chance of being alike, so a kernel that takes the
    // wrong entry shows up.
    for (auto& colour : settings.paletteColours) colour = random.next() & 0xFFFFFF;
    uint8_t grey[16];
    for (int i = 0; i < 16; ++i) grey[i] = luminance(settings.paletteColours[i]);
    for (auto kernel : kernelsOfThisProcessor(stripToneRowSse2, stripToneRowAvx2)) {
        for (unsigned row = 0; row < 192; ++row) {
            // A tone is the sum over eight pixels of greys up to 255, at most 8 * 255 = 2040,
            // which fits in 16 bits.
            int16_t tones[32];
            // Rows are taken as they are stored, not as they are shown. A bitmap byte and its
            // attribute are at the same offset in their halves, so each pair is right without
            // converting the row.
            kernel(bytes.data() + 32 * row, bytes.data() + 6144 + 32 * row, grey, tones);
            for (unsigned c = 0; c < 32; ++c) {
                const uint8_t a = bytes[6144 + 32 * row + c];
                // BRIGHT moves both ink and paper to the upper eight entries.
                const int ink = grey[(a & 7) + (a & 0x40 ? 8 : 0)], paper = grey[((a >> 3) & 7) + (a & 0x40 ? 8 : 0)];
                const int set = __builtin_popcount(bytes[32 * row + c]);
                // With three pixels set, an ink of 200 and a paper of 40, the tone is 3 * 200 + 5
                // * 40 = 800.
                ASSERT_EQ(tones[c], set * ink + (8 - set) * paper) << row << "," << c;
            }
        }
        // The whole measure must come out the same whichever row kernel supplies the tones; the
        // SSE2 form is the reference.
        EXPECT_EQ(stripChangesWith(kernel, bytes.data(), AttributeLayout::Interleaved8x1, settings),
                  stripChangesWith(stripToneRowSse2, bytes.data(), AttributeLayout::Interleaved8x1, settings));
    }    if (!cpuHasAvx2()) return;
    // stripChangesAvx2 is a separate routine for the whole picture, so it is compared in each
    // layout that has an attribute for every pixel line. The return before this loop keeps it from
    // running without AVX2.
    for (AttributeLayout layout : {AttributeLayout::RowOrder8x1, AttributeLayout::Interleaved8x1, AttributeLayout::Linear8x1})
        EXPECT_EQ(stripChangesAvx2(bytes.data(), layout, settings),
                  stripChangesWith(stripToneRowSse2, bytes.data(), layout, settings));
}

// Counts below, at and around the vector width: each pixel takes its
// index's entry, and nothing is written past the last.
template <class LookUp>
void expectEachIndexsEntry(LookUp lookUp, const std::vector<uint8_t>& indexes, const uint32_t* table) {
    // A count of 0 must write nothing, and 31, 33, 63 and 65 leave a remainder or no full vector
    // of 32 or 64 indexes, so the code for the rest is tried as well.
    for (size_t count : {size_t(0), size_t(31), size_t(32), size_t(33), size_t(63), size_t(64), size_t(65), indexes.size()}) {
        // One entry more than asked for stands behind the output, and its filling shows a write
        // that goes too far.
        std::vector<uint32_t> out(count + 1, 0xDEADBEEF);
        lookUp(indexes.data(), count, table, out.data());
        int wrong = 0;
        for (size_t i = 0; i < count; ++i) wrong += out[i] != table[indexes[i]];
        EXPECT_EQ(wrong, 0) << count;
        EXPECT_EQ(out[count], 0xDEADBEEFu) << "wrote past the end, count " << count;
    }
}

// Table entries with a top byte.
TEST(SimdKernels, ColourLookupTakesEachIndexsEntry) {
    uint32_t table[16];
    // The top byte differs from entry to entry, so losing it is noticed. Entry 15 overflows 32
    // bits, which is well defined for unsigned numbers: it wraps to 0x10000000 and becomes
    // 0x100F1E2D.
    for (uint32_t i = 0; i < 16; ++i) table[i] = 0x11000000u * (i + 1) + 0x010203u * i;
    std::vector<uint8_t> indexes = randomBytes(PicturePixels + 7, 41);
    // The table has 16 entries, so a larger index would read past its end.
    for (auto& index : indexes) index &= 15;
    for (auto lookUp : kernelsOfThisProcessor(lookUpColoursSse2, lookUpColoursAvx2))
        expectEachIndexsEntry(lookUp, indexes, table);
    if (cpuHasAvx512Bw()) expectEachIndexsEntry(lookUpColoursAvx512, indexes, table);
}

// Two screens' colours mixed from a palette of odd and even channels (the
// mean rounds down), and a table of 256 that is no mix, which must not take
// the mixed path.
TEST(SimdKernels, ColourLookupOfTablesOf256) {
    Settings settings = testSettings();
    TestRandom random{43};
    for (auto& colour : settings.paletteColours) colour = random.next() & 0xFFFFFF;
    uint32_t mixed[256], borderColours[8];
    int32_t count;
    mixedPaletteColours(settings, mixed, count, borderColours);
    // The mixed kernels below rely on this form of table, so the test stops here if the generated
    // one is not recognised.
    ASSERT_TRUE(isMixedTable(mixed, count));
    uint32_t other[256];
    std::memcpy(other, mixed, sizeof other);
    // One changed bit in one entry has to be enough to refuse the short cut, otherwise that entry
    // would be shown in the colour the mix would give it.
    other[0x21] ^= 1;
    EXPECT_FALSE(isMixedTable(other, 256));
    const std::vector<uint8_t> indexes = randomBytes(PicturePixels + 7, 44);
    // Called directly, these kernels get only the table that really is a mix.
    if (cpuHasAvx2()) expectEachIndexsEntry(lookUpMixedColoursAvx2, indexes, mixed);
    if (cpuHasAvx512Bw()) expectEachIndexsEntry(lookUpMixedColoursAvx512, indexes, mixed);
    // lookUpFrameColours chooses the path itself, so it gets both tables. The lambda supplies the
    // table size, which the shared check does not pass on.
    for (const uint32_t* table : {mixed, other})
        expectEachIndexsEntry([&](const uint8_t* in, size_t n, const uint32_t* t, uint32_t* out) {
            lookUpFrameColours(in, n, t, 256, out);
        }, indexes, table);
}

// Any table of 256, with top bytes, by byte permutes and by gathers; and a
// shorter table (64, as ULAplus) whose indexes stay below its size.
TEST(SimdKernels, ColourLookupOfAnyTable) {
    uint32_t table[256];
    TestRandom random{45};
    for (auto& colour : table) colour = uint32_t(random.next()) << 24 | uint32_t(random.next()) << 16 | random.next() << 8 | random.next();
    const std::vector<uint8_t> indexes = randomBytes(PicturePixels + 7, 46);
    // A table with filled top bytes goes to the AVX2 form, which must carry all four bytes of an
    // entry through.
    if (cpuHasAvx2()) expectEachIndexsEntry(lookUp256ColoursAvx2, indexes, table);
    uint32_t noTop[256];  // the usual colours, 0x00RRGGBB: no top plane looked up
    for (int i = 0; i < 256; ++i) noTop[i] = table[i] & 0xFFFFFF;
    for (const uint32_t* colours : {table, noTop}) {
        // This form needs VBMI, a further extension beyond the AVX-512 check used elsewhere, so it
        // has its own test of the processor.
        if (!cpuHasAvx512Vbmi()) break;
        expectEachIndexsEntry([&](const uint8_t* in, size_t n, const uint32_t* t, uint32_t* out) {
            lookUp256ColoursAvx512(in, n, t, 256, out);
        }, indexes, colours);
    }
    // Only 64 entries are declared to the look-up below, so every index has to stay under 64.
    std::vector<uint8_t> low = indexes;
    for (auto& index : low) index &= 63;
    expectEachIndexsEntry([&](const uint8_t* in, size_t n, const uint32_t* t, uint32_t* out) {
        lookUpFrameColours(in, n, t, 64, out);
    }, low, table);
}

// Column-stored Next pictures turned into rows: byte (x, y) of 8-bit
// pictures at x * 256 + y; at 4 bits, each byte two pixels, the left in the
// high nibble. Rows land every scaleY lines.
TEST(SimdKernels, ColumnsTurnedIntoRows) {
    for (const NextLayout* layout : {&Next320, &Next640Palette8}) {
        const std::vector<uint8_t> bytes = randomBytes(layout->bytes, 47);
        // The output holds scaleY lines for each picture row, so its size includes them.
        const size_t shown = size_t(layout->width) * layout->height * layout->scaleY;
        std::vector<ColumnTurner> turners = kernelsOfThisProcessor(turnColumnsSse2, turnColumnsAvx2);
        if (cpuHasAvx512Bw()) turners.push_back(turnColumnsAvx512);
        for (ColumnTurner turn : turners) {
            // In the 4-bit layout no pixel can be 0xEE, so a place the turner skipped always
            // counts as wrong there.
            std::vector<uint8_t> out(shown, 0xEE);
            turn(*layout, bytes.data(), out.data());
            int wrong = 0;
            for (int y = 0; y < layout->height; ++y)
                for (int x = 0; x < layout->width; ++x) {
                    // Columns are 256 bytes apart. At 4 bits two neighbouring pixels share a
                    // column: x = 5 reads column 2 and, being odd, takes the low four bits.
                    const uint8_t byte = bytes[size_t(layout->bitsPerPixel == 8 ? x : x / 2) * 256 + y];
                    const uint8_t want = layout->bitsPerPixel == 8 ? byte : x % 2 ? byte & 15 : byte >> 4;
                    wrong += out[size_t(y) * layout->scaleY * layout->width + x] != want;
                }
            EXPECT_EQ(wrong, 0) << layout->width;
        }
    }
}

// The reference gives the rounded mean of a pixel and its four direct neighbours. Coordinates are
// signed, so that x - 1 at the left edge is -1 and is recognised as outside instead of wrapping to
// a large number.
uint32_t plainSmoothed(const std::vector<uint32_t>& pixels, uint32_t width, uint32_t height, uint32_t outside,
                       int64_t x, int64_t y) {
    auto at = [&](int64_t px, int64_t py) {
        return px < 0 || py < 0 || px >= width || py >= height ? outside : pixels[py * width + px];
    };
    const uint32_t five[5] = {at(x, y), at(x, y - 1), at(x, y + 1), at(x - 1, y), at(x + 1, y)};
    uint32_t result = 0;
    // Only the three colour channels are averaged, so the result's top byte is 0 whatever the
    // source pixels have there.
    for (int shift = 0; shift <= 16; shift += 8) {
        // Starting from 2 rounds to the nearest value: four channels of 10 and one of 13 add up to
        // 53, and (53 + 2) / 5 = 11, where plain division would give 10.
        uint32_t sum = 2;
        for (uint32_t p : five) sum += (p >> shift) & 0xFF;
        result |= (sum / 5) << shift;
    }
    return result;
}

// Sizes below, at and around the vector widths, and full channels (sums of
// 1275 need the exact division) with top bytes set.
TEST(SimdKernels, SmoothingMatchesTheFivePointMean) {
    const SmoothKernels* kernels[] = {&sse2SmoothKernels, &avx2SmoothKernels, &avx512SmoothKernels};
    std::vector<const SmoothKernels*> ofThisProcessor = kernelsOfThisProcessor(kernels[0], kernels[1]);
    if (cpuHasAvx512Bw()) ofThisProcessor.push_back(kernels[2]);
    const struct {
        uint32_t width, height;
    } sizes[] = {{1, 1}, {3, 2}, {4, 4}, {7, 5}, {9, 3}, {16, 2}, {17, 9}, {25, 3}, {33, 4}, {256, 192}};
    TestRandom random{51};
    for (const SmoothKernels* k : ofThisProcessor)
        for (const auto& size : sizes)
            for (int fill = 0; fill < 2; ++fill) {
                std::vector<uint32_t> pixels(size.width * size.height);
                for (auto& p : pixels)
                    p = fill ? 0xFFFFFFFF : random.next() << 24 | random.next() << 16 | random.next() << 8 | random.next();
                // With full channels the surroundings are white too, so pixels on the edge also
                // reach 5 * 255 = 1275. The random case uses a different value in each channel,
                // which shows channels that are mixed up.
                const uint32_t outside = fill ? 0xFFFFFF : 0x7F80FF;
                // The filter works in place, so it gets a copy; the expected values need the
                // neighbours as they were before smoothing.
                std::vector<uint32_t> smoothed = pixels;
                ASSERT_TRUE(smoothFilterWith(*k, smoothed.data(), size.width, size.height, outside));
                int wrong = 0;
                for (uint32_t y = 0; y < size.height; ++y)
                    for (uint32_t x = 0; x < size.width; ++x)
                        wrong += smoothed[y * size.width + x] != plainSmoothed(pixels, size.width, size.height,
                                                                                outside, x, y);
                EXPECT_EQ(wrong, 0) << (k == kernels[2] ? "AVX-512 " : k == kernels[1] ? "AVX2 " : "SSE2 ")
                                    << size.width << "x" << size.height
                                    << (fill ? " full" : " random");
            }
}

// Widths of whole groups of four cells and of groups and a rest; cells
// with one screen and two, attributes shown or not, every view switch.
TEST(SimdKernels, ChrCellsMatchThePixelRule) {
    // A cell has 8 bytes for a bitmap alone, 9 with an attribute after it, and 18 for two such
    // groups of 9.
    for (unsigned cellBytes : {8u, 9u, 18u})
        for (unsigned columns : {1u, 4u, 7u}) {
            const unsigned rows = 2, width = 8 * columns;
            const std::vector<uint8_t> cells = randomBytes(size_t(columns) * rows * cellBytes, 31 + columns);
            // The scalar form stands in the place of the one that always runs, as there is no SSE2
            // form in this pair.
            for (ChrCellDrawer draw : kernelsOfThisProcessor(drawChrCellsScalar, drawChrCellsAvx2))
                for (int switches = 0; switches < 8; ++switches) {
                    const RenderOptions options{(switches & 1) != 0, (switches & 2) != 0, (switches & 4) != 0};
                    Settings settings = testSettings();
                    settings.bwattr = 0x8E;  // flashing, bright: every switch shows
                    // In cells with one screen a pixel cannot exceed 15, so a place left at 0xEE
                    // is noticed.
                    std::vector<uint8_t> out(size_t(width) * 8 * rows, 0xEE);
                    draw(ChrCells{cells.data(), columns, rows, cellBytes}, out.data(), options, settings);
                    int wrong = 0;
                    for (unsigned y = 0; y < 8 * rows; ++y)
                        for (unsigned x = 0; x < width; ++x) {
                            // Cells are stored row by row, each with all its bytes together,
                            // unlike a screen, where bitmap and attributes are apart.
                            const uint8_t* cell = cells.data() + size_t((y / 8) * columns + x / 8) * cellBytes;
                            unsigned want = 0;
                            for (unsigned s = 0; s < (cellBytes == 18 ? 2u : 1u); ++s) {
                                // Each group of nine has its attribute last. Cells without one, or
                                // with attributes hidden, take the attribute from the settings.
                                const uint8_t a = cellBytes != 8 && options.showAttributes ? cell[9 * s + 8]
                                                                                          : settings.bwattr;
                                // BRIGHT, bit 6, becomes bit 3 of both colours: attribute 0x47
                                // gives ink 7 + 8 = 15 and paper 8.
                                unsigned ink = (a & 7) | ((a >> 3) & 8), paper = (a >> 3) & 15;
                                // Inverting and a flashing cell in its second phase each swap the
                                // colours, so both together cancel out.
                                if (options.invert != (options.flashPhase && (a & 0x80))) std::swap(ink, paper);
                                // The first screen fills the low four bits and the second the high
                                // four: colour 2 in the first and 9 in the second make 0x92.
                                want |= ((cell[9 * s + y % 8] >> (7 - x % 8)) & 1 ? ink : paper) << (4 * s);
                            }
                            wrong += out[size_t(y) * width + x] != want;
                        }
                    EXPECT_EQ(wrong, 0) << cellBytes << " bytes, " << columns << " columns, switches " << switches;
                }
        }
}

}  // namespace
