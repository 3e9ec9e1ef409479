#pragma once
#include <cstdint>

#include "formats/format.h"

constexpr int BitmapBytes = 6144;
constexpr int CellAttributeBytes = 768;
constexpr int StandardScreenBytes = BitmapBytes + CellAttributeBytes;  // 6912

// Where the attribute of byte column c in pixel row y lies, relative to the
// start of the attribute area, and the order of the bitmap's rows.
enum class AttributeLayout {
    Cell8x8,         // one per 8x8 cell: (y / 8) * 32 + c
    RowOrder8x1,     // one per 8x1 strip, rows in screen order: 32 * y + c
    Interleaved8x1,  // one per 8x1 strip, in the bitmap's own row order
    Linear8x1,       // as RowOrder8x1, and the bitmap too in plain row order
    RowOrder8x2,     // one per 8x2 cell, rows in screen order: (y / 2) * 32 + c
    RowOrder8x4,     // one per 8x4 cell: (y / 4) * 32 + c
    Tables8x4,       // 8x4 cells in two 768-byte tables, upper and lower halves of
                     // each character row: ((y % 8) / 4) * 768 + (y / 8) * 32 + c
};

// Where pixel row y starts in the bitmap, and its attributes in the
// attribute area.
unsigned bitmapRowOffset(AttributeLayout layout, unsigned y);
unsigned attributeRowOffset(AttributeLayout layout, unsigned y);

// Decodes a whole 256x192 bitmap into colour indexes 0-15, row y at
// indexPixels + y * rowStride (a picture wider than the screen holds it in
// a window). Attribute byte:
// bits 0-2 ink, 3-5 paper, 6 bright, 7 flash; a set pixel bit shows the ink. `attributes` null means every cell takes
// `bwattr`. Each index is shifted left by `fieldShift`; with a shift of 0 the
// index is stored, otherwise it is added to what indexPixels already holds
// (the second screen of a Gigascreen picture).
void decodeAttributedBitmap(const uint8_t* bitmap, const uint8_t* attributes, AttributeLayout layout,
                            uint8_t bwattr, RenderOptions options, unsigned fieldShift,
                            uint8_t* indexPixels, uint32_t rowStride = PictureWidth);

// The row loops of the decoding: the ink and paper index of each pixel of a
// row, after the view switches and shifted into their field, and the row's
// pixels decoded with them.
struct alignas(64) RowColours {
    uint8_t ink[256];
    uint8_t paper[256];
};
struct AttributeKernels {
    void (*expandAttributes)(const uint8_t* attributes, RenderOptions options, unsigned fieldShift, RowColours& row);
    void (*decodeRow)(const uint8_t* pixelBytes, const RowColours& row, bool addToField, uint8_t* out);
    // Both at once, for a row with attributes of its own.
    void (*decodeRowOwnAttributes)(const uint8_t* pixelBytes, const uint8_t* attributes, RenderOptions options,
                                   unsigned fieldShift, uint8_t* out);
};
extern const AttributeKernels sse2AttributeKernels;
extern const AttributeKernels avx2AttributeKernels;    // only where cpuHasAvx2()
extern const AttributeKernels avx512AttributeKernels;  // only where cpuHasAvx512Bw()

// The fastest kernels the processor runs.
const AttributeKernels& bestAttributeKernels();

// decodeAttributedBitmap with the given kernels; decodeAttributedBitmap takes
// the best the processor runs.
void decodeAttributedBitmapWith(const AttributeKernels& kernels, const uint8_t* bitmap, const uint8_t* attributes,
                                AttributeLayout layout, uint8_t bwattr, RenderOptions options, unsigned fieldShift,
                                uint8_t* indexPixels, uint32_t rowStride = PictureWidth);

bool anyFlashBit(const uint8_t* attributes, int count);

// The 16 palette colours as colour table and the first 8 as border colours.
void copyPaletteColours(const Settings& settings, uint32_t* colours, int32_t& colourCount,
                        uint32_t* borderColours);
