/*
 * Turns a one-bit bitmap and its colour attributes into rows of 256 palette indexes, one byte a
 * pixel. Attributes are first expanded to an ink and a paper index for each pixel, then the
 * bitmap's bits choose between the two. Where one row of attributes serves several pixel rows, the
 * expansion is kept in a RowColours and reused; otherwise both steps run together for each row.
 * The same work exists for SSE2, AVX2 and AVX-512, chosen by processor, so a change to the
 * arithmetic belongs in all three. A nonzero field shift ORs the result into pixels already
 * written, so the field at shift 0 must be decoded first.
 */
#include "formats/attribute_decoding.h"

#include <cstring>

#include "formats/bit_expansion.h"
#include "formats/ink_and_paper_avx512.h"
#include "formats/row_offset_table.h"
#include "foundation/cpu_features.h"

namespace {

// Inverting and the second flash phase both complement pixel bits, which is
// the same as exchanging ink and paper; doing that on the attributes keeps the
// pixel loops free of switches. Indexes are below 16, so shifting them into
// their field 16 bits at a time never carries into the next byte.
__m128i exchangeMask(__m128i attribute, RenderOptions options) {
    __m128i exchange = options.invert ? _mm_set1_epi8(-1) : _mm_setzero_si128();
    // As a signed byte, an attribute with bit 7 set is below zero. XOR lets the two options
    // cancel: inverted and in the second flash phase, a flashing cell keeps its own ink and paper.
    if (options.flashPhase) exchange = _mm_xor_si128(exchange, _mm_cmplt_epi8(attribute, _mm_setzero_si128()));
    return exchange;
}

// Works on 16 attributes at a time, which become 128 pixels, so the 32 attributes of a row take
// two halves.
void expandAttributesSse2(const uint8_t* attributes, RenderOptions options, unsigned fieldShift, RowColours& row) {
    const __m128i lowThreeBits = _mm_set1_epi8(7), lowFourBits = _mm_set1_epi8(15), brightBit = _mm_set1_epi8(8);
    const __m128i shift = _mm_cvtsi32_si128(static_cast<int>(fieldShift));
    for (int half = 0; half < 2; ++half) {
        const __m128i attribute = loadBytes(attributes + 16 * half);
        // There is no byte shift, so bits of the neighbouring byte slide in; the masks below
        // remove them. Attribute 0x47 gives 0x08 here, then ink 7 | 8 = 15 and paper 8: bit 6
        // brightens both.
        const __m128i downThree = _mm_srli_epi16(attribute, 3);
        const __m128i ink = _mm_or_si128(_mm_and_si128(attribute, lowThreeBits), _mm_and_si128(downThree, brightBit));
        const __m128i paper = _mm_and_si128(downThree, lowFourBits);
        // The bits in which ink and paper differ, kept only where they are to be exchanged. XORing
        // both with it swaps them: ink 2 and paper 5 differ by 7, and 2 ^ 7 = 5, 5 ^ 7 = 2.
        const __m128i change = _mm_and_si128(_mm_xor_si128(ink, paper), exchangeMask(attribute, options));
        __m128i repeated[2][8];
        repeatEachByteEightTimes(_mm_sll_epi16(_mm_xor_si128(ink, change), shift), repeated[0]);
        repeatEachByteEightTimes(_mm_sll_epi16(_mm_xor_si128(paper, change), shift), repeated[1]);
        for (int i = 0; i < 8; ++i) {
            storeBytes(row.ink + 128 * half + 16 * i, repeated[0][i]);
            storeBytes(row.paper + 128 * half + 16 * i, repeated[1][i]);
        }
    }
}

// Needs `row` filled by an expansion beforehand. With `addToField`, `out` must already hold the
// other field's indexes, in bits this field leaves at zero.
void decodeRowSse2(const uint8_t* pixelBytes, const RowColours& row, bool addToField, uint8_t* out) {
    for (int half = 0; half < 2; ++half) {
        __m128i masks[8];
        pixelMasks(loadBytes(pixelBytes + 16 * half), masks);
        for (int i = 0; i < 8; ++i) {
            const int at = 128 * half + 16 * i;
            const __m128i ink = loadBytes(row.ink + at), paper = loadBytes(row.paper + at);
            // SSE2 has no byte blend. Where the mask is all ones the two papers cancel and ink
            // remains; where it is zero, paper stays.
            __m128i value = _mm_xor_si128(paper, _mm_and_si128(_mm_xor_si128(ink, paper), masks[i]));
            if (addToField) value = _mm_or_si128(value, loadBytes(out + at));
            storeBytes(out + at, value);
        }
    }
}

// The ink and paper of 32 pixels from their four attributes, each already
// repeated for its eight pixels.
struct InkAndPaper32 {
    __m256i ink, paper;
};

__attribute__((target("avx2"))) InkAndPaper32 inkAndPaper32(const uint8_t* fourAttributes, RenderOptions options,
                                                            unsigned fieldShift) {
    // Repeating comes first here, so the steps that follow work on pixels rather than on cells;
    // the arithmetic is that of expandAttributesSse2.
    const __m256i attribute = repeatFourBytesEightTimes(fourAttributes);
    const __m256i downThree = _mm256_srli_epi16(attribute, 3);
    InkAndPaper32 colours{_mm256_or_si256(_mm256_and_si256(attribute, _mm256_set1_epi8(7)),
                                          _mm256_and_si256(downThree, _mm256_set1_epi8(8))),
                          _mm256_and_si256(downThree, _mm256_set1_epi8(15))};
    // With neither option set the exchange mask would be zero and change nothing, so the work is
    // skipped.
    if (options.invert || options.flashPhase) {
        __m256i exchange = options.invert ? _mm256_set1_epi8(-1) : _mm256_setzero_si256();
        // The compare is turned round, zero greater than the attribute, which again finds the
        // bytes with bit 7 set.
        if (options.flashPhase)
            exchange = _mm256_xor_si256(exchange, _mm256_cmpgt_epi8(_mm256_setzero_si256(), attribute));
        const __m256i change = _mm256_and_si256(_mm256_xor_si256(colours.ink, colours.paper), exchange);
        colours = {_mm256_xor_si256(colours.ink, change), _mm256_xor_si256(colours.paper, change)};
    }
    if (fieldShift) {
        const __m128i shift = _mm_cvtsi32_si128(static_cast<int>(fieldShift));
        colours = {_mm256_sll_epi16(colours.ink, shift), _mm256_sll_epi16(colours.paper, shift)};
    }
    return colours;
}

__attribute__((target("avx2"))) void decodePixels32(const uint8_t* fourPixelBytes, InkAndPaper32 colours,
                                                    bool addToField, uint8_t* out) {
    // The blend takes ink where the mask byte's top bit is set, and paper elsewhere.
    __m256i value = _mm256_blendv_epi8(colours.paper, colours.ink, pixelMask32(fourPixelBytes));
    if (addToField) value = _mm256_or_si256(value, loadBytes32(out));
    storeBytes32(out, value);
}

__attribute__((target("avx2"))) void expandAttributesAvx2(const uint8_t* attributes, RenderOptions options,
                                                          unsigned fieldShift, RowColours& row) {
    // Four attributes make 32 pixels, so eight steps fill the 256 entries of ink and of paper.
    for (int i = 0; i < 8; ++i) {
        const InkAndPaper32 colours = inkAndPaper32(attributes + 4 * i, options, fieldShift);
        storeBytes32(row.ink + 32 * i, colours.ink);
        storeBytes32(row.paper + 32 * i, colours.paper);
    }
}

__attribute__((target("avx2"))) void decodeRowAvx2(const uint8_t* pixelBytes, const RowColours& row,
                                                   bool addToField, uint8_t* out) {
    for (int i = 0; i < 8; ++i)
        decodePixels32(pixelBytes + 4 * i, {loadBytes32(row.ink + 32 * i), loadBytes32(row.paper + 32 * i)},
                       addToField, out + 32 * i);
}

// A row whose attributes serve it alone: nothing is kept for the next row.
__attribute__((target("avx2"))) void decodeRowOwnAttributesAvx2(const uint8_t* pixelBytes,
                                                                const uint8_t* attributes, RenderOptions options,
                                                                unsigned fieldShift, uint8_t* out) {
    // The colours go straight from registers into the blend, without a RowColours in memory. A
    // nonzero shift also means that `out` is added to, not overwritten.
    for (int i = 0; i < 8; ++i)
        decodePixels32(pixelBytes + 4 * i, inkAndPaper32(attributes + 4 * i, options, fieldShift), fieldShift != 0,
                       out + 32 * i);
}

// The same 64 pixels at a time: each pixel's bit picks ink or paper through
// a mask register, with no byte compare.
// Eight bytes, each repeated eight times: lane k holds bytes 2k and 2k + 1.
__attribute__((target("avx512f,avx512bw"))) __m512i repeatEightBytesEightTimes(const uint8_t* eightBytes) {
    // The shuffle picks only within its own 16-byte lane. As all eight bytes are broadcast to each
    // lane, indexes 0 to 7 can reach them from everywhere. The aligned load below needs the
    // alignas.
    alignas(64) static constexpr uint8_t Spread[64] = {
        0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3,
        4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7};
    int64_t word;
    std::memcpy(&word, eightBytes, 8);
    return _mm512_shuffle_epi8(_mm512_set1_epi64(word), _mm512_load_si512(Spread));
}

__attribute__((target("avx512f,avx512bw"))) InkAndPaper64 inkAndPaper64(const uint8_t* eightAttributes,
                                                                        RenderOptions options, unsigned fieldShift) {
    return inkAndPaperOfPixels(repeatEightBytesEightTimes(eightAttributes), options, fieldShift);
}

__attribute__((target("avx512f,avx512bw"))) void decodePixels64(const uint8_t* eightPixelBytes, InkAndPaper64 colours,
                                                               bool addToField, uint8_t* out) {
    // In memory order the constant's bytes run 0x80, 0x40, down to 0x01, so each copy of a pixel
    // byte is tested for one bit, the leftmost pixel being bit 7. A byte 0x81 sets the first and
    // last of its eight mask bits.
    const __mmask64 set = _mm512_test_epi8_mask(repeatEightBytesEightTimes(eightPixelBytes),
                                                _mm512_set1_epi64(0x0102040810204080));
    // A set mask bit takes the last operand, ink.
    __m512i value = _mm512_mask_blend_epi8(set, colours.paper, colours.ink);
    if (addToField) value = _mm512_or_si512(value, _mm512_loadu_si512(out));
    _mm512_storeu_si512(out, value);
}

__attribute__((target("avx512f,avx512bw"))) void expandAttributesAvx512(const uint8_t* attributes,
                                                                       RenderOptions options, unsigned fieldShift,
                                                                       RowColours& row) {
    // Eight attributes make 64 pixels, so four steps complete the row.
    for (int i = 0; i < 4; ++i) {
        const InkAndPaper64 colours = inkAndPaper64(attributes + 8 * i, options, fieldShift);
        _mm512_storeu_si512(row.ink + 64 * i, colours.ink);
        _mm512_storeu_si512(row.paper + 64 * i, colours.paper);
    }
}

__attribute__((target("avx512f,avx512bw"))) void decodeRowAvx512(const uint8_t* pixelBytes, const RowColours& row,
                                                                bool addToField, uint8_t* out) {
    for (int i = 0; i < 4; ++i)
        decodePixels64(pixelBytes + 8 * i,
                       {_mm512_loadu_si512(row.ink + 64 * i), _mm512_loadu_si512(row.paper + 64 * i)}, addToField,
                       out + 64 * i);
}

__attribute__((target("avx512f,avx512bw"))) void decodeRowOwnAttributesAvx512(const uint8_t* pixelBytes,
                                                                             const uint8_t* attributes,
                                                                             RenderOptions options,
                                                                             unsigned fieldShift, uint8_t* out) {
    for (int i = 0; i < 4; ++i)
        decodePixels64(pixelBytes + 8 * i, inkAndPaper64(attributes + 8 * i, options, fieldShift), fieldShift != 0,
                       out + 64 * i);
}

void decodeRowOwnAttributesSse2(const uint8_t* pixelBytes, const uint8_t* attributes, RenderOptions options,
                                unsigned fieldShift, uint8_t* out) {
    // Unlike the wider versions, this one passes through a RowColours on the stack, used for this
    // row only.
    RowColours row;
    expandAttributesSse2(attributes, options, fieldShift, row);
    decodeRowSse2(pixelBytes, row, fieldShift != 0, out);
}

}  // namespace

