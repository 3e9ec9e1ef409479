#include "formats/attribute_decoding.h"

#include "formats/row_offset_table.h"

void decodeAttributeByte(uint8_t pixels, uint8_t attribute, RenderOptions options, uint8_t* out) {
    if (options.invert) pixels ^= 0xFF;
    if (options.flashPhase && (attribute & 0x80)) pixels ^= 0xFF;
    const uint8_t bright = (attribute & 0x40) ? 8 : 0;
    const uint8_t ink = static_cast<uint8_t>((attribute & 7) + bright);
    const uint8_t paper = static_cast<uint8_t>((attribute >> 3) & 15);
    for (int bit = 7; bit >= 0; --bit) *out++ = ((pixels >> bit) & 1) ? ink : paper;
}

static unsigned attributeOffset(AttributeLayout layout, unsigned y, unsigned c) {
    switch (layout) {
        case AttributeLayout::Cell8x8: return (y / 8) * 32 + c;
        case AttributeLayout::RowOrder8x1: return 32 * y + c;
        case AttributeLayout::Interleaved8x1: return RowOffsetTable[y] + c;
    }
    return 0;
}

void decodeAttributedBitmap(const uint8_t* bitmap, const uint8_t* attributes, AttributeLayout layout,
                            uint8_t bwattr, RenderOptions options, unsigned fieldShift,
                            uint8_t* indexPixels) {
    uint8_t eight[8];
    for (unsigned y = 0; y < PictureHeight; ++y) {
        const uint8_t* row = bitmap + RowOffsetTable[y];
        uint8_t* out = indexPixels + y * PictureWidth;
        for (unsigned c = 0; c < 32; ++c, out += 8) {
            const uint8_t attribute = attributes ? attributes[attributeOffset(layout, y, c)] : bwattr;
            decodeAttributeByte(row[c], attribute, options, eight);
            for (int i = 0; i < 8; ++i)
                out[i] = static_cast<uint8_t>((fieldShift ? out[i] : 0) + (eight[i] << fieldShift));
        }
    }
}

bool anyFlashBit(const uint8_t* attributes, int count) {
    for (int i = 0; i < count; ++i)
        if (attributes[i] & 0x80) return true;
    return false;
}

void copyPaletteColours(const Settings& settings, uint32_t* colours, int32_t& colourCount,
                        uint32_t* borderColours) {
    colourCount = 16;
    for (int i = 0; i < 16; ++i) colours[i] = settings.paletteColours[i];
    for (int i = 0; i < 8; ++i) borderColours[i] = settings.paletteColours[i];
}
