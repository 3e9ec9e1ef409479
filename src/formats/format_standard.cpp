/*
 * Decodes a plain Spectrum screen of 6144, 6912 or 6913 bytes. The size decides the score and,
 * with a valid last byte, the border; render then decodes the bitmap with the stored attributes
 * or, where these are absent or switched off, with the user's one attribute. hasFlash makes the
 * same choice of source, so the two agree.
 */
#include "formats/format_standard.h"

#include "formats/attribute_decoding.h"

constexpr size_t BorderedScreenBytes = StandardScreenBytes + 1;

bool Format_Standard::mayTake(const uint8_t*, size_t count) {
    return count == StandardScreenBytes || count == BitmapBytes || count == BorderedScreenBytes;
}

Status Format_Standard::detect(const Settings& settings, int32_t& score) {
    borderValue = BorderHintOneField;
    score = 0;
    if (size == StandardScreenBytes || size == BitmapBytes) {
        // A 6913-byte file whose last byte is 8 or more keeps score 0, although mayTake let its
        // size through.
        score = 10;
    } else if (size == BorderedScreenBytes && data[StandardScreenBytes] < 8) {
        borderValue = static_cast<int32_t>(settings.paletteColours[data[StandardScreenBytes]]);
        score = 20;
    }
    return statusOk;
}

int32_t Format_Standard::borderHint() const { return borderValue; }

bool Format_Standard::hasAttributes() const { return size >= StandardScreenBytes; }

bool Format_Standard::hasFlash(RenderOptions options, const Settings& settings) const {
    if (hasAttributes() && options.showAttributes) return anyFlashBit(data + BitmapBytes, CellAttributeBytes);
    return (settings.bwattr & 0x80) != 0;
}

void Format_Standard::render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount,
                             uint32_t* borderColours, RenderOptions options, const Settings& settings) const {
    const uint8_t* attributes = (options.showAttributes && hasAttributes()) ? data + BitmapBytes : nullptr;
    copyPaletteColours(settings, colours, colourCount, borderColours);
    decodeAttributedBitmap(data, attributes, AttributeLayout::Cell8x8, settings.bwattr, options, 0, indexPixels);
}

void Format_Standard::applyPalette(const Settings& settings) {
    // Runs detect again only to fetch the border colour from the new palette.
    int32_t ignored;
    detect(settings, ignored);
}
