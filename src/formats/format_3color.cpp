/*
 * Merges three bitmaps of 6144 bytes into one index per pixel, each bitmap contributing one bit.
 * render picks a row function by processor and runs it over the 192 rows; the SSE2 and AVX2 forms
 * give the same indexes and differ only in how many pixels they take at a time and where they
 * invert.
 */
#include "formats/format_3color.h"

#include "formats/attribute_decoding.h"
#include "formats/bit_expansion.h"
#include "formats/row_offset_table.h"
#include "foundation/cpu_features.h"

constexpr size_t ThreeColourBytes = 3 * BitmapBytes;

// Reads 32 bytes at redBytes and at 6144 and 12288 beyond it, and writes 256 indexes. Each half
// turns 16 bytes of each bitmap into 128 pixels.
void threeColourRowSse2(const uint8_t* redBytes, bool invert, uint8_t* out) {
    const __m128i invertMask = invert ? _mm_set1_epi8(-1) : _mm_setzero_si128();
    const __m128i red = _mm_set1_epi8(2), green = _mm_set1_epi8(4), blue = _mm_set1_epi8(1);
    for (unsigned half = 0; half < 2; ++half) {
        const uint8_t* bytes = redBytes + 16 * half;
        __m128i redMasks[8], greenMasks[8], blueMasks[8];
        // Inverting the bytes before they are expanded complements all their pixels at once.
        pixelMasks(_mm_xor_si128(loadBytes(bytes), invertMask), redMasks);
        pixelMasks(_mm_xor_si128(loadBytes(bytes + BitmapBytes), invertMask), greenMasks);
        pixelMasks(_mm_xor_si128(loadBytes(bytes + 2 * BitmapBytes), invertMask), blueMasks);
        // Each mask is 0xFF or 0, so the AND keeps a colour's bit or drops it: red and blue set
        // with green clear give 2 | 1 = 3.
        for (int i = 0; i < 8; ++i)
            storeBytes(out + 128 * half + 16 * i,
                       _mm_or_si128(_mm_or_si128(_mm_and_si128(redMasks[i], red), _mm_and_si128(greenMasks[i], green)),
                                    _mm_and_si128(blueMasks[i], blue)));
    }
}

__attribute__((target("avx2"))) void threeColourRowAvx2(const uint8_t* redBytes, bool invert, uint8_t* out) {
    const __m256i invertMask = invert ? _mm256_set1_epi8(-1) : _mm256_setzero_si256();
    const __m256i red = _mm256_set1_epi8(2), green = _mm256_set1_epi8(4), blue = _mm256_set1_epi8(1);
    for (int i = 0; i < 8; ++i) {
        const uint8_t* bytes = redBytes + 4 * i;
        // Here the finished mask is inverted instead, which swaps 0xFF and 0 for the same result.
        const __m256i redMask = _mm256_xor_si256(pixelMask32(bytes), invertMask);
        const __m256i greenMask = _mm256_xor_si256(pixelMask32(bytes + BitmapBytes), invertMask);
        const __m256i blueMask = _mm256_xor_si256(pixelMask32(bytes + 2 * BitmapBytes), invertMask);
        storeBytes32(out + 32 * i, _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(redMask, red),
                                                                   _mm256_and_si256(greenMask, green)),
                                                   _mm256_and_si256(blueMask, blue)));
    }
}


Status Format_3Color::detect(const Settings&, int32_t& score) {
    score = size == ThreeColourBytes ? 10 : 0;
    return statusOk;
}

void Format_3Color::render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours,
                           RenderOptions options, const Settings& settings) const {
    colourCount = 8;
    // Three bits reach index 7 at most, so the first eight palette colours suffice, for picture
    // and border alike.
    for (int i = 0; i < 8; ++i) colours[i] = borderColours[i] = settings.paletteColours[i];
    const auto decodeRow = cpuHasAvx2() ? threeColourRowAvx2 : threeColourRowSse2;
    // The bitmaps share one row order, so a single offset finds the row in all three.
    for (unsigned y = 0; y < PictureHeight; ++y)
        decodeRow(data + RowOffsetTable[y], options.invert, indexPixels + y * PictureWidth);
}
