#include "formats/format_font.h"

#include <cstring>

#include "formats/bit_expansion.h"

namespace {

constexpr size_t RowOfCharacters = 32 * 8;

size_t sheetRows(size_t count) { return (count + RowOfCharacters - 1) / RowOfCharacters; }

}  // namespace

bool Format_Font::mayTake(const uint8_t*, size_t count) { return count != 0 && count % 8 == 0 && count <= FontMaxBytes; }

Status Format_Font::detect(const Settings&, int32_t& score) {
    score = mayTake(data, size) ? 10 : 0;
    return statusOk;
}

void Format_Font::dimensions(int32_t& width, int32_t& height) const {
    width = PictureWidth;
    height = static_cast<int32_t>(sheetRows(size) * 8);
}

void Format_Font::render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t*,
                         RenderOptions options, const Settings&) const {
    colourCount = 2;
    colours[0] = options.invert ? 0xFFFFFF : 0;
    colours[1] = options.invert ? 0 : 0xFFFFFF;
    // Character k's line l is byte 8k + l; on the sheet it lies at column k % 32
    // of line 8 * (k / 32) + l.
    const size_t characters = size / 8;
    for (size_t k = 0; k < sheetRows(size) * 32; ++k) {
        uint8_t* cell = indexPixels + (k / 32) * 8 * PictureWidth + (k % 32) * 8;
        for (size_t line = 0; line < 8; ++line) {
            const uint64_t pixels = k < characters ? byteMasks.of[data[8 * k + line]] & 0x0101010101010101u : 0;
            std::memcpy(cell + line * PictureWidth, &pixels, 8);
        }
    }
}
