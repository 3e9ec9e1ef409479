#include "formats/format_stl.h"

#include <cstring>

#include "formats/bit_expansion.h"
#include "formats/format_gigascreen.h"

namespace {

constexpr int32_t BlockSide = 4;
constexpr size_t RowBytes = 64;

// Of each byte of 16 blocks' bytes: the left block's index (bits 3-5 and BRIGHT) and the right's (bits 0-2 and BRIGHT).
__m128i leftIndexes(__m128i blocks) { return _mm_and_si128(_mm_srli_epi16(blocks, 3), _mm_set1_epi8(15)); }
__m128i rightIndexes(__m128i blocks) {
    return _mm_or_si128(_mm_and_si128(blocks, _mm_set1_epi8(7)), _mm_and_si128(_mm_srli_epi16(blocks, 3), _mm_set1_epi8(8)));
}

// The low 16 bits of each dword of two vectors, in order: the first screen's
// bytes of 8 groups of 16 pixels (shifted down 16 first: the second's).
__m128i lowWords(__m128i a, __m128i b) {
    const auto pack = [](__m128i v) {
        v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 1, 2, 0)), _MM_SHUFFLE(3, 1, 2, 0));
        return _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 1, 2, 0));
    };
    return _mm_unpacklo_epi64(pack(a), pack(b));
}

// A line of one row: 16 bytes of each screen (32 blocks of each) to 256 pixels.
void drawBlockLine(const uint8_t* bytes, uint8_t* line) {
    for (int half = 0; half < 2; ++half) {
        const __m128i a = loadBytes(bytes + 32 * half), b = loadBytes(bytes + 32 * half + 16);
        const __m128i first = lowWords(a, b);
        const __m128i second = lowWords(_mm_srli_epi32(a, 16), _mm_srli_epi32(b, 16));
        // Indexes are below 16: shifting 16-bit lanes by 4 carries nothing into the next byte.
        const __m128i left = _mm_add_epi8(leftIndexes(first), _mm_slli_epi16(leftIndexes(second), 4));
        const __m128i right = _mm_add_epi8(rightIndexes(first), _mm_slli_epi16(rightIndexes(second), 4));
        const __m128i pairs[2] = {_mm_unpacklo_epi8(left, right), _mm_unpackhi_epi8(left, right)};
        for (int p = 0; p < 2; ++p) {
            const __m128i twice[2] = {_mm_unpacklo_epi8(pairs[p], pairs[p]), _mm_unpackhi_epi8(pairs[p], pairs[p])};
            for (int t = 0; t < 2; ++t) {
                storeBytes(line + 128 * half + 64 * p + 32 * t, _mm_unpacklo_epi16(twice[t], twice[t]));
                storeBytes(line + 128 * half + 64 * p + 32 * t + 16, _mm_unpackhi_epi16(twice[t], twice[t]));
            }
        }
    }
}

}  // namespace

Status Format_Stl::detect(const Settings&, int32_t& score) {
    score = size == StlBytes ? 10 : 0;
    return statusOk;
}

int32_t Format_Stl::borderHint() const { return BorderHintTwoFields; }

void Format_Stl::render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours,
                        RenderOptions options, const Settings& settings) const {
    mixedPaletteColours(settings, colours, colourCount, borderColours);
    // Blocks have no pixel bits to complement: the inverse is of each colour.
    if (options.invert)
        for (int32_t i = 0; i < colourCount; ++i) colours[i] ^= 0xFFFFFF;
    for (int32_t row = 0; row < PictureHeight / BlockSide; ++row) {
        uint8_t* line = indexPixels + size_t(row) * BlockSide * PictureWidth;
        const uint8_t* bytes = data + size_t(row) * RowBytes;
        drawBlockLine(bytes, line);
        for (int32_t copy = 1; copy < BlockSide; ++copy) std::memcpy(line + copy * PictureWidth, line, PictureWidth);
    }
}
