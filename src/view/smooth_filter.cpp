#include "view/smooth_filter.h"

#include <immintrin.h>

#include "foundation/cpu_features.h"
#include "foundation/guarded_heap.h"

// Each row is widened once to four 16-bit channels a pixel, with the outside
// value as one extra pixel before and after it, so every neighbour of every
// pixel is a plain load and the sums of five never overflow.
namespace {

constexpr uint32_t WideChannels = 4;

// (sum + 2) / 5 for sums up to 1277 is the high half of (sum + 2) * 13108.
constexpr short FifthMultiplier = 13108;
// The same with the rounding multiply, which adds half a unit itself: sums of
// five are never halfway between multiples of five, so rounding equals the +2.
constexpr short RoundedFifthMultiplier = 6554;
constexpr uint32_t ColourBits = 0x00FFFFFF;

void widenPixels(const uint32_t* pixels, uint32_t from, uint32_t to, uint16_t* wide) {
    for (uint32_t x = from; x < to; ++x)
        for (uint32_t c = 0; c < WideChannels; ++c) wide[WideChannels * x + c] = (pixels[x] >> (8 * c)) & 0xFF;
}

// `centre` points at the row's first pixel; its left neighbour is the pad before it.
void averagePixels(const uint16_t* up, const uint16_t* centre, const uint16_t* down, uint32_t from, uint32_t to,
                   uint32_t* out) {
    for (uint32_t x = from; x < to; ++x) {
        uint32_t result = 0;
        for (uint32_t c = 0; c < 3; ++c) {
            const uint32_t i = WideChannels * x + c;
            const uint32_t sum = up[i] + centre[i] + down[i] + (centre - WideChannels)[i] + (centre + WideChannels)[i];
            result |= ((sum + 2) / 5) << (8 * c);
        }
        out[x] = result;
    }
}

const __m128i* vectorAt(const uint16_t* wide) { return reinterpret_cast<const __m128i*>(wide); }

void widenRowSse2(const uint32_t* pixels, uint32_t width, uint16_t* wide) {
    uint32_t x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + x));
        auto* target = reinterpret_cast<__m128i*>(wide + WideChannels * x);
        _mm_storeu_si128(target, _mm_unpacklo_epi8(four, _mm_setzero_si128()));
        _mm_storeu_si128(target + 1, _mm_unpackhi_epi8(four, _mm_setzero_si128()));
    }
    widenPixels(pixels, x, width, wide);
}

// Two pixels' channels: the eight 16-bit sums of five, divided by five.
__m128i fifthOfFiveSse2(const uint16_t* up, const uint16_t* centre, const uint16_t* down) {
    __m128i sum = _mm_add_epi16(_mm_loadu_si128(vectorAt(centre)), _mm_set1_epi16(2));
    sum = _mm_add_epi16(sum, _mm_loadu_si128(vectorAt(up)));
    sum = _mm_add_epi16(sum, _mm_loadu_si128(vectorAt(down)));
    sum = _mm_add_epi16(sum, _mm_loadu_si128(vectorAt(centre - WideChannels)));
    sum = _mm_add_epi16(sum, _mm_loadu_si128(vectorAt(centre + WideChannels)));
    return _mm_mulhi_epu16(sum, _mm_set1_epi16(FifthMultiplier));
}

void averageRowSse2(const uint16_t* up, const uint16_t* centre, const uint16_t* down, uint32_t width,
                    uint32_t* out) {
    uint32_t x = 0;
    for (; x + 4 <= width; x += 4) {
        const uint32_t i = WideChannels * x;
        const __m128i packed = _mm_packus_epi16(fifthOfFiveSse2(up + i, centre + i, down + i),
                                                fifthOfFiveSse2(up + i + 8, centre + i + 8, down + i + 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         _mm_and_si128(packed, _mm_set1_epi32(static_cast<int>(ColourBits))));
    }
    averagePixels(up, centre, down, x, width, out);
}

__attribute__((target("avx2"))) void widenRowAvx2(const uint32_t* pixels, uint32_t width, uint16_t* wide) {
    uint32_t x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + x));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(wide + WideChannels * x), _mm256_cvtepu8_epi16(four));
    }
    widenPixels(pixels, x, width, wide);
}

__attribute__((target("avx2"))) __m256i load(const uint16_t* wide) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(wide));
}

