#pragma once
#include "formats/format.h"

// A sheet of up to 256 tiles (.chx): "CHX" 0 0, then 256 words, each the
// file offset of tile t (0: no tile). A tile is a flag (0, or 1 for a tile
// without attributes), its width and height in characters, and its cells in
// reading order: 8 bitmap bytes and, with flag 0, the attribute. The tiles
// are shown in a 16 x 16 grid in order, each slot the size of the largest
// tile; what no tile covers is a fine checkerboard of black ink on white
// paper (attribute 0x38), the attribute too of tiles without their own.
class Format_Chx : public Format {
public:
    static bool mayTake(const uint8_t* bytes, size_t count);
    Status detect(const Settings& settings, int32_t& score) override;
    void dimensions(int32_t& width, int32_t& height) const override;
    int32_t borderHint() const override;
    bool hasFlash(RenderOptions options, const Settings& settings) const override;
    void render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours,
                RenderOptions options, const Settings& settings) const override;

private:
    uint32_t slotColumns = 0, slotRows = 0;  // characters
};

// Slots of larger tiles would make a sheet too large to show (16 such
// slots, 2048 pixels, a side).
constexpr uint32_t ChxMaxSlotSide = 16;
