/*
 * Recognises CHR$ pictures and draws their cells as pixel indexes. detect checks that the file
 * size matches the header exactly, and the other methods read the header and cells again without
 * further checks, so they depend on it having accepted the data. render fills the palette and
 * hands the cells to one of two drawers with the same signature, chosen by processor. The scalar
 * one goes cell by cell; the AVX2 one takes four cells at a time and leaves the last columns of a
 * row to the scalar row routine.
 */
#include "formats/format_chr.h"

#include <cstring>

#include "formats/attribute_decoding.h"
#include "formats/bit_expansion.h"
#include "formats/format_gigascreen.h"
#include "foundation/cpu_features.h"

namespace {

constexpr size_t HeaderBytes = 7;

bool isSignature(const uint8_t* bytes) {
    const char signature[] = "chr$";
    // ORing with 0x20 folds the letters to lower case. The dollar sign is compared as it stands,
    // since with the same folding a byte of 0x04 would pass for it.
    for (int i = 0; i < 4; ++i)
        if ((i < 3 ? bytes[i] | 0x20 : bytes[i]) != signature[i]) return false;
    return true;
}

// A cell's ink and paper indexes, after the view switches, in all eight
// bytes and shifted into the field of its screen.
void cellColours(uint8_t attribute, RenderOptions options, unsigned shift, uint64_t& inks, uint64_t& papers) {
    // Bit 6 brightens both colours, so it becomes bit 3 of each index: attribute 0x47 gives ink 15
    // and paper 8.
    uint8_t ink = static_cast<uint8_t>((attribute & 7) | ((attribute >> 3) & 8));
    uint8_t paper = static_cast<uint8_t>((attribute >> 3) & 15);
    // Inversion and the second phase of a flashing cell each swap the colours, so when both apply
    // they cancel out.
    if (options.invert != (options.flashPhase && (attribute & 0x80))) {
        const uint8_t swap = ink;
        ink = paper;
        paper = swap;
    }
    // Multiplying by 0x01 in each byte repeats the index eight times. An index is at most 15 and
    // the shift at most 4, so the value still fits its byte.
    inks = 0x0101010101010101u * uint8_t(ink << shift);
    papers = 0x0101010101010101u * uint8_t(paper << shift);
}

uint8_t cellAttribute(const ChrCells& picture, const uint8_t* cell, unsigned screen, RenderOptions options,
                      const Settings& settings) {
    // Each nine-byte part of a cell ends with its attribute. Cells of eight bytes have none, and
    // reading there would hit the next cell, so they take the fixed attribute, as does a view with
    // attributes hidden.
    return picture.cellBytes != 8 && options.showAttributes ? cell[9 * screen + 8] : settings.bwattr;
}

// The cells of one row from column `first` on.
template <unsigned Screens>
void drawRowCells(const ChrCells& picture, unsigned row, unsigned first, uint8_t* indexPixels, RenderOptions options,
                  const Settings& settings) {
    const size_t width = 8 * picture.columns;
    const uint8_t* cell = picture.cells + (size_t(row) * picture.columns + first) * picture.cellBytes;
    uint8_t* out = indexPixels + 8 * row * width + 8 * first;
    for (unsigned column = first; column < picture.columns; ++column, cell += picture.cellBytes, out += 8) {
        // Both screens' eight pixels of a line made together and stored once.
        uint64_t inks[Screens], papers[Screens];
        for (unsigned screen = 0; screen < Screens; ++screen)
            cellColours(cellAttribute(picture, cell, screen, options, settings), options, 4 * screen, inks[screen],
                        papers[screen]);
        for (unsigned line = 0; line < 8; ++line) {
            uint64_t pixels = 0;
            for (unsigned screen = 0; screen < Screens; ++screen) {
                const uint64_t mask = byteMasks.of[cell[9 * screen + line]];
                // The mask takes ink where its bits are set and paper elsewhere. The screens
                // occupy separate nibbles, so OR joins them: 2 from the first and 5 from the
                // second make 0x52.
                pixels |= (inks[screen] & mask) | (papers[screen] & ~mask);
            }
            std::memcpy(out + line * width, &pixels, 8);
        }
    }
}

template <unsigned Screens>
void drawCellsScalar(const ChrCells& picture, uint8_t* indexPixels, RenderOptions options, const Settings& settings) {
    for (unsigned row = 0; row < picture.rows; ++row) drawRowCells<Screens>(picture, row, 0, indexPixels, options, settings);
}

void drawCellsScalarKernel(const ChrCells& picture, uint8_t* indexPixels, RenderOptions options,
                           const Settings& settings) {
    (picture.cellBytes == 18 ? drawCellsScalar<2> : drawCellsScalar<1>)(picture, indexPixels, options, settings);
}

// Four cells side by side make one 32-pixel store a line: the four cells'
// eight bytes are loaded once, each line's byte of each spread over its
// cell's eight pixels as masks, which pick the cell's ink over its paper.
// Each cell's ink and paper (after the view's switches) from its attribute
// repeated over its eight bytes, shifted into the screen's field.
__attribute__((target("avx2"))) void cellColours32(__m256i attributes, RenderOptions options, unsigned shift,
                                                   __m256i& inks, __m256i& papers) {
    const __m256i high = _mm256_srli_epi16(attributes, 3);  // bits from the next byte land above bit 4
    __m256i ink = _mm256_or_si256(_mm256_and_si256(attributes, _mm256_set1_epi8(7)),
                                  _mm256_and_si256(high, _mm256_set1_epi8(8)));
    __m256i paper = _mm256_and_si256(high, _mm256_set1_epi8(15));
    const __m256i flashBit = _mm256_set1_epi8(char(0x80));
    __m256i swap = options.flashPhase ? _mm256_cmpeq_epi8(_mm256_and_si256(attributes, flashBit), flashBit)
                                      : _mm256_setzero_si256();
    // Flipping the whole swap mask gives the same cancelling of inversion and flash as the scalar
    // cellColours.
    if (options.invert) swap = _mm256_xor_si256(swap, _mm256_set1_epi8(-1));
    inks = _mm256_blendv_epi8(ink, paper, swap);
    papers = _mm256_blendv_epi8(paper, ink, swap);
    // Indexes are below 16: a shift of the 16-bit lanes moves no bit into the next byte.
    inks = _mm256_sll_epi16(inks, _mm_cvtsi32_si128(int(shift)));
    papers = _mm256_sll_epi16(papers, _mm_cvtsi32_si128(int(shift)));
}

template <unsigned Screens>
__attribute__((target("avx2"))) void drawCellsAvx2(const ChrCells& picture, uint8_t* indexPixels,
                                                   RenderOptions options, const Settings& settings) {
    const size_t width = 8 * picture.columns;
    const unsigned step = picture.cellBytes;
    // Up to three columns are left over when the width is not a multiple of four; drawRowCells
    // finishes them below.
    const unsigned groups = picture.columns / 4;
    // The byte shuffle works inside each 128-bit half, and each half holds two cells of eight
    // lines. Indexes 0 and 8 therefore name the top line of the first and second cell of a half.
    const __m256i firstLine = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 8, 8, 8, 8, 8, 8,  //
                                               0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 8, 8, 8, 8, 8, 8);
    // The lowest byte in memory is the leftmost pixel and holds 0x80, so that pixel tests the top
    // bit of the line's byte.
    const __m256i bitOfPixel = _mm256_set1_epi64x(0x0102040810204080);
    // The four attributes are repeated in both halves before this shuffle, which is why the upper
    // half can pick bytes 2 and 3.
    const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,  //
                                            2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
    const bool attributes = picture.cellBytes != 8 && options.showAttributes;
    for (unsigned row = 0; row < picture.rows; ++row) {
        const uint8_t* cell = picture.cells + size_t(row) * picture.columns * step;
        uint8_t* out = indexPixels + 8 * row * width;
        for (unsigned group = 0; group < groups; ++group, cell += 4 * step, out += 32) {
            __m256i papers = _mm256_setzero_si256(), inkChanges[Screens], lines[Screens];
            for (unsigned screen = 0; screen < Screens; ++screen) {
                int64_t cellLines[4];
                for (unsigned c = 0; c < 4; ++c) std::memcpy(&cellLines[c], cell + c * step + 9 * screen, 8);
                lines[screen] = _mm256_setr_epi64x(cellLines[0], cellLines[1], cellLines[2], cellLines[3]);
                const uint8_t* at = cell + 9 * screen + 8;
                // Gathers the attributes of the four cells, the first in the lowest byte, matching
                // the order in which their pixels are stored.
                const uint32_t word = attributes ? at[0] | uint32_t(at[step]) << 8 | uint32_t(at[2 * step]) << 16 |
                                                       uint32_t(at[3 * step]) << 24
                                                 : 0x01010101u * settings.bwattr;
                __m256i inks, cellPapers;
                cellColours32(_mm256_shuffle_epi8(_mm256_set1_epi32(int32_t(word)), spread), options, 4 * screen,
                              inks, cellPapers);
                papers = _mm256_or_si256(papers, cellPapers);
                // Holds the bits in which ink differs from paper, so XOR with it under a mask
                // turns paper into ink. With ink 7 and paper 2 the change is 5, and 2 ^ 5 = 7. The
                // other screen's nibble is zero here and stays untouched.
                inkChanges[screen] = _mm256_xor_si256(inks, cellPapers);
            }
            for (unsigned line = 0; line < 8; ++line) {
                __m256i pixels = papers;
                const __m256i pick = _mm256_add_epi8(firstLine, _mm256_set1_epi8(char(line)));
                for (unsigned screen = 0; screen < Screens; ++screen) {
                    const __m256i repeated = _mm256_shuffle_epi8(lines[screen], pick);
                    const __m256i mask = _mm256_cmpeq_epi8(_mm256_and_si256(repeated, bitOfPixel), bitOfPixel);
                    pixels = _mm256_xor_si256(pixels, _mm256_and_si256(mask, inkChanges[screen]));
                }
                storeBytes32(out + line * width, pixels);
            }
        }
        // Starts at the first column no group covered; when the width divides by four its loop
        // does nothing.
        drawRowCells<Screens>(picture, row, 4 * groups, indexPixels, options, settings);
    }
}

