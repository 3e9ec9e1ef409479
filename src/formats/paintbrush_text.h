#pragma once
// The loops over a ZX-Paintbrush picture's text: checking its characters,
// reading its hex lines and its rows' bits, at each processor level.
#include <cstddef>
#include <cstdint>

#include "formats/format_paintbrush.h"

struct PaintbrushKernels {
    // How many of the `length` characters are other than 0, 1 and *.
    size_t (*strayPixelCharacters)(const uint8_t* text, size_t length);
    // Whether the 3 * count - 1 characters are `count` (1 or more) two-digit
    // hex bytes separated by single spaces.
    bool (*hexLine)(const uint8_t* text, size_t count);
    // The bytes of such a line.
    void (*readHexLine)(const uint8_t* text, size_t count, uint8_t* out);
    // How many of the `length` characters of such lines, each ended by LF
    // alone (a line end where a space would be), are neither the hex digit
    // nor the space their place asks for; null at the levels that check
    // each line on its own.
    size_t (*hexMisfits)(const uint8_t* text, size_t length);
    // A row of `width` pixels as a screen's bitmap bytes (bit 7 leftmost):
    // ink where the character is 1. The last byte's bits past the row are clear.
    void (*pixelBytes)(const uint8_t* text, uint32_t width, uint8_t* out);
    // A row of `width` pixels drawn from its characters and its own line of
    // (width + 7) / 8 attributes, as decodeRowOwnAttributes draws a screen's
    // row; null at the levels that draw it from the two read apart.
    void (*drawRowOwnAttributes)(const uint8_t* text, uint32_t width, const uint8_t* hexLine, RenderOptions options,
                                 uint8_t* out);
};
extern const PaintbrushKernels sse2PaintbrushKernels;
extern const PaintbrushKernels avx2PaintbrushKernels;    // only where cpuHasAvx2()
extern const PaintbrushKernels avx512PaintbrushKernels;      // only where cpuHasAvx512Bw()
extern const PaintbrushKernels avx512VbmiPaintbrushKernels;  // only where cpuHasAvx512Vbmi()

// The fastest kernels the processor runs.
const PaintbrushKernels& bestPaintbrushKernels();
