/*
 * Draws a file of 8-byte characters as a sheet of two colour indexes, 32 characters to a row.
 * Acceptance rests on the byte count alone, and the same count fixes the sheet's height, so
 * dimensions and render must round a short last row up alike. Whole rows are drawn straight from
 * the file, a partial one from a zero-filled copy.
 */
#include "formats/format_font.h"

#include <cstring>

#include "formats/bit_expansion.h"

namespace {

constexpr size_t RowOfCharacters = 32 * 8;

// Rounds up: 800 bytes are three whole rows and 32 bytes over, so 4 rows and a sheet 32 lines
// high.
size_t sheetRows(size_t count) { return (count + RowOfCharacters - 1) / RowOfCharacters; }

}  // namespace

// Refusing a count of 0 keeps the sheet from having no height.
bool Format_Font::mayTake(const uint8_t*, size_t count) { return count != 0 && count % 8 == 0 && count <= FontMaxBytes; }

Status Format_Font::detect(const Settings&, int32_t& score) {
    score = mayTake(data, size) ? 10 : 0;
    return statusOk;
}

void Format_Font::dimensions(int32_t& width, int32_t& height) const {
    width = PictureWidth;
    height = static_cast<int32_t>(sheetRows(size) * 8);
}

namespace {

// One row of the sheet: 32 characters of 8 lines, stored character after
// character, turned into 8 lines of 32 bytes (an 8 x 8 turn of each 8
// characters), then each line's bits spread to pixels.
void drawSheetRow(const uint8_t* characters, uint8_t* indexPixels) {
    alignas(16) uint8_t lines[8][32];
    for (int group = 0; group < 4; ++group) {
        __m128i c[8];
        for (int i = 0; i < 8; ++i)
            c[i] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(characters + 64 * group + 8 * i));
        const __m128i t0 = _mm_unpacklo_epi8(c[0], c[1]), t1 = _mm_unpacklo_epi8(c[2], c[3]);
        const __m128i t2 = _mm_unpacklo_epi8(c[4], c[5]), t3 = _mm_unpacklo_epi8(c[6], c[7]);
        const __m128i u0 = _mm_unpacklo_epi16(t0, t1), u1 = _mm_unpackhi_epi16(t0, t1);
        const __m128i u2 = _mm_unpacklo_epi16(t2, t3), u3 = _mm_unpackhi_epi16(t2, t3);
        const __m128i pairs[4] = {_mm_unpacklo_epi32(u0, u2), _mm_unpackhi_epi32(u0, u2), _mm_unpacklo_epi32(u1, u3),
                                  _mm_unpackhi_epi32(u1, u3)};
        for (int p = 0; p < 4; ++p) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(&lines[2 * p][8 * group]), pairs[p]);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(&lines[2 * p + 1][8 * group]), _mm_unpackhi_epi64(pairs[p], pairs[p]));
        }
    }
    // Cuts each pixel's mask down to index 0 or 1, the only two colours render sets.
    const __m128i one = _mm_set1_epi8(1);
    for (int line = 0; line < 8; ++line)
        for (int half = 0; half < 2; ++half) {
            __m128i masks[8];
            pixelMasks(_mm_load_si128(reinterpret_cast<const __m128i*>(&lines[line][16 * half])), masks);
            for (int i = 0; i < 8; ++i)
                storeBytes(indexPixels + line * PictureWidth + 128 * half + 16 * i, _mm_and_si128(masks[i], one));
        }
}

}  // namespace

void Format_Font::render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t*,
                         RenderOptions options, const Settings&) const {
    // Inverting swaps the two colours and leaves the pixel indexes alone.
    colourCount = 2;
    colours[0] = options.invert ? 0xFFFFFF : 0;
    colours[1] = options.invert ? 0 : 0xFFFFFF;
    const size_t wholeRows = size / RowOfCharacters;
    for (size_t row = 0; row < wholeRows; ++row)
        drawSheetRow(data + row * RowOfCharacters, indexPixels + row * 8 * PictureWidth);
    if (wholeRows == sheetRows(size)) return;
    // The short last row, black past its last character.
    alignas(16) uint8_t last[RowOfCharacters] = {};
    // drawSheetRow always reads 256 bytes, which would run past the end of the file here.
    std::memcpy(last, data + wholeRows * RowOfCharacters, size % RowOfCharacters);
    drawSheetRow(last, indexPixels + wholeRows * 8 * PictureWidth);
}
