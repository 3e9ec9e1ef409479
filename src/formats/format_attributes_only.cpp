/*
 * Shows bare attributes by decoding them as an ordinary screen over a constant checkerboard
 * bitmap, so the view switches work as they do for a full screen.
 */
#include "formats/format_attributes_only.h"

#include "formats/attribute_decoding.h"

namespace {

// A bitmap in the screen's byte order whose every row is the checkerboard's:
// a row's parity is bit 8 of its offset.
struct Checkerboard {
    uint8_t bytes[BitmapBytes];
    constexpr Checkerboard() : bytes() {
        // Offset 0, row 0, gets 0x55, whose leftmost bit is clear: x = 0 is paper and x = 1 ink.
        // Offset 256, row 1, gets 0xAA, the reverse.
        for (int i = 0; i < BitmapBytes; ++i) bytes[i] = (i >> 8) & 1 ? 0xAA : 0x55;
    }
};
constexpr Checkerboard checkerboard;

}  // namespace

Status Format_AttributesOnly::detect(const Settings&, int32_t& score) {
    score = size == CellAttributeBytes ? 10 : 0;
    return statusOk;
}

bool Format_AttributesOnly::hasFlash(RenderOptions options, const Settings& settings) const {
    // Mirrors render, where hidden attributes pass null and bwattr colours every cell.
    if (!options.showAttributes) return (settings.bwattr & 0x80) != 0;
    return anyFlashBit(data, CellAttributeBytes);
}

void Format_AttributesOnly::render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount,
                                   uint32_t* borderColours, RenderOptions options, const Settings& settings) const {
    copyPaletteColours(settings, colours, colourCount, borderColours);
    decodeAttributedBitmap(checkerboard.bytes, options.showAttributes ? data : nullptr, AttributeLayout::Cell8x8,
                           settings.bwattr, options, 0, indexPixels);
}
