#include "formats/format_gigascreen.h"

#include "formats/attribute_decoding.h"

constexpr size_t GigascreenBytes = 2 * StandardScreenBytes;

// Per channel (x + y) / 2 = (x & y) + (x ^ y) / 2, which never carries into
// the next channel once each channel's lowest bit is dropped before the shift.
void mixedPaletteColours(const Settings& settings, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours) {
    colourCount = 256;
    for (int a = 0; a < 16; ++a)
        for (int b = 0; b < 16; ++b)
            colours[a + 16 * b] = mixColours(settings.paletteColours[a], settings.paletteColours[b]);
    for (int i = 0; i < 8; ++i) borderColours[i] = settings.paletteColours[i];
}

Status Format_Gigascreen::detect(const Settings&, int32_t& score) {
    score = size == GigascreenBytes ? 20 : 0;
    return statusOk;
}

int32_t Format_Gigascreen::borderHint() const { return BorderHintTwoFields; }

bool Format_Gigascreen::hasFlash(RenderOptions options, const Settings& settings) const {
    if (!options.showAttributes) return (settings.bwattr & 0x80) != 0;
    return anyFlashBit(data + BitmapBytes, CellAttributeBytes) ||
           anyFlashBit(data + StandardScreenBytes + BitmapBytes, CellAttributeBytes);
}

void Format_Gigascreen::render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount,
                               uint32_t* borderColours, RenderOptions options, const Settings& settings) const {
    mixedPaletteColours(settings, colours, colourCount, borderColours);
    for (unsigned k = 0; k < 2; ++k) {
        const uint8_t* screen = data + k * StandardScreenBytes;
        const uint8_t* attributes = options.showAttributes ? screen + BitmapBytes : nullptr;
        decodeAttributedBitmap(screen, attributes, AttributeLayout::Cell8x8, settings.bwattr, options, 4 * k,
                               indexPixels);
    }
}
