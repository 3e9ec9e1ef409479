#pragma once
// What the two 12288-byte multicolour layouts share: a 6144-byte bitmap and
// 6144 attributes, one per 8x1 strip, shown in grey levels. They differ only
// in the order of the attribute rows.
#include "formats/attribute_decoding.h"
#include "formats/format.h"

constexpr size_t MulticolorBytes = 2 * BitmapBytes;

void renderMulticolor(const uint8_t* data, AttributeLayout layout, uint8_t* indexPixels, uint32_t* colours,
                      int32_t& colourCount, uint32_t* borderColours, RenderOptions options,
                      const Settings& settings);

bool multicolorHasFlash(const uint8_t* data, RenderOptions options, const Settings& settings);

// Scores `format`'s own decoding of the file by its smoothness; the scratch
// image comes from the guarded heap.
Status detectMulticolor(const Format& format, size_t size, const Settings& settings, int32_t& score);
