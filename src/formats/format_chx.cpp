#include "formats/format_chx.h"

#include <cstring>

#include "formats/attribute_decoding.h"
#include "formats/bit_expansion.h"

namespace {

constexpr size_t OffsetsAt = 5;
constexpr unsigned Tiles = 256;
constexpr size_t HeadBytes = OffsetsAt + 2 * Tiles;
constexpr uint8_t PlainAttribute = 0x38;

struct Tile {
    const uint8_t* cells;  // null: no tile
    uint32_t columns, rows, cellBytes;
};

// The tile at the offset, or none when any of it lies outside the file.
Tile tileOf(const uint8_t* data, size_t size, unsigned t, bool& valid) {
    const size_t at = data[OffsetsAt + 2 * t] | size_t(data[OffsetsAt + 2 * t + 1]) << 8;
    valid = true;
    if (at == 0) return {nullptr, 0, 0, 0};
    valid = at + 2 < size && data[at] <= 1;
    if (!valid) return {nullptr, 0, 0, 0};
    const Tile tile{data + at + 3, data[at + 1], data[at + 2], 9u - data[at]};
    valid = size_t(tile.columns) * tile.rows * tile.cellBytes <= size - (at + 3);
    return tile;
}

// x + y odd: ink. Eight pixels of a line starting at an even x.
constexpr uint8_t CheckerEven = 0x55, CheckerOdd = 0xAA;

// Line-major bitmap bytes of one character row of the sheet: eight cells
// at a time turned from eight bytes a cell into eight bytes a line.
void turnEightCells(const uint8_t* const cells[8], uint8_t lines[8][256], size_t column) {
    __m128i pairs[4], quads[4];
    for (int i = 0; i < 4; ++i)
        pairs[i] = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cells[2 * i])),
                                     _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cells[2 * i + 1])));
    for (int half = 0; half < 2; ++half) {
        quads[2 * half] = half ? _mm_unpackhi_epi16(pairs[0], pairs[1]) : _mm_unpacklo_epi16(pairs[0], pairs[1]);
        quads[2 * half + 1] = half ? _mm_unpackhi_epi16(pairs[2], pairs[3]) : _mm_unpacklo_epi16(pairs[2], pairs[3]);
    }
    for (int i = 0; i < 4; ++i) {
        const __m128i low = quads[2 * (i / 2)], high = quads[2 * (i / 2) + 1];
        const __m128i twoLines = i % 2 ? _mm_unpackhi_epi32(low, high) : _mm_unpacklo_epi32(low, high);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(lines[2 * i] + column), twoLines);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(lines[2 * i + 1] + column), _mm_unpackhi_epi64(twoLines, twoLines));
    }
}

// One character row of the sheet, its columns laid out as a screen's: the
// bitmap line-major, an attribute a column (past the columns, zeros).
struct alignas(64) SheetRow {
    uint8_t lines[8][256];
    uint8_t attributes[256];
};

// Slots start at multiples of 8, so every uncovered cell is this one.
constexpr uint8_t CheckerCell[8] = {CheckerEven, CheckerOdd, CheckerEven, CheckerOdd,
                                    CheckerEven, CheckerOdd, CheckerEven, CheckerOdd};

// Character row r of a row of 16 slots: each tile's cells of that row, then
// the checkerboard to its slot's edge. The cells are found first and turned
// eight at a time after, so that finding them takes no branch on the column.
void gatherSheetRow(const Tile tiles[16], uint32_t r, uint32_t slotColumns, uint8_t plain, bool ownAttributes,
                    SheetRow& out) {
    const uint8_t* cells[256];
    size_t column = 0;
    for (int s = 0; s < 16; ++s) {
        const Tile& tile = tiles[s];
        const uint32_t covered = tile.cells && r < tile.rows ? tile.columns : 0;
        const uint8_t* cell = covered ? tile.cells + size_t(r) * tile.columns * tile.cellBytes : nullptr;
        const bool attributed = ownAttributes && tile.cellBytes == 9;
        for (uint32_t c = 0; c < covered; ++c, ++column, cell += tile.cellBytes) {
            cells[column] = cell;
            out.attributes[column] = attributed ? cell[8] : plain;
        }
        for (uint32_t c = covered; c < slotColumns; ++c, ++column) {
            cells[column] = CheckerCell;
            out.attributes[column] = plain;
        }
    }
    for (size_t eight = 0; eight < column; eight += 8) turnEightCells(cells + eight, out.lines, eight);
}

