/*
 * Draws a screen with the 64-byte palette at its end. Each attribute is split into a colour and a
 * group part, the bitmap is decoded once with each, and the two results form one index into a
 * 256-colour table laid out to match.
 */
#include "formats/format_ulaplus.h"

namespace {

constexpr size_t PaletteBytes = 64;

// First field: the cell's ink and paper colours, without FLASH and BRIGHT.
uint8_t colourField(uint8_t attribute) { return attribute & 0x3F; }

// Second field: ink 2 * group, paper 2 * group + 1.
uint8_t groupField(uint8_t attribute) {
    const unsigned group = attribute >> 6;
    // Attribute 0x80 is group 2: ink 4 and paper 5, packed as 5 << 3 | 4 = 44.
    return static_cast<uint8_t>((2 * group + 1) << 3 | 2 * group);
}

}  // namespace

uint32_t ulaPlusColour(uint8_t entry) {
    const uint32_t green = entry >> 5, red = (entry >> 2) & 7, blue2 = entry & 3;
    const uint32_t blue = blue2 << 1 | (blue2 != 0 ? 1 : 0);
    auto eightBits = [](uint32_t v) { return v << 5 | v << 2 | v >> 1; };
    return eightBits(red) << 16 | eightBits(green) << 8 | eightBits(blue);
}

void renderUlaPlus(const uint8_t* data, AttributeLayout layout, size_t bytes, uint8_t* indexPixels,
                   uint32_t* colours, int32_t& colourCount, uint32_t* borderColours, RenderOptions options,
                   const Settings& settings) {
    const uint8_t* palette = data + bytes - PaletteBytes;
    colourCount = 256;
    for (int i = 0; i < 256; ++i) colours[i] = 0;
    // Even fields are inks and odd ones papers. Field 5, colour 3 is index 83 and takes palette
    // byte 2 * 16 + 8 + 3 = 43. Indexes not filled here stay black.
    for (unsigned field = 0; field < 8; ++field)
        for (unsigned colour = 0; colour < 8; ++colour)
            colours[colour + 16 * field] = ulaPlusColour(palette[(field / 2) * 16 + (field % 2) * 8 + colour]);
    for (int i = 0; i < 8; ++i) borderColours[i] = ulaPlusColour(palette[8 + i]);

    // Must not exceed BitmapBytes, the size of both buffers below.
    const size_t attributeBytes = bytes - PaletteBytes - BitmapBytes;
    uint8_t first[BitmapBytes], second[BitmapBytes];
    for (size_t i = 0; i < attributeBytes; ++i) {
        first[i] = colourField(data[BitmapBytes + i]);
        second[i] = groupField(data[BitmapBytes + i]);
    }
    const bool own = options.showAttributes;
    decodeAttributedBitmap(data, own ? first : nullptr, layout, colourField(settings.bwattr), options, 0, indexPixels);
    decodeAttributedBitmap(data, own ? second : nullptr, layout, groupField(settings.bwattr), options, 4, indexPixels);
}