__attribute__((target("avx2"))) __m256i fifthOfFiveAvx2(const uint16_t* up, const uint16_t* centre,
                                                        const uint16_t* down) {
    const __m256i vertical = _mm256_add_epi16(_mm256_add_epi16(load(up), load(centre)), load(down));
    const __m256i horizontal = _mm256_add_epi16(load(centre - WideChannels), load(centre + WideChannels));
    return _mm256_mulhrs_epi16(_mm256_add_epi16(vertical, horizontal), _mm256_set1_epi16(RoundedFifthMultiplier));
}

// Eight pixels; the pack works within 128-bit lanes, and the permute puts
// the quarters back in order. With Widen, the row below is widened from the
// next row's pixels on the way (and kept for the next row's pass) instead of
// in a pass of its own.
template <bool Widen>
__attribute__((target("avx2"))) void averageEightAvx2(const uint16_t* up, const uint16_t* centre, uint16_t* down,
                                                      const uint32_t* next, uint32_t* out) {
    if (Widen) {
        for (int half = 0; half < 2; ++half)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(down + 16 * half),
                                _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(next + 4 * half))));
    }
    const __m256i packed =
        _mm256_packus_epi16(fifthOfFiveAvx2(up, centre, down), fifthOfFiveAvx2(up + 16, centre + 16, down + 16));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                        _mm256_and_si256(_mm256_permute4x64_epi64(packed, 0xD8),
                                         _mm256_set1_epi32(static_cast<int>(ColourBits))));
}

template <bool Widen>
__attribute__((target("avx2"))) void filterRowAvx2Widening(const uint16_t* up, const uint16_t* centre,
                                                           uint16_t* down, const uint32_t* next, uint32_t width,
                                                           uint32_t* out) {
    uint32_t x = 0;
    for (; x + 8 <= width; x += 8) {
        const uint32_t i = WideChannels * x;
        averageEightAvx2<Widen>(up + i, centre + i, down + i, Widen ? next + x : nullptr, out + x);
    }
    if (Widen) widenPixels(next, x, width, down);
    averagePixels(up, centre, down, x, width, out);
}

__attribute__((target("avx2"))) void filterRowAvx2(const uint16_t* up, const uint16_t* centre, uint16_t* down,
                                                   const uint32_t* next, uint32_t width, uint32_t* out) {
    (next ? filterRowAvx2Widening<true> : filterRowAvx2Widening<false>)(up, centre, down, next, width, out);
}

__attribute__((target("avx512f,avx512bw"))) __m512i fifthOfFiveAvx512(const uint16_t* up, const uint16_t* centre,
                                                                      const uint16_t* down) {
    const __m512i vertical = _mm512_add_epi16(_mm512_add_epi16(_mm512_loadu_si512(up), _mm512_loadu_si512(centre)),
                                              _mm512_loadu_si512(down));
    const __m512i horizontal =
        _mm512_add_epi16(_mm512_loadu_si512(centre - WideChannels), _mm512_loadu_si512(centre + WideChannels));
    return _mm512_mulhrs_epi16(_mm512_add_epi16(vertical, horizontal), _mm512_set1_epi16(RoundedFifthMultiplier));
}

// Sixteen pixels, as averageEightAvx2 does eight: the pack leaves each lane
// two pixels of either half, and the permute puts them in order.
template <bool Widen>
__attribute__((target("avx512f,avx512bw"))) void averageSixteenAvx512(const uint16_t* up, const uint16_t* centre,
                                                                     uint16_t* down, const uint32_t* next,
                                                                     uint32_t* out) {
    if (Widen) {
        for (int half = 0; half < 2; ++half)
            _mm512_storeu_si512(down + 32 * half, _mm512_cvtepu8_epi16(_mm256_loadu_si256(
                                                      reinterpret_cast<const __m256i*>(next + 8 * half))));
    }
    const __m512i packed =
        _mm512_packus_epi16(fifthOfFiveAvx512(up, centre, down), fifthOfFiveAvx512(up + 32, centre + 32, down + 32));
    const __m512i order = _mm512_setr_epi32(0, 1, 4, 5, 8, 9, 12, 13, 2, 3, 6, 7, 10, 11, 14, 15);
    // The zero-masking form (all lanes kept) spares GCC's headers a false
    // "uninitialized" warning.
    _mm512_storeu_si512(out, _mm512_and_si512(_mm512_maskz_permutexvar_epi32(0xFFFF, order, packed),
                                              _mm512_set1_epi32(static_cast<int>(ColourBits))));
}

