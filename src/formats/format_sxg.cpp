/*
 * Reads a picture whose header says where its palette and pixels lie. detect checks the header
 * against the file's size and keeps the dimensions, offsets and row length; dimensions, borderHint
 * and render use these without checking again, so they need a detect that scored above 0. The
 * bounds are tested before any subtraction that relies on them, since the offsets are unsigned.
 */
#include "formats/format_sxg.h"

#include <cstring>

#include "formats/bit_expansion.h"

namespace {

constexpr size_t HeaderBytes = 16;

uint32_t wordAt(const uint8_t* bytes) { return bytes[0] | uint32_t(bytes[1]) << 8; }

uint32_t colourOf(uint32_t word) {
    const uint32_t r = (word >> 10) & 31, g = (word >> 5) & 31, b = word & 31;
    if (word & 0x8000) return r << 19 | g << 11 | b << 3;
    // Levels run 0-24; anything above is taken as full.
    auto level = [](uint32_t v) { return (v > 24 ? 24 : v) * 255 / 24; };
    return level(r) << 16 | level(g) << 8 | level(b);
}

}  // namespace

bool Format_Sxg::mayTake(const uint8_t* bytes, size_t count) {
    return count >= HeaderBytes && bytes[0] == 0x7F && bytes[1] == 'S' && bytes[2] == 'X' && bytes[3] == 'G';
}

Status Format_Sxg::detect(const Settings&, int32_t& score) {
    score = 0;
    if (!mayTake(data, size)) return statusOk;
    const unsigned bits = data[7] == 1 ? 4 : data[7] == 2 ? 8 : 0;
    width = static_cast<int32_t>(wordAt(data + 8));
    height = static_cast<int32_t>(wordAt(data + 10));
    // Each distance counts from the end of its own word, at 14 and at 16. Words of 2 and 512 put
    // the palette at 16 and the pixels at 528, which leaves (528 - 16) / 2 = 256 entries.
    paletteAt = 14 + wordAt(data + 12);
    pixelsAt = 16 + wordAt(data + 14);
    if (data[6] != 0 || bits == 0 || width == 0 || height == 0 || width > SxgMaxSide || height > SxgMaxSide)
        return statusOk;
    // The first test keeps the differences after it from wrapping, and the last does so for room
    // below. Together they also place the whole palette inside the file.
    if (pixelsAt < paletteAt || (pixelsAt - paletteAt) % 2 || pixelsAt - paletteAt > 512 || pixelsAt > size)
        return statusOk;
    paletteEntries = (pixelsAt - paletteAt) / 2;
    const size_t room = size - pixelsAt;
    rowBytes = bits == 8 ? uint32_t(width) : (uint32_t(width) + 1) / 2;
    // Real 16-colour pictures of odd width store only whole bytes a row: their last column is missing.
    if (bits == 4 && width % 2 && room < size_t(rowBytes) * height && room >= size_t(rowBytes - 1) * height) {
        // A width of 5 needs 3 bytes a row; if the file has room only for 2, the picture is shown
        // 4 wide. A width of 1 would shrink to nothing and is refused.
        rowBytes -= 1;
        width -= 1;
        if (width == 0) return statusOk;
    }
    if (room < size_t(rowBytes) * height) return statusOk;
    score = 20;
    return statusOk;
}

void Format_Sxg::dimensions(int32_t& shownWidth, int32_t& shownHeight) const {
    shownWidth = width;
    shownHeight = height;
}

int32_t Format_Sxg::borderHint() const {
    const uint8_t background = data[5];
    return background < paletteEntries ? static_cast<int32_t>(colourOf(wordAt(data + paletteAt + 2 * background))) : 0;
}

void Format_Sxg::render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t*,
                        RenderOptions options, const Settings&) const {
    const bool wide = data[7] == 2;
    colourCount = wide ? 256 : 16;
    // Indexes past a short palette are black.
    for (int32_t i = 0; i < colourCount; ++i)
        colours[i] = uint32_t(i) < paletteEntries ? colourOf(wordAt(data + paletteAt + 2 * i)) : 0;
    if (options.invert)
        for (int32_t i = 0; i < colourCount; ++i) colours[i] ^= 0xFFFFFF;
    const uint8_t* row = data + pixelsAt;
    for (int32_t y = 0; y < height; ++y, row += rowBytes, indexPixels += width) {
        if (wide) {
            std::memcpy(indexPixels, row, size_t(width));
            continue;
        }
        int32_t x = 0;
        // Takes 32 pixels from 16 bytes at a time while the row still has that many; the loop
        // after it finishes the row nibble by nibble.
        for (; x + 32 <= width; x += 32) storeNibblePixels(loadBytes(row + x / 2), indexPixels + x);
        for (; x < width; ++x) indexPixels[x] = x % 2 ? row[x / 2] & 15 : row[x / 2] >> 4;
    }
}
