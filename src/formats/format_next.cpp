#include "formats/format_next.h"

#include <cstring>

#include "formats/bit_expansion.h"
#include "foundation/cpu_features.h"

namespace {

// 3 bits to 8, rounded: round(v * 255 / 7).
constexpr uint8_t Levels[8] = {0, 36, 73, 109, 146, 182, 219, 255};

// The nine bits are three each of red, green and blue from the top: 0x1C7 is 7, 0, 7 and becomes
// 0xFF00FF.
uint32_t colourOf9Bits(unsigned c9) {
    return uint32_t(Levels[(c9 >> 6) & 7]) << 16 | uint32_t(Levels[(c9 >> 3) & 7]) << 8 | Levels[c9 & 7];
}

// A 16 x 16 block of bytes turned about its diagonal: rows[i] byte j
// becomes rows[j] byte i. Four rounds of interleaving row i with row i + 8
// do it.
void transpose16(__m128i rows[16]) {
    // Number the bytes 16 * row + column; each round rotates that eight-bit number left by one, so
    // four rounds swap row and column. Row 1 byte 2 goes 18, 36, 72, 144, 33, which is row 2 byte
    // 1.
    for (int round = 0; round < 4; ++round) {
        __m128i next[16];
        for (int i = 0; i < 8; ++i) {
            next[2 * i] = _mm_unpacklo_epi8(rows[i], rows[i + 8]);
            next[2 * i + 1] = _mm_unpackhi_epi8(rows[i], rows[i + 8]);
        }
        std::memcpy(rows, next, sizeof next);
    }
}

// Sixteen rows of a turned block into their lines: each byte one pixel, or two nibbles.
void storeRows(const NextLayout& layout, const __m128i* rows, int32_t x, int32_t y, uint8_t* indexPixels) {
    // Steps over the lines that repeat a row; decodeColumns fills those afterwards.
    const size_t lineBytes = size_t(layout.width) * layout.scaleY;
    for (int i = 0; i < 16; ++i) {
        uint8_t* line = indexPixels + size_t(y + i) * lineBytes;
        if (layout.bitsPerPixel == 8)
            storeBytes(line + x, rows[i]);
        else
            storeNibblePixels(rows[i], line + 2 * x);
    }
}

// Two 16 x 16 blocks at once, one above the other, one in each half of the registers.
__attribute__((target("avx2"))) void turnColumnsAvx2Kernel(const NextLayout& layout, const uint8_t* pixels,
                                                           uint8_t* indexPixels) {
    // Counts columns of bytes, not pixels: 640 pixels at 4 bits are 320 columns. Blocks are read
    // and written whole, so this must be a multiple of 16 and the height a multiple of 32 (16 in
    // the SSE2 version).
    const int32_t columns = layout.width * int32_t(layout.bitsPerPixel) / 8;
    for (int32_t x = 0; x < columns; x += 16) {
        for (int32_t y = 0; y < layout.height; y += 32) {
            __m256i rows[16];
            for (int i = 0; i < 16; ++i)
                rows[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + size_t(x + i) * layout.height + y));
            for (int round = 0; round < 4; ++round) {
                __m256i next[16];
                // These unpacks work within each 128-bit half, so the two blocks are turned
                // independently.
                for (int i = 0; i < 8; ++i) {
                    next[2 * i] = _mm256_unpacklo_epi8(rows[i], rows[i + 8]);
                    next[2 * i + 1] = _mm256_unpackhi_epi8(rows[i], rows[i + 8]);
                }
                for (int i = 0; i < 16; ++i) rows[i] = next[i];
            }
            __m128i upper[16], lower[16];
            for (int i = 0; i < 16; ++i) {
                // The low half was loaded from the lower addresses, which are the lines nearer the
                // top.
                upper[i] = _mm256_castsi256_si128(rows[i]);
                lower[i] = _mm256_extracti128_si256(rows[i], 1);
            }
            storeRows(layout, upper, x, y, indexPixels);
            storeRows(layout, lower, x, y + 16, indexPixels);
        }
    }
}