void drawCellsAvx2Kernel(const ChrCells& picture, uint8_t* indexPixels, RenderOptions options,
                         const Settings& settings) {
    (picture.cellBytes == 18 ? drawCellsAvx2<2> : drawCellsAvx2<1>)(picture, indexPixels, options, settings);
}

}  // namespace

// The header's extern declarations give these constants external linkage; const alone would keep
// them private to this source.
const ChrCellDrawer drawChrCellsScalar = drawCellsScalarKernel;
const ChrCellDrawer drawChrCellsAvx2 = drawCellsAvx2Kernel;

bool Format_Chr::mayTake(const uint8_t* bytes, size_t count) { return count >= HeaderBytes && isSignature(bytes); }

Status Format_Chr::detect(const Settings&, int32_t& score) {
    score = 0;
    if (!mayTake(data, size)) return statusOk;
    const unsigned cellBytes = data[6];
    if (cellBytes != 8 && cellBytes != 9 && cellBytes != 18) return statusOk;
    // An empty picture is refused, and the exact size keeps the later loops inside the data. 32 x
    // 24 cells of nine bytes need 7 + 6912 = 6919.
    if (data[4] == 0 || data[5] == 0 || size != HeaderBytes + size_t(data[4]) * data[5] * cellBytes) return statusOk;
    score = 20;
    return statusOk;
}

