/*
 * Measures how strongly the tones of a picture's 8-pixel strips change from one row to the next
 * under a given layout, and supplies the colours multicolour pictures are shown in. The palette is
 * first reduced to 16 grey levels; each row then becomes 32 tones, which are compared with those
 * of the row above. stripChanges picks between a path through a row kernel and two tone buffers,
 * and an AVX2 path that keeps both rows in registers. Both use the same tone formula, so their
 * totals can be compared.
 */
#include "formats/multicolor.h"

#include <immintrin.h>

#include <cstdint>
#include <cstdlib>

#include "foundation/cpu_features.h"

// The weights add up to 7 and the added 3 rounds to nearest, so white stays 255 and the result
// fits a byte. Pure red gives (510 + 3) / 7 = 73.
uint8_t luminance(uint32_t colour) {
    const uint32_t r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    return static_cast<uint8_t>((b + 2 * r + 4 * g + 3) / 7);
}

namespace {

constexpr uint8_t bitsSet(unsigned byte) { return byte ? uint8_t((byte & 1) + bitsSet(byte >> 1)) : 0; }

// Filled at compile time through bitsSet, so looking up a bitmap byte costs one load and needs no
// set-up call.
struct BitCounts {
    uint8_t of[256];
    constexpr BitCounts() : of() {
        for (unsigned i = 0; i < 256; ++i) of[i] = bitsSet(i);
    }
};
constexpr BitCounts bitCounts;

void stripToneRowPlain(const uint8_t* bitmap, const uint8_t* attributes, const uint8_t* grey, int16_t* tones) {
    for (int c = 0; c < 32; ++c) {
        // Attribute bit 6 moves to bit 3, where it selects the upper eight greys for ink and paper
        // alike. Attribute 0x47 gives ink 15 and paper 8; bit 7 is ignored.
        const unsigned a = attributes[c], bright = (a >> 3) & 8;
        const int ink = grey[(a & 7) | bright], paper = grey[((a >> 3) & 7) | bright];
        // Equals set * ink + (8 - set) * paper with one multiplication. With ink 200, paper 40 and
        // 3 pixels set: 320 + 3 * 160 = 800. The result stays within 0 to 2040.
        tones[c] = static_cast<int16_t>(8 * paper + bitCounts.of[bitmap[c]] * (ink - paper));
    }
}

// 16 tones: 8 paper + set (ink - paper), in 16 bits.
__attribute__((target("avx2"))) __m256i tonesOf(__m128i ink8, __m128i paper8, __m128i set8) {
    const __m256i ink16 = _mm256_cvtepu8_epi16(ink8), paper16 = _mm256_cvtepu8_epi16(paper8);
    // Ink minus paper may be negative, but the product is at least -8 * 255, so the low 16 bits
    // hold it exactly.
    return _mm256_add_epi16(_mm256_slli_epi16(paper16, 3),
                            _mm256_mullo_epi16(_mm256_cvtepu8_epi16(set8), _mm256_sub_epi16(ink16, paper16)));
}

// A row's 32 tones as two vectors of 16: the 16 grey levels and the bit
// counts of nibbles as byte shuffles; 8-bit shifts done on 16-bit lanes and
// masked.
struct RowTones {
    __m256i low, high;
};

__attribute__((target("avx2"))) RowTones rowTonesAvx2(const uint8_t* bitmap, const uint8_t* attributes, __m256i greys) {
    // The table stands there twice because the byte shuffle looks up within each 128-bit half
    // separately.
    const __m256i nibbleBits = _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4,  //
                                                0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4);
    const __m256i seven = _mm256_set1_epi8(7), eight = _mm256_set1_epi8(8), nibble = _mm256_set1_epi8(0x0F);
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(attributes));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bitmap));
    // The shift brings the neighbouring byte's low bits into bits 5 to 7 of each even byte. Only
    // bits 0 to 3 are used below, through the masks 7 and 8, so they do no harm.
    const __m256i a3 = _mm256_srli_epi16(a, 3);
    const __m256i bright = _mm256_and_si256(a3, eight);
    // The index never exceeds 15, so bit 7, which would make the shuffle return zero, is clear.
    // `greys` must hold the 16 levels in both halves.
    const __m256i ink = _mm256_shuffle_epi8(greys, _mm256_or_si256(_mm256_and_si256(a, seven), bright));
    const __m256i paper = _mm256_shuffle_epi8(greys, _mm256_or_si256(_mm256_and_si256(a3, seven), bright));
    const __m256i set =
        _mm256_add_epi8(_mm256_shuffle_epi8(nibbleBits, _mm256_and_si256(b, nibble)),
                        _mm256_shuffle_epi8(nibbleBits, _mm256_and_si256(_mm256_srli_epi16(b, 4), nibble)));
    // Widening half by half keeps the strips in order: low holds strips 0 to 15, high 16 to 31.
    return {tonesOf(_mm256_castsi256_si128(ink), _mm256_castsi256_si128(paper), _mm256_castsi256_si128(set)),
            tonesOf(_mm256_extracti128_si256(ink, 1), _mm256_extracti128_si256(paper, 1),
                    _mm256_extracti128_si256(set, 1))};
}

