/*
 * Recognises SevenuP sprites and draws their first frame. detect reads the width and height from
 * the header into the object, and the size, flash and drawing methods all work from those two
 * fields, so it must have accepted the bytes before they are called. Sprites made of whole cells
 * go to the shared CHR$ drawing; others are expanded here line by line, with the last column cut
 * to the width.
 */
#include "formats/format_sevenup.h"

#include <cstring>

#include "formats/attribute_decoding.h"
#include "formats/bit_expansion.h"
#include "formats/cell_colours.h"
#include "formats/format_chr.h"
#include "foundation/cpu_features.h"

namespace {

constexpr size_t CellsAt = 14;
constexpr size_t CellBytes = 9;

uint32_t wordAt(const uint8_t* bytes) { return bytes[0] | uint32_t(bytes[1]) << 8; }

}  // namespace

bool Format_SevenuP::mayTake(const uint8_t* bytes, size_t count) {
    return count >= 23 && bytes[0] == 'S' && bytes[1] == 'e' && bytes[2] == 'v' && bytes[3] == 0;
}

Status Format_SevenuP::detect(const Settings&, int32_t& score) {
    score = 0;
    if (!mayTake(data, size) || wordAt(data + 6) != 1) return statusOk;
    width = wordAt(data + 10);
    height = wordAt(data + 12);
    if (width == 0 || height == 0 || width > SevenuPMaxSide || height > SevenuPMaxSide) return statusOk;
    // mayTake has ensured at least 23 bytes, so the subtraction cannot wrap. A 17 x 9 sprite has 3
    // x 2 cells and needs 54 bytes after the header; further bytes are allowed.
    if (size - CellsAt < size_t(cellColumns()) * cellRows() * CellBytes) return statusOk;
    score = 20;
    return statusOk;
}

void Format_SevenuP::dimensions(int32_t& shownWidth, int32_t& shownHeight) const {
    shownWidth = int32_t(width);
    shownHeight = int32_t(height);
}

int32_t Format_SevenuP::borderHint() const { return BorderHintOneField; }

bool Format_SevenuP::hasFlash(RenderOptions options, const Settings& settings) const {
    // With attributes off every cell takes bwattr, so its FLASH bit alone decides.
    if (!options.showAttributes) return (settings.bwattr & 0x80) != 0;
    const size_t cells = size_t(cellColumns()) * cellRows();
    for (size_t i = 0; i < cells; ++i)
        if (data[CellsAt + i * CellBytes + 8] & 0x80) return true;
    return false;
}

void Format_SevenuP::render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours,
                            RenderOptions options, const Settings& settings) const {
    copyPaletteColours(settings, colours, colourCount, borderColours);
    // Whole cells are a CHR$ picture's cells of 9 bytes.
    if (width % 8 == 0 && height % 8 == 0) {
        const ChrCells cells{data + CellsAt, cellColumns(), cellRows(), CellBytes};
        (cpuHasAvx2() ? drawChrCellsAvx2 : drawChrCellsScalar)(cells, indexPixels, options, settings);
        return;
    }
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* line = indexPixels + size_t(y) * width;
        const uint8_t* cells = data + CellsAt + size_t(y / 8) * cellColumns() * CellBytes;
        for (uint32_t c = 0; c < cellColumns(); ++c) {
            const uint8_t* cell = cells + size_t(c) * CellBytes;
            const CellColours colour = cellColours(cell[8], options, settings.bwattr);
            uint8_t eight[8];
            expandByte<false>(cell[y % 8], eightOf(colour.ink), eightOf(colour.paper), eight);
            // The last cell may reach past the right edge: at width 17 column 2 copies just 1
            // pixel. Writing all 8 would spill into the next line, or past the picture on the last
            // one.
            std::memcpy(line + 8 * c, eight, 8 * c + 8 <= width ? 8 : width - 8 * c);
        }
    }
}