void Format_Chr::dimensions(int32_t& width, int32_t& height) const {
    width = 8 * data[4];
    height = 8 * data[5];
}

int32_t Format_Chr::borderHint() const { return data[6] == 18 ? BorderHintTwoFields : BorderHintPlainIndexes; }

bool Format_Chr::hasFlash(RenderOptions options, const Settings& settings) const {
    if (!options.showAttributes || data[6] == 8) return (settings.bwattr & 0x80) != 0;
    // A step of nine visits the attribute of each cell, and both attributes of an 18-byte cell,
    // because that is two nine-byte parts.
    for (size_t at = HeaderBytes + 8; at < size; at += 9)
        if (data[at] & 0x80) return true;
    return false;
}

void Format_Chr::render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours,
                        RenderOptions options, const Settings& settings) const {
    const unsigned columns = data[4], rows = data[5], cellBytes = data[6];
    const unsigned screens = cellBytes == 18 ? 2 : 1;
    if (screens == 2)
        mixedPaletteColours(settings, colours, colourCount, borderColours);
    else
        copyPaletteColours(settings, colours, colourCount, borderColours);
    // The picture points into the file data without a copy, so it may not outlive it.
    const ChrCells picture{data + HeaderBytes, columns, rows, cellBytes};
    (cpuHasAvx2() ? drawChrCellsAvx2 : drawChrCellsScalar)(picture, indexPixels, options, settings);
}
