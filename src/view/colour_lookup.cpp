#include "view/colour_lookup.h"

#include <immintrin.h>

#include "foundation/cpu_features.h"

// A plain loop: SSE2 has no byte shuffle.
void lookUpColoursSse2(const uint8_t* indexes, size_t count, const uint32_t* table, uint32_t* out) {
    for (size_t i = 0; i < count; ++i) out[i] = table[indexes[i]];
}

static __attribute__((target("avx2"))) __m256i tableInBothLanes(const uint8_t* table) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table)));
}

// The colours are looked up one byte plane at a time and then interleaved;
// the unpacks work within 128-bit lanes, hence the final lane exchange.
__attribute__((target("avx2"))) void lookUpColoursAvx2(const uint8_t* indexes, size_t count, const uint32_t* table,
                                                       uint32_t* out) {
    uint8_t planes[4][16];
    for (int i = 0; i < 16; ++i)
        for (int p = 0; p < 4; ++p) planes[p][i] = static_cast<uint8_t>(table[i] >> (8 * p));
    const __m256i blueTable = tableInBothLanes(planes[0]), greenTable = tableInBothLanes(planes[1]);
    const __m256i redTable = tableInBothLanes(planes[2]), topTable = tableInBothLanes(planes[3]);
    size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m256i index = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(indexes + i));
        const __m256i blue = _mm256_shuffle_epi8(blueTable, index), green = _mm256_shuffle_epi8(greenTable, index);
        const __m256i red = _mm256_shuffle_epi8(redTable, index), top = _mm256_shuffle_epi8(topTable, index);
        const __m256i blueGreenLow = _mm256_unpacklo_epi8(blue, green), blueGreenHigh = _mm256_unpackhi_epi8(blue, green);
        const __m256i redTopLow = _mm256_unpacklo_epi8(red, top), redTopHigh = _mm256_unpackhi_epi8(red, top);
        // Pixels 0-3 | 16-19, 4-7 | 20-23, 8-11 | 24-27, 12-15 | 28-31.
        const __m256i q0 = _mm256_unpacklo_epi16(blueGreenLow, redTopLow);
        const __m256i q1 = _mm256_unpackhi_epi16(blueGreenLow, redTopLow);
        const __m256i q2 = _mm256_unpacklo_epi16(blueGreenHigh, redTopHigh);
        const __m256i q3 = _mm256_unpackhi_epi16(blueGreenHigh, redTopHigh);
        auto* target = reinterpret_cast<__m256i*>(out + i);
        _mm256_storeu_si256(target, _mm256_permute2x128_si256(q0, q1, 0x20));
        _mm256_storeu_si256(target + 1, _mm256_permute2x128_si256(q2, q3, 0x20));
        _mm256_storeu_si256(target + 2, _mm256_permute2x128_si256(q0, q1, 0x31));
        _mm256_storeu_si256(target + 3, _mm256_permute2x128_si256(q2, q3, 0x31));
    }
    lookUpColoursSse2(indexes + i, count - i, table, out + i);
}

void lookUpColours(const uint8_t* indexes, size_t count, const uint32_t* table, uint32_t* out) {
    (cpuHasAvx2() ? lookUpColoursAvx2 : lookUpColoursSse2)(indexes, count, table, out);
}
