#include "formats/attribute_decoding.h"

#include <cstring>

#include "formats/bit_expansion.h"
#include "formats/row_offset_table.h"
#include "foundation/cpu_features.h"

namespace {

// Inverting and the second flash phase both complement pixel bits, which is
// the same as exchanging ink and paper; doing that on the attributes keeps the
// pixel loops free of switches. Indexes are below 16, so shifting them into
// their field 16 bits at a time never carries into the next byte.
__m128i exchangeMask(__m128i attribute, RenderOptions options) {
    __m128i exchange = options.invert ? _mm_set1_epi8(-1) : _mm_setzero_si128();
    if (options.flashPhase) exchange = _mm_xor_si128(exchange, _mm_cmplt_epi8(attribute, _mm_setzero_si128()));
    return exchange;
}

void expandAttributesSse2(const uint8_t* attributes, RenderOptions options, unsigned fieldShift, RowColours& row) {
    const __m128i lowThreeBits = _mm_set1_epi8(7), lowFourBits = _mm_set1_epi8(15), brightBit = _mm_set1_epi8(8);
    const __m128i shift = _mm_cvtsi32_si128(static_cast<int>(fieldShift));
    for (int half = 0; half < 2; ++half) {
        const __m128i attribute = loadBytes(attributes + 16 * half);
        const __m128i downThree = _mm_srli_epi16(attribute, 3);
        const __m128i ink = _mm_or_si128(_mm_and_si128(attribute, lowThreeBits), _mm_and_si128(downThree, brightBit));
        const __m128i paper = _mm_and_si128(downThree, lowFourBits);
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

void decodeRowSse2(const uint8_t* pixelBytes, const RowColours& row, bool addToField, uint8_t* out) {
    for (int half = 0; half < 2; ++half) {
        __m128i masks[8];
        pixelMasks(loadBytes(pixelBytes + 16 * half), masks);
        for (int i = 0; i < 8; ++i) {
            const int at = 128 * half + 16 * i;
            const __m128i ink = loadBytes(row.ink + at), paper = loadBytes(row.paper + at);
            __m128i value = _mm_xor_si128(paper, _mm_and_si128(_mm_xor_si128(ink, paper), masks[i]));
            if (addToField) value = _mm_or_si128(value, loadBytes(out + at));
            storeBytes(out + at, value);
        }
    }
}

// Works on the attributes already repeated for their eight pixels.
__attribute__((target("avx2"))) void expandAttributesAvx2(const uint8_t* attributes, RenderOptions options,
                                                          unsigned fieldShift, RowColours& row) {
    const __m256i lowThreeBits = _mm256_set1_epi8(7), lowFourBits = _mm256_set1_epi8(15);
    const __m256i brightBit = _mm256_set1_epi8(8), zero = _mm256_setzero_si256();
    const __m128i shift = _mm_cvtsi32_si128(static_cast<int>(fieldShift));
    const __m256i invert = options.invert ? _mm256_set1_epi8(-1) : zero;
    for (int i = 0; i < 8; ++i) {
        const __m256i attribute = repeatFourBytesEightTimes(attributes + 4 * i);
        const __m256i downThree = _mm256_srli_epi16(attribute, 3);
        const __m256i ink =
            _mm256_or_si256(_mm256_and_si256(attribute, lowThreeBits), _mm256_and_si256(downThree, brightBit));
        const __m256i paper = _mm256_and_si256(downThree, lowFourBits);
        __m256i exchange = invert;
        if (options.flashPhase) exchange = _mm256_xor_si256(exchange, _mm256_cmpgt_epi8(zero, attribute));
        const __m256i change = _mm256_and_si256(_mm256_xor_si256(ink, paper), exchange);
        storeBytes32(row.ink + 32 * i, _mm256_sll_epi16(_mm256_xor_si256(ink, change), shift));
        storeBytes32(row.paper + 32 * i, _mm256_sll_epi16(_mm256_xor_si256(paper, change), shift));
    }
}

__attribute__((target("avx2"))) void decodeRowAvx2(const uint8_t* pixelBytes, const RowColours& row,
                                                   bool addToField, uint8_t* out) {
    for (int i = 0; i < 8; ++i) {
        const __m256i ink = loadBytes32(row.ink + 32 * i), paper = loadBytes32(row.paper + 32 * i);
        __m256i value =
            _mm256_xor_si256(paper, _mm256_and_si256(_mm256_xor_si256(ink, paper), pixelMask32(pixelBytes + 4 * i)));
        if (addToField) value = _mm256_or_si256(value, loadBytes32(out + 32 * i));
        storeBytes32(out + 32 * i, value);
    }
}

unsigned attributeRowOffset(AttributeLayout layout, unsigned y) {
    switch (layout) {
        case AttributeLayout::Cell8x8: return (y / 8) * 32;
        case AttributeLayout::RowOrder8x1: return 32 * y;
        case AttributeLayout::Interleaved8x1: return RowOffsetTable[y];
    }
    return 0;
}

}  // namespace

const AttributeKernels sse2AttributeKernels = {expandAttributesSse2, decodeRowSse2};
const AttributeKernels avx2AttributeKernels = {expandAttributesAvx2, decodeRowAvx2};

void decodeAttributedBitmapWith(const AttributeKernels& kernels, const uint8_t* bitmap, const uint8_t* attributes,
                                AttributeLayout layout, uint8_t bwattr, RenderOptions options, unsigned fieldShift,
                                uint8_t* indexPixels) {
    uint8_t sameEverywhere[32];
    std::memset(sameEverywhere, bwattr, sizeof sameEverywhere);
    RowColours row;
    for (unsigned y = 0; y < PictureHeight; ++y) {
        const bool newAttributes = attributes ? (layout != AttributeLayout::Cell8x8 || y % 8 == 0) : y == 0;
        if (newAttributes)
            kernels.expandAttributes(attributes ? attributes + attributeRowOffset(layout, y) : sameEverywhere,
                                     options, fieldShift, row);
        kernels.decodeRow(bitmap + RowOffsetTable[y], row, fieldShift != 0, indexPixels + y * PictureWidth);
    }
}

void decodeAttributedBitmap(const uint8_t* bitmap, const uint8_t* attributes, AttributeLayout layout,
                            uint8_t bwattr, RenderOptions options, unsigned fieldShift, uint8_t* indexPixels) {
    decodeAttributedBitmapWith(cpuHasAvx2() ? avx2AttributeKernels : sse2AttributeKernels, bitmap, attributes,
                               layout, bwattr, options, fieldShift, indexPixels);
}

bool anyFlashBit(const uint8_t* attributes, int count) {
    __m128i any = _mm_setzero_si128();
    int i = 0;
    for (; i + 16 <= count; i += 16) any = _mm_or_si128(any, loadBytes(attributes + i));
    if (_mm_movemask_epi8(any)) return true;
    for (; i < count; ++i)
        if (attributes[i] & 0x80) return true;
    return false;
}

void copyPaletteColours(const Settings& settings, uint32_t* colours, int32_t& colourCount,
                        uint32_t* borderColours) {
    colourCount = 16;
    for (int i = 0; i < 16; ++i) colours[i] = settings.paletteColours[i];
    for (int i = 0; i < 8; ++i) borderColours[i] = settings.paletteColours[i];
}