// A sheet row's eight pixel rows, 256 pixels a kernel call (the last call
// of a sheet 16 columns past a multiple of 32 keeps half of its pixels).
void drawSheetRow(const AttributeKernels& kernels, const SheetRow& sheetRow, size_t columns, RenderOptions options,
                  uint8_t* out) {
    const size_t width = columns * 8;
    RowColours row;
    for (size_t chunk = 0; chunk < columns; chunk += 32) {
        kernels.expandAttributes(sheetRow.attributes + chunk, options, 0, row);
        for (int line = 0; line < 8; ++line) {
            uint8_t* at = out + line * width + chunk * 8;
            if (chunk + 32 <= columns) {
                kernels.decodeRow(sheetRow.lines[line] + chunk, row, false, at);
            } else {
                uint8_t whole[256];
                kernels.decodeRow(sheetRow.lines[line] + chunk, row, false, whole);
                std::memcpy(at, whole, 128);
            }
        }
    }
}

}  // namespace

bool Format_Chx::mayTake(const uint8_t* bytes, size_t count) {
    return count >= HeadBytes && bytes[0] == 'C' && bytes[1] == 'H' && bytes[2] == 'X' && bytes[3] == 0;
}

Status Format_Chx::detect(const Settings&, int32_t& score) {
    score = 0;
    if (!mayTake(data, size) || data[4] != 0) return statusOk;
    slotColumns = slotRows = 0;
    for (unsigned t = 0; t < Tiles; ++t) {
        bool valid;
        const Tile tile = tileOf(data, size, t, valid);
        if (!valid) return statusOk;
        if (tile.columns > slotColumns) slotColumns = tile.columns;
        if (tile.rows > slotRows) slotRows = tile.rows;
    }
    if (slotColumns == 0 || slotRows == 0 || slotColumns > ChxMaxSlotSide || slotRows > ChxMaxSlotSide)
        return statusOk;
    score = 20;
    return statusOk;
}

void Format_Chx::dimensions(int32_t& width, int32_t& height) const {
    width = int32_t(slotColumns * 8 * 16);
    height = int32_t(slotRows * 8 * 16);
}

int32_t Format_Chx::borderHint() const { return BorderHintOneField; }

bool Format_Chx::hasFlash(RenderOptions options, const Settings& settings) const {
    if (!options.showAttributes) return (settings.bwattr & 0x80) != 0;
    for (unsigned t = 0; t < Tiles; ++t) {
        bool valid;
        const Tile tile = tileOf(data, size, t, valid);
        if (tile.cellBytes != 9) continue;
        for (uint32_t i = 0; i < tile.columns * tile.rows; ++i)
            if (tile.cells[9 * i + 8] & 0x80) return true;
    }
    return false;
}

void Format_Chx::render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours,
                        RenderOptions options, const Settings& settings) const {
    copyPaletteColours(settings, colours, colourCount, borderColours);
    const AttributeKernels& kernels = bestAttributeKernels();
    const size_t columns = size_t(slotColumns) * 16;
    const uint8_t plain = options.showAttributes ? PlainAttribute : settings.bwattr;
    // Each sheet row is gathered a row before it is drawn, so that the
    // kernels' wide loads do not wait on the gathering's narrow stores.
    SheetRow sheetRows[2] = {};
    Tile tiles[16];
    const uint32_t characterRows = 16 * slotRows;
    for (uint32_t k = 0; k <= characterRows; ++k) {
        if (k < characterRows) {
            const uint32_t slotRow = k / slotRows, r = k % slotRows;
            for (unsigned s = 0; r == 0 && s < 16; ++s) {
                bool valid;
                tiles[s] = tileOf(data, size, slotRow * 16 + s, valid);
            }
            gatherSheetRow(tiles, r, slotColumns, plain, options.showAttributes, sheetRows[k % 2]);
        }
        if (k > 0)
            drawSheetRow(kernels, sheetRows[(k - 1) % 2], columns, options,
                         indexPixels + size_t(k - 1) * 8 * columns * 8);
    }
}
