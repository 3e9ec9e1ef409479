#pragma once
#include "formats/format.h"

// CHR$ pictures (.ch$): "chr$" in any case, the width and height in
// character cells, the bytes per cell (8 bitmap only, 9 with an attribute,
// 18 two such cells mixed as a Gigascreen), then the cells row after row,
// each's eight pixel rows top first.
// Draws a picture's cells as pixel indexes, each screen in its own field;
// cellBytes is 8 or 9 (one screen) or 18 (two).
struct ChrCells {
    const uint8_t* cells;
    unsigned columns, rows, cellBytes;
};
using ChrCellDrawer = void (*)(const ChrCells& picture, uint8_t* indexPixels, RenderOptions options,
                               const Settings& settings);
extern const ChrCellDrawer drawChrCellsScalar;
extern const ChrCellDrawer drawChrCellsAvx2;  // only where cpuHasAvx2()

class Format_Chr : public Format {
public:
    // A cheap first look: false when detect could not accept these bytes.
    static bool mayTake(const uint8_t* bytes, size_t count);
    Status detect(const Settings& settings, int32_t& score) override;
    void dimensions(int32_t& width, int32_t& height) const override;
    int32_t borderHint() const override;
    bool hasFlash(RenderOptions options, const Settings& settings) const override;
    void render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours,
                RenderOptions options, const Settings& settings) const override;
};