// Sixteen pixels at a time, and the rest of the row as the AVX2 form does it.
template <bool Widen>
__attribute__((target("avx512f,avx512bw"))) void filterRowAvx512Widening(const uint16_t* up, const uint16_t* centre,
                                                                        uint16_t* down, const uint32_t* next,
                                                                        uint32_t width, uint32_t* out) {
    uint32_t x = 0;
    for (; x + 16 <= width; x += 16) {
        const uint32_t i = WideChannels * x;
        averageSixteenAvx512<Widen>(up + i, centre + i, down + i, Widen ? next + x : nullptr, out + x);
    }
    const uint32_t i = WideChannels * x;
    filterRowAvx2Widening<Widen>(up + i, centre + i, down + i, Widen ? next + x : nullptr, width - x, out + x);
}

__attribute__((target("avx512f,avx512bw"))) void filterRowAvx512(const uint16_t* up, const uint16_t* centre,
                                                                uint16_t* down, const uint32_t* next, uint32_t width,
                                                                uint32_t* out) {
    (next ? filterRowAvx512Widening<true> : filterRowAvx512Widening<false>)(up, centre, down, next, width, out);
}

void filterRowSse2(const uint16_t* up, const uint16_t* centre, uint16_t* down, const uint32_t* next,
                   uint32_t width, uint32_t* out) {
    if (next) widenRowSse2(next, width, down);
    averageRowSse2(up, centre, down, width, out);
}

}  // namespace

const SmoothKernels sse2SmoothKernels = {widenRowSse2, filterRowSse2};
const SmoothKernels avx2SmoothKernels = {widenRowAvx2, filterRowAvx2};
const SmoothKernels avx512SmoothKernels = {widenRowAvx2, filterRowAvx512};

// Three widened rows in turn, and one of the outside value for the rows
// above the first and below the last. Each row's first pixel lies on a
// 64-byte boundary, so its vectors do not straddle cache lines.
struct WideRows {
    uint16_t* rows[3];
    uint16_t* outsideRow;

    static uint64_t rowUnits(uint32_t width) { return ((uint64_t(width) + 2) * WideChannels + 31) / 32 * 32; }
    // The rows, and room to move the first pixel to the boundary past its pad.
    static uint64_t scratchBytes(uint32_t width) { return 4 * rowUnits(width) * sizeof(uint16_t) + 72; }

    WideRows(void* scratch, uint32_t width, uint32_t outside) {
        const uintptr_t padEnd = reinterpret_cast<uintptr_t>(scratch) + WideChannels * sizeof(uint16_t);
        auto* firstPixel = reinterpret_cast<uint16_t*>((padEnd + 63) / 64 * 64);
        for (int i = 0; i < 4; ++i) {
            uint16_t* row = firstPixel + i * rowUnits(width);
            widenPixels(&outside, 0, 1, row - WideChannels);
            widenPixels(&outside, 0, 1, row + WideChannels * uint64_t(width));
            if (i < 3) rows[i] = row;
        }
        outsideRow = firstPixel + 3 * rowUnits(width);
        for (uint32_t x = 0; x < width; ++x) widenPixels(&outside, 0, 1, outsideRow + WideChannels * x);
    }

    uint16_t* at(uint32_t y) const { return rows[y % 3]; }
};

// Row y is written over only once rows y and y + 1 are widened (y + 1 by the
// same pass, ahead of the pixels written), so the widened rows hold every
// unfiltered value still needed and the result goes straight into the frame.
bool smoothFilterWith(const SmoothKernels& kernels, uint32_t* pixels, uint32_t width, uint32_t height,
                      uint32_t outside) {
    if (WideRows::scratchBytes(width) > SIZE_MAX) return false;
    void* scratch = guardedAlloc(static_cast<size_t>(WideRows::scratchBytes(width)));
    if (!scratch) return false;
    const WideRows wide(scratch, width, outside);
    if (height > 0) kernels.widenRow(pixels, width, wide.at(0));
    for (uint32_t y = 0; y < height; ++y) {
        uint32_t* row = pixels + y * size_t(width);
        const bool last = y + 1 == height;
        kernels.filterRow(y > 0 ? wide.at(y - 1) : wide.outsideRow, wide.at(y), last ? wide.outsideRow : wide.at(y + 1),
                          last ? nullptr : row + width, width, row);
    }
    guardedFree(scratch);
    return true;
}

bool smoothFilter(uint32_t* pixels, uint32_t width, uint32_t height, uint32_t outside) {
    const SmoothKernels& kernels = cpuHasAvx512Bw() ? avx512SmoothKernels
                                   : cpuHasAvx2()   ? avx2SmoothKernels
                                                    : sse2SmoothKernels;
    return smoothFilterWith(kernels, pixels, width, height, outside);
}
