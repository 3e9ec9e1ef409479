/*
 * Sums weighted brightness differences between neighbouring pixels to tell how rough a decoded
 * picture looks. The 16 colours become grey levels once; a row kernel then translates each row of
 * indexes and compares it with itself and with the levels kept from the row above. roughnessWith
 * owns the two alternating level rows, applies the weights and corrects the last column, so the
 * kernels must be called from top to bottom.
 */
#include "formats/roughness.h"

#include <immintrin.h>

#include "formats/format.h"
#include "foundation/cpu_features.h"
#include "foundation/fatal_error.h"

uint8_t luminance(uint32_t colour) {
    const uint32_t r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    return static_cast<uint8_t>((b + 2 * r + 4 * g + 3) / 7);
}

// Rows are turned into grey levels and summed 16 or 32 pixels at a time with
// sums of absolute differences. A level after each row repeats its last one,
// so the last column's right-hand term is zero; its diagonal term, which must
// not count, is taken off by the caller.
namespace {

// The extra bytes make room for the repeated last level at index PictureWidth, which the loads one
// pixel to the right read.
constexpr int LevelRowBytes = PictureWidth + 32;

// Combines all indexes first, so that one of 16 or more is found before the table is read past its
// 16 entries. On failure no level has been written.
bool levelRowSse2(const uint8_t* indexes, const uint8_t* table, uint8_t* levels) {
    __m128i any = _mm_setzero_si128();
    for (int x = 0; x < PictureWidth; x += 16)
        any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(indexes + x)));
    // Each byte whose high four bits are clear compares equal to zero; all 16 must do so, hence
    // the mask 0xFFFF.
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(any, _mm_set1_epi8(char(0xF0))), _mm_setzero_si128())) !=
        0xFFFF)
        return false;
    for (int x = 0; x < PictureWidth; ++x) levels[x] = table[indexes[x]];
    return true;
}

// Needs levels[PictureWidth] to be set, as the last load reaches it. Without a row above only the
// right-hand differences are summed.
RoughnessRowSums sumRowSse2(const uint8_t* above, const uint8_t* current) {
    auto load = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    __m128i weightTwo = _mm_setzero_si128(), weightOne = _mm_setzero_si128();
    for (int x = 0; x < PictureWidth; x += 16) {
        const __m128i here = load(current + x), right = load(current + x + 1);
        weightTwo = _mm_add_epi64(weightTwo, _mm_sad_epu8(here, right));
        if (!above) continue;
        const __m128i up = load(above + x);
        weightTwo = _mm_add_epi64(weightTwo, _mm_sad_epu8(up, here));
        // Pairs each pixel above with the one below and to its right. In the last column that is
        // the repeated level, which gives the surplus term the caller removes.
        weightOne = _mm_add_epi64(weightOne, _mm_sad_epu8(up, right));
    }
    // Each half of the register holds a partial sum. A row's total is at most 2 * 256 * 255, so
    // the low 32 bits are enough.
    auto total = [](__m128i sums) {
        return static_cast<uint32_t>(_mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
    };
    return {total(weightTwo), total(weightOne)};
}

bool levelAndSumRowSse2(const uint8_t* indexes, const uint8_t* table, const uint8_t* above, uint8_t* levels,
                        RoughnessRowSums& sums) {
    if (!levelRowSse2(indexes, table, levels)) return false;
    // Must come between translating and summing: it makes the last right-hand difference zero.
    levels[PictureWidth] = levels[PictureWidth - 1];
    sums = sumRowSse2(above, levels);
    return true;
}

__attribute__((target("avx2"))) uint32_t sumOfLanes(__m256i sums) {
    const __m128i half = _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    return static_cast<uint32_t>(_mm_cvtsi128_si32(half) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(half, half)));
}