// Only Linear8x1 stores its pixel rows from top to bottom, 32 bytes each. The other layouts read
// RowOffsetTable, which must have been filled by then.
unsigned bitmapRowOffset(AttributeLayout layout, unsigned y) {
    return layout == AttributeLayout::Linear8x1 ? 32 * y : RowOffsetTable[y];
}

// The byte offset of the 32 attributes that colour pixel row `y`. Integer division makes
// neighbouring rows share them: in RowOrder8x2, rows 4 and 5 both give 64.
unsigned attributeRowOffset(AttributeLayout layout, unsigned y) {
    switch (layout) {
        case AttributeLayout::Cell8x8: return (y / 8) * 32;
        case AttributeLayout::RowOrder8x1:
        case AttributeLayout::Linear8x1: return 32 * y;
        case AttributeLayout::Interleaved8x1: return RowOffsetTable[y];
        case AttributeLayout::RowOrder8x2: return (y / 2) * 32;
        case AttributeLayout::RowOrder8x4: return (y / 4) * 32;
        case AttributeLayout::Tables8x4: return ((y % 8) / 4) * CellAttributeBytes + (y / 8) * 32;
    }
    return 0;
}

// The order is expandAttributes, decodeRow, decodeRowOwnAttributes. The AVX2 and AVX-512 sets may
// only be called on a processor that has those instructions.
const AttributeKernels sse2AttributeKernels = {expandAttributesSse2, decodeRowSse2, decodeRowOwnAttributesSse2};
const AttributeKernels avx2AttributeKernels = {expandAttributesAvx2, decodeRowAvx2, decodeRowOwnAttributesAvx2};
const AttributeKernels avx512AttributeKernels = {expandAttributesAvx512, decodeRowAvx512,
                                                 decodeRowOwnAttributesAvx512};

