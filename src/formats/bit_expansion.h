#pragma once
// Building blocks of the decoders: one byte of a Spectrum bitmap holds eight
// pixels, bit 7 leftmost. The SSE2 forms work on 16 pixels a vector, the AVX2
// forms (only where cpuHasAvx2()) on 32.
#include <immintrin.h>

#include <cstdint>
#include <cstring>

inline __m128i loadBytes(const uint8_t* bytes) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)); }
inline void storeBytes(uint8_t* bytes, __m128i value) { _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), value); }

// Each of the 16 bytes repeated eight times: out[i] holds bytes 2i and 2i+1.
inline void repeatEachByteEightTimes(__m128i bytes, __m128i out[8]) {
    const __m128i twice[2] = {_mm_unpacklo_epi8(bytes, bytes), _mm_unpackhi_epi8(bytes, bytes)};
    for (int h = 0; h < 2; ++h) {
        const __m128i low = _mm_unpacklo_epi16(twice[h], twice[h]);
        const __m128i high = _mm_unpackhi_epi16(twice[h], twice[h]);
        out[4 * h] = _mm_unpacklo_epi32(low, low);
        out[4 * h + 1] = _mm_unpackhi_epi32(low, low);
        out[4 * h + 2] = _mm_unpacklo_epi32(high, high);
        out[4 * h + 3] = _mm_unpackhi_epi32(high, high);
    }
}

// From two pixel bytes each repeated eight times: 0xFF for every set pixel,
// leftmost first.
inline __m128i pixelMask(__m128i repeatedPixelBytes) {
    const __m128i bitOfPixel = _mm_setr_epi8(char(0x80), 0x40, 0x20, 0x10, 8, 4, 2, 1,  //
                                             char(0x80), 0x40, 0x20, 0x10, 8, 4, 2, 1);
    return _mm_cmpeq_epi8(_mm_and_si128(repeatedPixelBytes, bitOfPixel), bitOfPixel);
}

// The 128 pixels of 16 pixel bytes as masks, 16 pixels a vector.
inline void pixelMasks(__m128i pixelBytes, __m128i masks[8]) {
    repeatEachByteEightTimes(pixelBytes, masks);
    for (int i = 0; i < 8; ++i) masks[i] = pixelMask(masks[i]);
}

__attribute__((target("avx2"))) inline __m256i loadBytes32(const uint8_t* bytes) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
}
__attribute__((target("avx2"))) inline void storeBytes32(uint8_t* bytes, __m256i value) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(bytes), value);
}

// Four bytes, each repeated eight times.
__attribute__((target("avx2"))) inline __m256i repeatFourBytesEightTimes(const uint8_t* fourBytes) {
    int32_t word;
    std::memcpy(&word, fourBytes, 4);
    const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,  //
                                            2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
    return _mm256_shuffle_epi8(_mm256_set1_epi32(word), spread);
}

// The 32 pixels of four pixel bytes as masks: 0xFF for every set pixel.
__attribute__((target("avx2"))) inline __m256i pixelMask32(const uint8_t* fourPixelBytes) {
    const __m256i bitOfPixel = _mm256_set1_epi64x(0x0102040810204080);
    return _mm256_cmpeq_epi8(_mm256_and_si256(repeatFourBytesEightTimes(fourPixelBytes), bitOfPixel), bitOfPixel);
}

// For each byte, its eight pixels as eight bytes, 0xFF where a bit is set
// (the first pixel in the lowest byte: memory order).
struct ByteMasks {
    uint64_t of[256];
    constexpr ByteMasks() : of() {
        for (unsigned byte = 0; byte < 256; ++byte)
            for (unsigned bit = 0; bit < 8; ++bit)
                if (byte & (0x80 >> bit)) of[byte] |= uint64_t(0xFF) << (8 * bit);
    }
};
inline constexpr ByteMasks byteMasks;

// Eight pixels of a byte, set bits in ink; inks and papers fill all eight
// bytes. With `add` the indexes join what `out` holds (a second screen's).
template <bool add>
inline void expandByte(uint8_t byte, uint64_t inks, uint64_t papers, uint8_t* out) {
    const uint64_t mask = byteMasks.of[byte];
    uint64_t pixels = (inks & mask) | (papers & ~mask);
    if (add) {
        uint64_t held;
        std::memcpy(&held, out, 8);
        pixels |= held;
    }
    std::memcpy(out, &pixels, 8);
}

// The two pixels of each of 16 bytes, the high nibble on the left, stored at out.
inline void storeNibblePixels(__m128i bytes, uint8_t* out) {
    const __m128i low = _mm_set1_epi8(0x0F);
    const __m128i left = _mm_and_si128(_mm_srli_epi16(bytes, 4), low), right = _mm_and_si128(bytes, low);
    storeBytes(out, _mm_unpacklo_epi8(left, right));
    storeBytes(out + 16, _mm_unpackhi_epi8(left, right));
}