__attribute__((target("avx2"))) __m256i greysInBothLanes(const uint8_t* grey) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(grey)));
}

__attribute__((target("avx2"))) void stripToneRowAvx2Kernel(const uint8_t* bitmap, const uint8_t* attributes,
                                                            const uint8_t* grey, int16_t* tones) {
    const RowTones row = rowTonesAvx2(bitmap, attributes, greysInBothLanes(grey));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(tones), row.low);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(tones + 16), row.high);
}

// A row adds at most 32 * 2040 = 65280, so the 191 row pairs of a picture fit easily in 32 bits.
uint32_t rowChangePlain(const int16_t* a, const int16_t* b) {
    uint32_t total = 0;
    for (int c = 0; c < 32; ++c) total += static_cast<uint32_t>(std::abs(a[c] - b[c]));
    return total;
}

void greyLevels(const Settings& settings, uint8_t* grey) {
    for (int i = 0; i < 16; ++i) grey[i] = luminance(settings.paletteColours[i]);
}

}  // namespace

// The baseline kernel is the scalar loop itself; it must give the same tones as the AVX2 one.
const StripToneRowKernel stripToneRowSse2 = stripToneRowPlain;
const StripToneRowKernel stripToneRowAvx2 = stripToneRowAvx2Kernel;

uint32_t stripChangesWith(StripToneRowKernel rowKernel, const uint8_t* data, AttributeLayout layout,
                          const Settings& settings) {
    alignas(16) uint8_t grey[16];
    greyLevels(settings, grey);
    // Two buffers take turns by the parity of y, so the row above is still intact while the
    // current one is written.
    int16_t rows[2][32];
    uint32_t total = 0;
    for (unsigned y = 0; y < PictureHeight; ++y) {
        int16_t* tones = rows[y & 1];
        const int16_t* above = rows[(y & 1) ^ 1];
        // Bitmap and attributes have offsets of their own for each pixel row, and the attributes
        // begin right after the bitmap.
        rowKernel(data + bitmapRowOffset(layout, y), data + BitmapBytes + attributeRowOffset(layout, y), grey, tones);
        // Row 0 has nothing above it, and the other buffer is not yet filled then.
        if (y > 0) total += rowChangePlain(tones, above);
    }
    return total;
}

// The tones of a row and the one above stay in registers; their differences
// fit 16 bits (tones differ by at most 8 * 255) and are summed in 32.
__attribute__((target("avx2"))) uint32_t stripChangesAvx2(const uint8_t* data, AttributeLayout layout,
                                                          const Settings& settings) {
    alignas(16) uint8_t grey[16];
    greyLevels(settings, grey);
    const __m256i greys = greysInBothLanes(grey), ones = _mm256_set1_epi16(1);
    // Row 0 is prepared ahead of the loop, which can then compare from its first pass on.
    RowTones above = rowTonesAvx2(data + bitmapRowOffset(layout, 0), data + BitmapBytes + attributeRowOffset(layout, 0), greys);
    __m256i sum = _mm256_setzero_si256();
    for (unsigned y = 1; y < PictureHeight; ++y) {
        const RowTones row =
            rowTonesAvx2(data + bitmapRowOffset(layout, y), data + BitmapBytes + attributeRowOffset(layout, y), greys);
        // Multiplying by ones adds neighbouring 16-bit differences into 32-bit sums. Each sum
        // gains at most 2 * 4080 a row, far from overflowing over the picture.
        sum = _mm256_add_epi32(sum, _mm256_madd_epi16(_mm256_abs_epi16(_mm256_sub_epi16(row.low, above.low)), ones));
        sum = _mm256_add_epi32(sum, _mm256_madd_epi16(_mm256_abs_epi16(_mm256_sub_epi16(row.high, above.high)), ones));
        above = row;
    }
    // Eight sums are folded to four, then two, then one: 0x4E swaps the 64-bit halves, 0xB1 the
    // neighbours within each.
    const __m128i four = _mm_add_epi32(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
    const __m128i two = _mm_add_epi32(four, _mm_shuffle_epi32(four, 0x4E));
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_add_epi32(two, _mm_shuffle_epi32(two, 0xB1))));
}

uint32_t stripChanges(const uint8_t* data, AttributeLayout layout, const Settings& settings) {
    return cpuHasAvx2() ? stripChangesAvx2(data, layout, settings) : stripChangesWith(stripToneRowSse2, data, layout, settings);
}

// Starts from the palette's colours and returns early if they are to be kept. Otherwise the first
// 16 entries are replaced by greys, while colourCount stays as copyPaletteColours left it.
void multicolorColours(const Settings& settings, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours) {
    copyPaletteColours(settings, colours, colourCount, borderColours);
    if (settings.multicolorInColor) return;
    // The multiplication repeats the level in all three channels: 0x49 becomes 0x494949.
    for (int i = 0; i < 16; ++i) colours[i] = luminance(colours[i]) * 0x010101u;
    // Must follow the loop above, so that the border gets the greys and not the palette's colours.
    for (int i = 0; i < 8; ++i) borderColours[i] = colours[i];
}
