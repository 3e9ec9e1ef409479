#pragma once
// The loops over a ZX-Paintbrush picture's text: checking its characters,
// reading its hex lines and drawing its rows, at each processor level.
#include <cstddef>
#include <cstdint>

#include "formats/attribute_decoding.h"
#include "formats/format_paintbrush.h"

// Each pixel's ink and paper index along a row, 256 pixels a RowColours.
struct RowInks {
    RowColours part[(PaintbrushMaxSide + 255) / 256];
};

struct PaintbrushKernels {
    // Whether all `length` characters are 0, 1 or *.
    bool (*pixelRow)(const uint8_t* text, size_t length);
    // Whether the 3 * count - 1 characters are `count` (1 or more) two-digit
    // hex bytes separated by single spaces.
    bool (*hexLine)(const uint8_t* text, size_t count);
    // The bytes of such a line.
    void (*readHexLine)(const uint8_t* text, size_t count, uint8_t* out);
    // `width` pixels: ink where the character is 1, paper elsewhere.
    void (*drawRow)(const uint8_t* text, uint32_t width, const RowInks& inks, uint8_t* out);
};
extern const PaintbrushKernels sse2PaintbrushKernels;
extern const PaintbrushKernels avx2PaintbrushKernels;    // only where cpuHasAvx2()
extern const PaintbrushKernels avx512PaintbrushKernels;  // only where cpuHasAvx512Bw()

// The fastest kernels the processor runs.
const PaintbrushKernels& bestPaintbrushKernels();