// Null `attributes` colours the whole picture with `bwattr`, while `layout` still says where the
// pixel rows are. Each row writes 256 bytes at `rowStride` steps, so a smaller stride would make
// rows overwrite each other.
void decodeAttributedBitmapWith(const AttributeKernels& kernels, const uint8_t* bitmap, const uint8_t* attributes,
                                AttributeLayout layout, uint8_t bwattr, RenderOptions options, unsigned fieldShift,
                                uint8_t* indexPixels, uint32_t rowStride) {
    uint8_t sameEverywhere[32];
    std::memset(sameEverywhere, bwattr, sizeof sameEverywhere);
    // Not initialised: row 0 meets the refill condition below in both cases, so it is filled
    // before decodeRow first reads it.
    RowColours row;
    for (unsigned y = 0; y < PictureHeight; ++y) {
        const uint8_t* pixelBytes = bitmap + bitmapRowOffset(layout, y);
        uint8_t* out = indexPixels + y * rowStride;
        // These layouts change attributes within a cell, down to each row, so they are expanded
        // afresh for every row.
        if (attributes && layout != AttributeLayout::Cell8x8) {
            kernels.decodeRowOwnAttributes(pixelBytes, attributes + attributeRowOffset(layout, y), options,
                                           fieldShift, out);
            continue;
        }
        // Cell attributes serve eight rows; the user's one attribute all of them.
        if (attributes ? y % 8 == 0 : y == 0)
            kernels.expandAttributes(attributes ? attributes + attributeRowOffset(layout, y) : sameEverywhere,
                                     options, fieldShift, row);
        kernels.decodeRow(pixelBytes, row, fieldShift != 0, out);
    }
}

