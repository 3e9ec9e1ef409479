#pragma once
// The 12288-byte multicolour layouts: a 6144-byte bitmap and 6144
// attributes, one per 8x1 strip. They differ in the order of the attribute
// rows (and for one, of the bitmap rows); no header tells them apart, so the
// layout whose strips change least from row to row is chosen. And the
// colours of all multicolour layouts.
#include "formats/attribute_decoding.h"

// Grey level of a colour 0x00RRGGBB, 0-255: (B + 2R + 4G + 3) / 7.
uint8_t luminance(uint32_t colour);

// How much the picture's 8-pixel strips change from each to the one below
// it, read in `layout`: the sum over vertically adjacent strips of the
// difference of their tones, a strip's tone being its ink's grey level times
// its set pixels plus its paper's times the others (the file's own
// attributes, not inverted, first flash phase). Dithering inside a strip
// averages out; the rows of a wrong layout jump. Below 12.5 million.
uint32_t stripChanges(const uint8_t* data, AttributeLayout layout, const Settings& settings);

// The tones of one row's 32 strips, from its bitmap bytes, its attributes and
// the 16 grey levels; stripChanges takes the best the processor runs.
using StripToneRowKernel = void (*)(const uint8_t* bitmap, const uint8_t* attributes, const uint8_t* grey,
                                    int16_t* tones);
extern const StripToneRowKernel stripToneRowSse2;
extern const StripToneRowKernel stripToneRowAvx2;  // only where cpuHasAvx2()
uint32_t stripChangesWith(StripToneRowKernel rowKernel, const uint8_t* data, AttributeLayout layout,
                          const Settings& settings);
// The same with the tones kept in registers, only where cpuHasAvx2().
uint32_t stripChangesAvx2(const uint8_t* data, AttributeLayout layout, const Settings& settings);

// The colours of multicolour pictures: greys of the palette's brightness,
// or with "Multicolour in colour" set, the palette's own colours.
void multicolorColours(const Settings& settings, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours);
