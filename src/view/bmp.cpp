/*
 * Lays out a whole BMP file in one zero-filled block: headers, palette, then the rows in reverse
 * order. Header fields not written rely on that zero fill, and the block is handed over only once
 * complete.
 */
#include "view/bmp.h"

#include <cstring>

#include "foundation/guarded_heap.h"

namespace {

constexpr uint32_t FileHeaderBytes = 14;
constexpr uint32_t InfoHeaderBytes = 40;

// memcpy because fields such as the one at offset 2 are unaligned; the bytes go out in the host's
// order, which must be little-endian as BMP requires.
void put16(uint8_t* at, uint16_t v) { std::memcpy(at, &v, 2); }
void put32(uint8_t* at, uint32_t v) { std::memcpy(at, &v, 4); }

}  // namespace

Status encodeBmp(const uint8_t* indexPixels, const uint32_t* colours, int32_t colourCount, uint32_t width,
                 uint32_t height, uint8_t*& block, size_t& bytes) {
    block = nullptr;
    const bool fourBit = colourCount <= 16;
    const uint32_t paletteEntries = fourBit ? 16 : 256;
    const uint32_t pixelOffset = FileHeaderBytes + InfoHeaderBytes + 4 * paletteEntries;  // 118 or 1078
    // No padding is added, and BMP rows are multiples of four bytes, so the width must be a
    // multiple of 8 at 4 bits and of 4 at 8 bits.
    const uint32_t rowBytes = fourBit ? width / 2 : width;
    const uint32_t fileBytes = pixelOffset + rowBytes * height;
    auto* file = static_cast<uint8_t*>(guardedAlloc(fileBytes));  // zero-filled: unused palette entries
    if (!file) return statusNoMemory;

    file[0] = 'B';
    file[1] = 'M';
    put32(file + 2, fileBytes);
    put32(file + 10, pixelOffset);
    put32(file + 14, InfoHeaderBytes);
    put32(file + 18, width);
    put32(file + 22, height);  // positive: bottom-up
    put16(file + 26, 1);
    put16(file + 28, fourBit ? 4 : 8);
    // 0x00RRGGBB little-endian is RGBQUAD's blue, green, red, 0.
    std::memcpy(file + FileHeaderBytes + InfoHeaderBytes, colours, 4 * size_t(colourCount));

    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* source = indexPixels + size_t(y) * width;
        uint8_t* row = file + pixelOffset + size_t(height - 1 - y) * rowBytes;
        if (fourBit) {
            // The left pixel takes the high nibble: indexes 5 and 2 become 0x52.
            for (uint32_t j = 0; j < rowBytes; ++j) row[j] = static_cast<uint8_t>(source[2 * j] << 4 | source[2 * j + 1]);
        } else {
            std::memcpy(row, source, width);
        }
    }
    block = file;
    bytes = fileBytes;
    return statusOk;
}