const AttributeKernels& bestAttributeKernels() {
    // The widest set the processor supports is taken, with SSE2 as the fallback.
    return cpuHasAvx512Bw() ? avx512AttributeKernels : cpuHasAvx2() ? avx2AttributeKernels : sse2AttributeKernels;
}

void decodeAttributedBitmap(const uint8_t* bitmap, const uint8_t* attributes, AttributeLayout layout,
                            uint8_t bwattr, RenderOptions options, unsigned fieldShift, uint8_t* indexPixels,
                            uint32_t rowStride) {
    decodeAttributedBitmapWith(bestAttributeKernels(), bitmap, attributes, layout, bwattr, options, fieldShift,
                               indexPixels, rowStride);
}

// Tells whether at least one attribute has bit 7 set; a count of 0 gives false.
bool anyFlashBit(const uint8_t* attributes, int count) {
    __m128i any = _mm_setzero_si128();
    int i = 0;
    // ORing keeps a bit 7 seen in an earlier block, so one test after the loop is enough. For 20
    // attributes this covers 16 and the loop below the last 4.
    for (; i + 16 <= count; i += 16) any = _mm_or_si128(any, loadBytes(attributes + i));
    if (_mm_movemask_epi8(any)) return true;
    for (; i < count; ++i)
        if (attributes[i] & 0x80) return true;
    return false;
}

// The caller's arrays must hold 16 colours and 8 border colours. The border gets only the first
// half of the palette, the indexes without the bright bit.
void copyPaletteColours(const Settings& settings, uint32_t* colours, int32_t& colourCount,
                        uint32_t* borderColours) {
    colourCount = 16;
    for (int i = 0; i < 16; ++i) colours[i] = settings.paletteColours[i];
    for (int i = 0; i < 8; ++i) borderColours[i] = settings.paletteColours[i];
}
