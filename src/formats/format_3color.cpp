#include "formats/format_3color.h"

#include "formats/attribute_decoding.h"
#include "formats/row_offset_table.h"

constexpr size_t ThreeColourBytes = 3 * BitmapBytes;

Status Format_3Color::detect(const Settings&, int32_t& score) {
    score = size == ThreeColourBytes ? 10 : 0;
    return statusOk;
}

void Format_3Color::render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours,
                           RenderOptions options, const Settings& settings) const {
    colourCount = 8;
    for (int i = 0; i < 8; ++i) colours[i] = borderColours[i] = settings.paletteColours[i];
    const uint8_t mask = options.invert ? 0xFF : 0;
    for (unsigned y = 0; y < PictureHeight; ++y) {
        uint8_t* out = indexPixels + y * PictureWidth;
        for (unsigned c = 0; c < 32; ++c) {
            const unsigned offset = RowOffsetTable[y] + c;
            const uint8_t red = data[offset] ^ mask;
            const uint8_t green = data[BitmapBytes + offset] ^ mask;
            const uint8_t blue = data[2 * BitmapBytes + offset] ^ mask;
            for (int bit = 7; bit >= 0; --bit)
                *out++ = static_cast<uint8_t>(2 * ((red >> bit) & 1) + 4 * ((green >> bit) & 1) + ((blue >> bit) & 1));
        }
    }
}
