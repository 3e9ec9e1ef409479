#include "formats/format_chx.h"

#include <cstring>

#include "formats/attribute_decoding.h"
#include "formats/bit_expansion.h"
#include "formats/cell_colours.h"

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
    const size_t width = size_t(slotColumns) * 8 * 16, slotWidth = size_t(slotColumns) * 8;
    // A slot's two lines of checkerboard (even and odd y): slots start at
    // multiples of 8, so every slot's lines are these.
    const CellColours plain = cellColours(PlainAttribute, options, settings.bwattr);
    uint8_t checker[2][ChxMaxSlotSide * 8];
    for (size_t x = 0; x < slotWidth; x += 8)
        for (size_t odd = 0; odd < 2; ++odd)
            expandByte<false>(odd ? CheckerOdd : CheckerEven, eightOf(plain.ink), eightOf(plain.paper), checker[odd] + x);
    for (unsigned t = 0; t < Tiles; ++t) {
        bool valid;
        const Tile tile = tileOf(data, size, t, valid);
        uint8_t* slot = indexPixels + (t / 16) * slotRows * 8 * width + (t % 16) * slotWidth;
        // Only where the tile leaves some of its slot uncovered.
        if (tile.columns != slotColumns || tile.rows != slotRows)
            for (size_t y = 0; y < size_t(slotRows) * 8; ++y)
                std::memcpy(slot + y * width, checker[y % 2], slotWidth);
        for (uint32_t i = 0; i < tile.columns * tile.rows; ++i) {
            const uint8_t* cell = tile.cells + size_t(i) * tile.cellBytes;
            const CellColours colour = tile.cellBytes == 9 ? cellColours(cell[8], options, settings.bwattr) : plain;
            const uint64_t inks = eightOf(colour.ink), papers = eightOf(colour.paper);
            uint8_t* at = slot + (i / tile.columns) * 8 * width + (i % tile.columns) * 8;
            for (size_t line = 0; line < 8; ++line) expandByte<false>(cell[line], inks, papers, at + line * width);
        }
    }
}
