/*
 * Recognises MultiArtist pictures and mixes their two screens into one index buffer. detect
 * accepts a file only when its size fits the attribute height in the header, and render and
 * hasFlash take their offsets from that same height without checking again. The attributes of
 * heights 2, 4 and 8 are decoded where they lie, while those of height 1 are first assembled into
 * full rows.
 */
#include "formats/format_multiartist.h"

#include <cstring>

#include "formats/attribute_decoding.h"
#include "formats/format_gigascreen.h"

namespace {

constexpr size_t HeaderBytes = 256;
constexpr size_t Mg1InnerBytes = 192 * 16, Mg1OuterBytes = 24 * 16;

// Other modes hold one 32-byte row for each `mode` lines, so mode 4 needs 1536 bytes. Mode 0 would
// divide by zero, so callers must have checked the mode.
size_t attributeBytes(unsigned mode) { return mode == 1 ? Mg1InnerBytes + Mg1OuterBytes : 6144 / mode; }

AttributeLayout layoutOf(unsigned mode) {
    switch (mode) {
        case 2: return AttributeLayout::RowOrder8x2;
        case 4: return AttributeLayout::RowOrder8x4;
        case 8: return AttributeLayout::Cell8x8;
        default: return AttributeLayout::RowOrder8x1;
    }
}

// MG1's attributes for `screen` (0 or 1) as 192 rows of 32.
void mg1Attributes(const uint8_t* body, unsigned screen, uint8_t* rows) {
    // The inner blocks of both screens come first, then both outer blocks, so one screen's
    // attributes are not contiguous.
    const uint8_t* inner = body + 2 * BitmapBytes + screen * Mg1InnerBytes;
    const uint8_t* outer = body + 2 * BitmapBytes + 2 * Mg1InnerBytes + screen * Mg1OuterBytes;
    for (unsigned y = 0; y < PictureHeight; ++y) {
        uint8_t* row = rows + 32 * y;
        // One outer row serves eight lines; its first eight bytes are the left columns, the last
        // eight the right.
        const uint8_t* sides = outer + 16 * (y / 8);
        std::memcpy(row, sides, 8);
        std::memcpy(row + 8, inner + 16 * y, 16);
        std::memcpy(row + 24, sides + 8, 8);
    }
}

}  // namespace

size_t multiArtistBytes(unsigned mode) {
    if (mode != 1 && mode != 2 && mode != 4 && mode != 8) return 0;
    return HeaderBytes + 2 * BitmapBytes + 2 * attributeBytes(mode);
}

bool Format_MultiArtist::mayTake(const uint8_t* bytes, size_t count) {
    return count >= HeaderBytes && bytes[0] == 'M' && bytes[1] == 'G' && bytes[2] == 'H' && bytes[3] == 1;
}

Status Format_MultiArtist::detect(const Settings& settings, int32_t& score) {
    score = 0;
    if (!mayTake(data, size)) return statusOk;
    // An unknown mode gives 0, which cannot equal a size that passed mayTake.
    if (size != multiArtistBytes(data[4])) return statusOk;
    borderValue = static_cast<int32_t>(
        mixColours(settings.paletteColours[data[5] & 7], settings.paletteColours[data[6] & 7]));
    score = 20;
    return statusOk;
}

int32_t Format_MultiArtist::borderHint() const { return borderValue; }

bool Format_MultiArtist::hasFlash(RenderOptions options, const Settings& settings) const {
    if (!options.showAttributes) return (settings.bwattr & 0x80) != 0;
    const size_t attributesAt = HeaderBytes + 2 * BitmapBytes;
    return anyFlashBit(data + attributesAt, static_cast<int>(size - attributesAt));
}

void Format_MultiArtist::render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount,
                                uint32_t* borderColours, RenderOptions options, const Settings& settings) const {
    mixedPaletteColours(settings, colours, colourCount, borderColours);
    const unsigned mode = data[4];
    const uint8_t* body = data + HeaderBytes;
    uint8_t mg1Rows[BitmapBytes];
    for (unsigned screen = 0; screen < 2; ++screen) {
        const uint8_t* attributes = body + 2 * BitmapBytes + screen * attributeBytes(mode);
        if (mode == 1) {
            // The buffer is refilled for each screen, so it must be decoded before the next pass.
            mg1Attributes(body, screen, mg1Rows);
            attributes = mg1Rows;
        }
        decodeAttributedBitmap(body + screen * BitmapBytes, options.showAttributes ? attributes : nullptr,
                               layoutOf(mode), settings.bwattr, options, 4 * screen, indexPixels);
    }
}

void Format_MultiArtist::applyPalette(const Settings& settings) {
    // Running detect again recomputes the border mix from the new palette; the score is not
    // needed.
    int32_t ignored;
    detect(settings, ignored);
}