// The whole row stays in registers: reloading it one byte further on, right
// after storing it, would stall on store forwarding.
__attribute__((target("avx2"))) bool levelAndSumRowAvx2(const uint8_t* indexes, const uint8_t* table,
                                                        const uint8_t* above, uint8_t* levels,
                                                        RoughnessRowSums& sums) {
    constexpr int Vectors = PictureWidth / 32;
    const __m256i lookup = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table)));
    // One vector more than the row has, so that the last one also has a successor to take its
    // right-hand neighbour from.
    __m256i level[Vectors + 1], any = _mm256_setzero_si256();
    for (int i = 0; i < Vectors; ++i) {
        const __m256i index = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(indexes + 32 * i));
        any = _mm256_or_si256(any, index);
        level[i] = _mm256_shuffle_epi8(lookup, index);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(levels + 32 * i), level[i]);
    }
    // Checked only after the lookups: a byte shuffle cannot read outside its table, whatever the
    // index. On failure `levels` has been overwritten but `sums` is untouched.
    if (!_mm256_testz_si256(any, _mm256_set1_epi8(char(0xF0)))) return false;
    // After the row: its last level again, so the last right-hand term is zero.
    level[Vectors] = _mm256_shuffle_epi8(_mm256_permute4x64_epi64(level[Vectors - 1], 0xFF), _mm256_set1_epi8(15));
    __m256i weightTwo = _mm256_setzero_si256(), weightOne = _mm256_setzero_si256();
    for (int i = 0; i < Vectors; ++i) {
        const __m256i here = level[i];
        // The byte shift works within 128-bit halves, so the permute first lines up the half that
        // follows each one. The result is bytes 1 to 32 of this vector and the next.
        const __m256i right = _mm256_alignr_epi8(_mm256_permute2x128_si256(here, level[i + 1], 0x21), here, 1);
        weightTwo = _mm256_add_epi64(weightTwo, _mm256_sad_epu8(here, right));
        if (!above) continue;
        // The row above comes from memory, where the previous call stored it; the caller must keep
        // that buffer unchanged.
        const __m256i up = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(above + 32 * i));
        weightTwo = _mm256_add_epi64(weightTwo, _mm256_sad_epu8(up, here));
        weightOne = _mm256_add_epi64(weightOne, _mm256_sad_epu8(up, right));
    }
    sums = {sumOfLanes(weightTwo), sumOfLanes(weightOne)};
    return true;
}

}  // namespace

const RoughnessRowKernel roughnessRowSse2 = levelAndSumRowSse2;
const RoughnessRowKernel roughnessRowAvx2 = levelAndSumRowAvx2;

uint32_t roughnessWith(RoughnessRowKernel rowKernel, const uint8_t* indexPixels, const uint32_t* colours) {
    alignas(16) uint8_t level[16];
    for (int i = 0; i < 16; ++i) level[i] = luminance(colours[i]);
    uint8_t rows[2][LevelRowBytes];
    uint32_t sum = 0;
    for (int y = 0; y < PictureHeight; ++y) {
        uint8_t* current = rows[y & 1];
        // The other buffer holds the previous row's levels; null tells the kernel that there is
        // none.
        const uint8_t* above = y > 0 ? rows[(y + 1) & 1] : nullptr;
        // Decoded pictures never hold larger indexes; one would be an internal fault.
        RoughnessRowSums sums;
        if (!rowKernel(indexPixels + y * PictureWidth, level, above, current, sums)) fatalError(nullptr);
        sum += 2 * sums.weightTwo + sums.weightOne;
        if (above) {
            const int a = above[PictureWidth - 1], b = current[PictureWidth - 1];
            // Takes off the last column's diagonal term. With 100 above and 60 below, the kernel
            // counted 40 for a neighbour outside the picture.
            sum -= static_cast<uint32_t>(a > b ? a - b : b - a);
        }
    }
    return sum;
}

// The processor is asked here, so the AVX2 kernel is reached only where it can run.
uint32_t roughness(const uint8_t* indexPixels, const uint32_t* colours) {
    return roughnessWith(cpuHasAvx2() ? roughnessRowAvx2 : roughnessRowSse2, indexPixels, colours);
}
