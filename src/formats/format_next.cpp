#include "formats/format_next.h"

#include <cstring>

namespace {

// 3 bits to 8, rounded: round(v * 255 / 7).
constexpr uint8_t Levels[8] = {0, 36, 73, 109, 146, 182, 219, 255};

uint32_t colourOf9Bits(unsigned c9) {
    return uint32_t(Levels[(c9 >> 6) & 7]) << 16 | uint32_t(Levels[(c9 >> 3) & 7]) << 8 | Levels[c9 & 7];
}

// The stored pixel at column x (in pixels) of row y.
uint8_t storedPixel(const NextLayout& layout, const uint8_t* pixels, int32_t x, int32_t y) {
    const int32_t perByte = 8 / static_cast<int32_t>(layout.bitsPerPixel);
    const int32_t column = x / perByte;
    const uint8_t byte = layout.columns ? pixels[column * layout.height + y] : pixels[y * (layout.width / perByte) + column];
    if (perByte == 1) return byte;
    return (x % 2) ? byte & 0x0F : byte >> 4;
}

void decodePixels(const NextLayout& layout, const uint8_t* pixels, uint8_t* indexPixels) {
    const int32_t shownWidth = layout.width * layout.scaleX;
    if (!layout.columns && layout.bitsPerPixel == 8 && layout.scaleX == 1 && layout.scaleY == 1) {
        std::memcpy(indexPixels, pixels, size_t(layout.width) * layout.height);
        return;
    }
    for (int32_t y = 0; y < layout.height; ++y) {
        uint8_t* line = indexPixels + size_t(y) * layout.scaleY * shownWidth;
        for (int32_t x = 0; x < layout.width; ++x)
            std::memset(line + x * layout.scaleX, storedPixel(layout, pixels, x, y), layout.scaleX);
        for (int32_t copy = 1; copy < layout.scaleY; ++copy) std::memcpy(line + copy * shownWidth, line, shownWidth);
    }
}

}  // namespace

uint32_t nextColourOf8Bits(uint8_t value) { return colourOf9Bits(value << 1 | ((value | value >> 1) & 1)); }

uint32_t nextColourOf9Bits(uint8_t first, uint8_t second) { return colourOf9Bits(first << 1 | (second & 1)); }

void readNextPalette(const uint8_t* bytes, unsigned entries, unsigned entryBytes, uint32_t* colours) {
    for (unsigned i = 0; i < entries; ++i)
        colours[i] = entryBytes == 2 ? nextColourOf9Bits(bytes[2 * i], bytes[2 * i + 1]) : nextColourOf8Bits(bytes[i]);
}

void renderNext(const NextLayout& layout, const uint8_t* data, uint8_t* indexPixels, uint32_t* colours,
                int32_t& colourCount, RenderOptions options) {
    colourCount = layout.bitsPerPixel == 4 ? 16 : 256;
    if (layout.paletteEntries)
        readNextPalette(data + layout.paletteAt, layout.paletteEntries, layout.entryBytes, colours);
    else
        for (int32_t i = 0; i < colourCount; ++i) colours[i] = nextColourOf8Bits(static_cast<uint8_t>(i));
    // These pictures have no ink and paper to swap: the inverse is of each colour.
    if (options.invert)
        for (int32_t i = 0; i < colourCount; ++i) colours[i] ^= 0xFFFFFF;
    decodePixels(layout, data + layout.pixelsAt, indexPixels);
}