// Four 16 x 16 blocks at once, side by side, one in each quarter of the
// registers, so that each row of the four goes out in one 64-byte store
// (the picture's stores, scattered over its lines, cost more than its
// loads). 4-bit pictures, and widths of other multiples, go as AVX2 does.
__attribute__((target("avx512f,avx512bw"))) void turnColumnsAvx512Kernel(const NextLayout& layout,
                                                                        const uint8_t* pixels, uint8_t* indexPixels) {
    const int32_t columns = layout.width * int32_t(layout.bitsPerPixel) / 8;
    if (layout.bitsPerPixel != 8 || columns % 64 || layout.height % 32)
        return turnColumnsAvx2Kernel(layout, pixels, indexPixels);
    const size_t lineBytes = size_t(layout.width) * layout.scaleY;
    for (int32_t x = 0; x < columns; x += 64) {
        for (int32_t y = 0; y < layout.height; y += 16) {
            __m512i rows[16];
            for (int i = 0; i < 16; ++i) {
                const uint8_t* column = pixels + size_t(x + i) * layout.height + y;
                const size_t block = size_t(16) * layout.height;
                const __m512i two = _mm512_inserti32x4(_mm512_castsi128_si512(loadBytes(column)), loadBytes(column + block), 1);
                const __m512i three = _mm512_inserti32x4(two, loadBytes(column + 2 * block), 2);
                rows[i] = _mm512_inserti32x4(three, loadBytes(column + 3 * block), 3);
            }
            for (int round = 0; round < 4; ++round) {
                __m512i next[16];
                for (int i = 0; i < 8; ++i) {
                    next[2 * i] = _mm512_unpacklo_epi8(rows[i], rows[i + 8]);
                    next[2 * i + 1] = _mm512_unpackhi_epi8(rows[i], rows[i + 8]);
                }
                for (int i = 0; i < 16; ++i) rows[i] = next[i];
            }
            for (int i = 0; i < 16; ++i) _mm512_storeu_si512(indexPixels + size_t(y + i) * lineBytes + x, rows[i]);
        }
    }
}

void turnColumnsSse2Kernel(const NextLayout& layout, const uint8_t* pixels, uint8_t* indexPixels) {
    const int32_t columns = layout.width * int32_t(layout.bitsPerPixel) / 8;
    for (int32_t x = 0; x < columns; x += 16)
        for (int32_t y = 0; y < layout.height; y += 16) {
            __m128i rows[16];
            for (int i = 0; i < 16; ++i) rows[i] = loadBytes(pixels + size_t(x + i) * layout.height + y);
            transpose16(rows);
            storeRows(layout, rows, x, y, indexPixels);
        }
}

// Columns of `height` bytes turned into rows of pixels, each row shown
// `scaleY` times.
void decodeColumns(const NextLayout& layout, const uint8_t* pixels, uint8_t* indexPixels) {
    (cpuHasAvx512Bw() ? turnColumnsAvx512 : cpuHasAvx2() ? turnColumnsAvx2 : turnColumnsSse2)(layout, pixels,
                                                                                             indexPixels);
    const size_t shownWidth = size_t(layout.width);
    for (int32_t y = 0; y < layout.height; ++y)
        for (int32_t copy = 1; copy < layout.scaleY; ++copy) {
            uint8_t* line = indexPixels + size_t(y) * layout.scaleY * shownWidth;
            std::memcpy(line + copy * shownWidth, line, shownWidth);
        }
}

// Rows of bytes, each pixel shown twice across and each row twice down (LoRes).
void decodeDoubled(const NextLayout& layout, const uint8_t* pixels, uint8_t* indexPixels) {
    const size_t shownWidth = size_t(layout.width) * 2;
    for (int32_t y = 0; y < layout.height; ++y) {
        uint8_t* line = indexPixels + size_t(y) * 2 * shownWidth;
        for (int32_t x = 0; x < layout.width; x += 16) {
            const __m128i bytes = loadBytes(pixels + size_t(y) * layout.width + x);
            // Interleaving a register with itself writes each byte twice: a, b becomes a, a, b, b.
            storeBytes(line + 2 * x, _mm_unpacklo_epi8(bytes, bytes));
            storeBytes(line + 2 * x + 16, _mm_unpackhi_epi8(bytes, bytes));
        }
        std::memcpy(line + shownWidth, line, shownWidth);
    }
}

void decodePixels(const NextLayout& layout, const uint8_t* pixels, uint8_t* indexPixels) {
    if (layout.columns) return decodeColumns(layout, pixels, indexPixels);
    if (layout.scaleX == 2) return decodeDoubled(layout, pixels, indexPixels);
    // Plain rows already hold one index per byte, so they need no conversion.
    std::memcpy(indexPixels, pixels, size_t(layout.width) * layout.height);
}

}  // namespace

const ColumnTurner turnColumnsSse2 = turnColumnsSse2Kernel;
const ColumnTurner turnColumnsAvx2 = turnColumnsAvx2Kernel;
const ColumnTurner turnColumnsAvx512 = turnColumnsAvx512Kernel;

// The missing lowest blue bit is the OR of the two given: blue 1 becomes 3, blue 2 becomes 5,
// while 0 and 3 reach 0 and 7.
uint32_t nextColourOf8Bits(uint8_t value) { return colourOf9Bits(value << 1 | ((value | value >> 1) & 1)); }

uint32_t nextColourOf9Bits(uint8_t first, uint8_t second) { return colourOf9Bits(first << 1 | (second & 1)); }

void readNextPalette(const uint8_t* bytes, unsigned entries, unsigned entryBytes, uint32_t* colours) {
    for (unsigned i = 0; i < entries; ++i)
        colours[i] = entryBytes == 2 ? nextColourOf9Bits(bytes[2 * i], bytes[2 * i + 1]) : nextColourOf8Bits(bytes[i]);
}

