/*
 * Recognises a 512x240 picture by its exact size and fixed first bytes, then draws it as 512x480,
 * each stored line shown twice. Rendering reads 16 colours from the header and turns each line's
 * 64 (bitmap, attribute) pairs into indexes, through SSE2 with attributes shown and byte by byte
 * without.
 */
#include "formats/format_profi.h"

#include <cstring>
#include <utility>

#include "formats/bit_expansion.h"
#include "formats/cell_colours.h"
#include "formats/g3r3b2_colour.h"

namespace {

constexpr uint8_t Head[] = {0x00, 0x02, 0xF0, 0x00, 0x04, 0x00, 0x80, 0x00, 0x01, 0x13};
constexpr size_t PaletteAt = 10;
constexpr size_t PixelsAt = 128;
constexpr int32_t Width = 512, Lines = 240;

}  // namespace

// The size is compared first, so the header bytes are read only from a file of the right length.
Status Format_Profi::detect(const Settings&, int32_t& score) {
    score = size == ProfiBytes && std::memcmp(data, Head, sizeof Head) == 0 ? 20 : 0;
    return statusOk;
}

void Format_Profi::dimensions(int32_t& width, int32_t& height) const {
    width = Width;
    height = 2 * Lines;
}

namespace {

// 16 (bitmap, attribute) pairs to 128 pixels: the pairs split, each
// attribute's ink (bits 0-2, BRIGHT 6) and paper (bits 3-5, BRIGHT 7) made
// 16 at a time and spread over its byte's 8 pixels.
void drawPairs(const uint8_t* pairs, RenderOptions options, uint8_t* out) {
    // In each little-endian 16-bit lane the bitmap is the low byte and the attribute the high one;
    // masked or shifted to at most 255, they pack without saturating.
    const __m128i a = loadBytes(pairs), b = loadBytes(pairs + 16), low = _mm_set1_epi16(0xFF);
    const __m128i bitmap = _mm_packus_epi16(_mm_and_si128(a, low), _mm_and_si128(b, low));
    const __m128i attribute = _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8));
    // The 16-bit shifts drag bits in from the neighbouring byte, which the masks below drop.
    // Attribute 0x8A gives ink 2 and paper 1 + 8 = 9.
    const __m128i down3 = _mm_srli_epi16(attribute, 3), down4 = _mm_srli_epi16(attribute, 4);
    __m128i ink = _mm_or_si128(_mm_and_si128(attribute, _mm_set1_epi8(7)), _mm_and_si128(down3, _mm_set1_epi8(8)));
    __m128i paper = _mm_or_si128(_mm_and_si128(down3, _mm_set1_epi8(7)), _mm_and_si128(down4, _mm_set1_epi8(8)));
    if (options.invert) std::swap(ink, paper);
    __m128i masks[8], inks[8], papers[8];
    pixelMasks(bitmap, masks);
    repeatEachByteEightTimes(ink, inks);
    repeatEachByteEightTimes(paper, papers);
    // Takes the ink where the mask is set and the paper elsewhere, without a branch.
    for (int i = 0; i < 8; ++i)
        storeBytes(out + 16 * i, _mm_xor_si128(papers[i], _mm_and_si128(masks[i], _mm_xor_si128(inks[i], papers[i]))));
}

}  // namespace

void Format_Profi::render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t*,
                          RenderOptions options, const Settings& settings) const {
    colourCount = 16;
    for (int32_t i = 0; i < 16; ++i) colours[i] = g3r3b2Colour(data[PaletteAt + i]);
    const CellColours plain = cellColours(settings.bwattr, options, settings.bwattr);
    for (int32_t y = 0; y < Lines; ++y) {
        uint8_t* line = indexPixels + size_t(2 * y) * Width;
        const uint8_t* pairs = data + PixelsAt + size_t(y) * 128;
        if (options.showAttributes) {
            for (int32_t c = 0; c < 64; c += 16) drawPairs(pairs + 2 * c, options, line + 8 * c);
        } else {
            for (int32_t c = 0; c < 64; ++c)
                expandByte<false>(pairs[2 * c], eightOf(plain.ink), eightOf(plain.paper), line + 8 * c);
        }
        // Runs after either branch, as both fill only the upper of the two shown lines.
        std::memcpy(line + Width, line, Width);
    }
}
