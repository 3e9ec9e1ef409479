#include "formats/format_stl.h"

#include <cstring>

#include "formats/format_gigascreen.h"

namespace {

constexpr int32_t BlockSide = 4;
constexpr size_t RowBytes = 64;

uint8_t leftIndex(uint8_t block) { return uint8_t(((block >> 3) & 7) | ((block >> 3) & 8)); }
uint8_t rightIndex(uint8_t block) { return uint8_t((block & 7) | ((block >> 3) & 8)); }

}  // namespace

Status Format_Stl::detect(const Settings&, int32_t& score) {
    score = size == StlBytes ? 10 : 0;
    return statusOk;
}

int32_t Format_Stl::borderHint() const { return BorderHintTwoFields; }

void Format_Stl::render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours,
                        RenderOptions options, const Settings& settings) const {
    mixedPaletteColours(settings, colours, colourCount, borderColours);
    // Blocks have no pixel bits to complement: the inverse is of each colour.
    if (options.invert)
        for (int32_t i = 0; i < colourCount; ++i) colours[i] ^= 0xFFFFFF;
    for (int32_t row = 0; row < PictureHeight / BlockSide; ++row) {
        uint8_t* line = indexPixels + size_t(row) * BlockSide * PictureWidth;
        const uint8_t* bytes = data + size_t(row) * RowBytes;
        for (int32_t half = 0; half < 32; ++half) {
            const uint8_t first = bytes[(half / 2) * 4 + half % 2], second = bytes[(half / 2) * 4 + 2 + half % 2];
            std::memset(line + 8 * half, leftIndex(first) + 16 * leftIndex(second), BlockSide);
            std::memset(line + 8 * half + BlockSide, rightIndex(first) + 16 * rightIndex(second), BlockSide);
        }
        for (int32_t copy = 1; copy < BlockSide; ++copy) std::memcpy(line + copy * PictureWidth, line, PictureWidth);
    }
}