// Sizes 16 and 256 are taken as one-byte entries before pairs are considered. An odd last byte is
// ignored, so 513 bytes give 256 entries. The outputs may be set even when the result is false.
bool nextPaletteFile(const uint8_t* bytes, uint32_t count, unsigned& entries, unsigned& entryBytes) {
    if (count == 256 || count == 16) {
        entries = count;
        entryBytes = 1;
        return true;
    }
    if (count < 2 || count == 64 || count > 513) return false;
    entries = count / 2;
    entryBytes = 2;
    // A second byte holds only the low blue bit and the priority flag.
    for (unsigned i = 0; i < entries; ++i)
        if (bytes[2 * i + 1] & 0x7E) return false;
    return true;
}

// Read at 4 bits a byte is two pixels side by side. In a 16-colour picture
// the left and right pixels use each colour about as often, and each colour
// sits beside itself more often than chance would put it there. An 8-bit
// index's two nibbles are unlike fields (RRRG and GGBB in the default
// palette): their counts differ, and they are equal no more often than
// chance makes them. Bytes whose nibbles are always equal read alike either
// way, and noise is neither: those stay 320x256.
bool holdsNibblePairs(const uint8_t* bytes, size_t count) {
    // Every seventh run of 64 bytes: the counts are a statistic of the whole
    // picture, and a seventh of it tells them as well while costing less than
    // drawing it (7 runs, not 8: a column of 256 bytes is sampled at every
    // height, not at its top only). Four counts in turn, so that runs of one
    // value do not wait on the same counter byte after byte.
    const size_t run = 64, stride = count >= 8 * 4096 ? 7 * run : run;
    uint32_t counts[4][256] = {};
    int64_t total = 0;
    for (size_t start = 0; start < count; start += stride) {
        const size_t end = start + run < count ? start + run : count;
        size_t i = start;
        for (; i + 4 <= end; i += 4) {
            ++counts[0][bytes[i]];
            ++counts[1][bytes[i + 1]];
            ++counts[2][bytes[i + 2]];
            ++counts[3][bytes[i + 3]];
        }
        for (; i < end; ++i) ++counts[0][bytes[i]];
        total += int64_t(end - start);
    }
    uint32_t values[256];
    for (unsigned v = 0; v < 256; ++v) values[v] = counts[0][v] + counts[1][v] + counts[2][v] + counts[3][v];
    int64_t left[16] = {}, right[16] = {}, unequal = 0;
    for (unsigned v = 0; v < 256; ++v) {
        left[v >> 4] += values[v];
        right[v & 15] += values[v];
        if (v >> 4 != (v & 15)) unequal += values[v];
    }
    int64_t mismatch = 0;
    for (unsigned a = 0; a < 16; ++a) mismatch += left[a] > right[a] ? left[a] - right[a] : right[a] - left[a];
    if (8 * mismatch > total || 64 * unequal < total) return false;
    // Each colour used on 1 in 64 pixels or more: does a left pixel of it
    // make its right neighbour that colour more often than chance, by at
    // least a sixteenth of the most it could (Cohen's kappa of 1/16)?
    unsigned used = 0, agreeing = 0;
    for (unsigned a = 0; a < 16; ++a) {
        if (32 * (left[a] + right[a]) < total) continue;
        ++used;
        const int64_t same = values[a * 17];
        if (same > 0 && 16 * (same * total - left[a] * right[a]) >= left[a] * (total - right[a])) ++agreeing;
    }
    return used >= 2 && 4 * agreeing >= 3 * used;
}

void renderNext(const NextLayout& layout, const uint8_t* data, const uint8_t* outer, uint32_t outerBytes,
                uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, RenderOptions options) {
    colourCount = layout.bitsPerPixel == 4 ? 16 : 256;
    // Filling the whole table first leaves defined colours behind a palette that is shorter than
    // it.
    for (int32_t i = 0; i < colourCount; ++i) colours[i] = nextColourOf8Bits(static_cast<uint8_t>(i));
    unsigned entries = 0, entryBytes = 0;
    // A palette in the data wins over the separate one. Only the separate one is cut to the
    // table's size here, so the layout's entry count must already fit.
    if (layout.paletteEntries)
        readNextPalette(data + layout.paletteAt, layout.paletteEntries, layout.entryBytes, colours);
    else if (outer && nextPaletteFile(outer, outerBytes, entries, entryBytes))
        readNextPalette(outer, entries < unsigned(colourCount) ? entries : unsigned(colourCount), entryBytes, colours);
    // These pictures have no ink and paper to swap: the inverse is of each colour.
    if (options.invert)
        for (int32_t i = 0; i < colourCount; ++i) colours[i] ^= 0xFFFFFF;
    decodePixels(layout, data + layout.pixelsAt, indexPixels);
}
