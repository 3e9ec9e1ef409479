#include "formats/multicolor.h"

#include <immintrin.h>

#include <cstdint>
#include <cstdlib>

#include "foundation/cpu_features.h"

uint8_t luminance(uint32_t colour) {
    const uint32_t r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    return static_cast<uint8_t>((b + 2 * r + 4 * g + 3) / 7);
}

namespace {

constexpr uint8_t bitsSet(unsigned byte) { return byte ? uint8_t((byte & 1) + bitsSet(byte >> 1)) : 0; }

struct BitCounts {
    uint8_t of[256];
    constexpr BitCounts() : of() {
        for (unsigned i = 0; i < 256; ++i) of[i] = bitsSet(i);
    }
};
constexpr BitCounts bitCounts;

void stripToneRowPlain(const uint8_t* bitmap, const uint8_t* attributes, const uint8_t* grey, int16_t* tones) {
    for (int c = 0; c < 32; ++c) {
        const unsigned a = attributes[c], bright = (a >> 3) & 8;
        const int ink = grey[(a & 7) | bright], paper = grey[((a >> 3) & 7) | bright];
        tones[c] = static_cast<int16_t>(8 * paper + bitCounts.of[bitmap[c]] * (ink - paper));
    }
}

// 16 tones: 8 paper + set (ink - paper), in 16 bits.
__attribute__((target("avx2"))) __m256i tonesOf(__m128i ink8, __m128i paper8, __m128i set8) {
    const __m256i ink16 = _mm256_cvtepu8_epi16(ink8), paper16 = _mm256_cvtepu8_epi16(paper8);
    return _mm256_add_epi16(_mm256_slli_epi16(paper16, 3),
                            _mm256_mullo_epi16(_mm256_cvtepu8_epi16(set8), _mm256_sub_epi16(ink16, paper16)));
}

// The 16 grey levels and the bit counts of nibbles as byte shuffles; 8-bit
// shifts done on 16-bit lanes and masked.
__attribute__((target("avx2"))) void stripToneRowAvx2Kernel(const uint8_t* bitmap, const uint8_t* attributes,
                                                            const uint8_t* grey, int16_t* tones) {
    const __m256i greys = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(grey)));
    const __m256i nibbleBits = _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4,  //
                                                0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4);
    const __m256i seven = _mm256_set1_epi8(7), eight = _mm256_set1_epi8(8), nibble = _mm256_set1_epi8(0x0F);
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(attributes));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bitmap));
    const __m256i a3 = _mm256_srli_epi16(a, 3);
    const __m256i bright = _mm256_and_si256(a3, eight);
    const __m256i ink = _mm256_shuffle_epi8(greys, _mm256_or_si256(_mm256_and_si256(a, seven), bright));
    const __m256i paper = _mm256_shuffle_epi8(greys, _mm256_or_si256(_mm256_and_si256(a3, seven), bright));
    const __m256i set =
        _mm256_add_epi8(_mm256_shuffle_epi8(nibbleBits, _mm256_and_si256(b, nibble)),
                        _mm256_shuffle_epi8(nibbleBits, _mm256_and_si256(_mm256_srli_epi16(b, 4), nibble)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(tones),
                        tonesOf(_mm256_castsi256_si128(ink), _mm256_castsi256_si128(paper), _mm256_castsi256_si128(set)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(tones + 16),
                        tonesOf(_mm256_extracti128_si256(ink, 1), _mm256_extracti128_si256(paper, 1),
                                _mm256_extracti128_si256(set, 1)));
}

// The sum of |a[c] - b[c]| over a row's 32 tones, 16 at a time.
__attribute__((target("avx2"))) uint32_t rowChangeAvx2(const int16_t* a, const int16_t* b) {
    __m256i sum = _mm256_setzero_si256();
    for (int half = 0; half < 2; ++half) {
        const __m256i difference =
            _mm256_abs_epi16(_mm256_sub_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 16 * half)),
                                              _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 16 * half))));
        sum = _mm256_add_epi32(sum, _mm256_madd_epi16(difference, _mm256_set1_epi16(1)));
    }
    const __m128i four = _mm_add_epi32(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
    const __m128i two = _mm_add_epi32(four, _mm_shuffle_epi32(four, 0x4E));
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_add_epi32(two, _mm_shuffle_epi32(two, 0xB1))));
}

uint32_t rowChangePlain(const int16_t* a, const int16_t* b) {
    uint32_t total = 0;
    for (int c = 0; c < 32; ++c) total += static_cast<uint32_t>(std::abs(a[c] - b[c]));
    return total;
}

}  // namespace

const StripToneRowKernel stripToneRowSse2 = stripToneRowPlain;
const StripToneRowKernel stripToneRowAvx2 = stripToneRowAvx2Kernel;

uint32_t stripChangesWith(StripToneRowKernel rowKernel, const uint8_t* data, AttributeLayout layout,
                          const Settings& settings) {
    alignas(16) uint8_t grey[16];
    for (int i = 0; i < 16; ++i) grey[i] = luminance(settings.paletteColours[i]);
    // Tones differ by at most 8 * 255: their differences fit 16 bits.
    uint32_t (*rowChange)(const int16_t*, const int16_t*) = cpuHasAvx2() ? rowChangeAvx2 : rowChangePlain;
    int16_t rows[2][32];
    uint32_t total = 0;
    for (unsigned y = 0; y < PictureHeight; ++y) {
        int16_t* tones = rows[y & 1];
        const int16_t* above = rows[(y & 1) ^ 1];
        rowKernel(data + bitmapRowOffset(layout, y), data + BitmapBytes + attributeRowOffset(layout, y), grey, tones);
        if (y > 0) total += rowChange(tones, above);
    }
    return total;
}

uint32_t stripChanges(const uint8_t* data, AttributeLayout layout, const Settings& settings) {
    return stripChangesWith(cpuHasAvx2() ? stripToneRowAvx2 : stripToneRowSse2, data, layout, settings);
}

void multicolorColours(const Settings& settings, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours) {
    copyPaletteColours(settings, colours, colourCount, borderColours);
    if (settings.multicolorInColor) return;
    for (int i = 0; i < 16; ++i) colours[i] = luminance(colours[i]) * 0x010101u;
    for (int i = 0; i < 8; ++i) borderColours[i] = colours[i];
}
