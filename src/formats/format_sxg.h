#pragma once
#include "formats/format.h"

// ZX Evolution pictures (.sxg): 0x7F "SXG", a version, the background's
// colour index, the packing (0: none, the only one known), 1 for 16 colours
// (two pixels a byte, the left in the high nibble) or 2 for 256, the width
// and height, then two words each giving the distance from its own end to
// the palette and to the pixels. Palette words: bit 15 clear, 5-bit red,
// green and blue of 0-24 each; set, plain 5-bit channels.
class Format_Sxg : public Format {
public:
    // A cheap first look: false when detect could not accept these bytes.
    static bool mayTake(const uint8_t* bytes, size_t count);
    Status detect(const Settings& settings, int32_t& score) override;
    void dimensions(int32_t& width, int32_t& height) const override;
    int32_t borderHint() const override;
    void render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours,
                RenderOptions options, const Settings& settings) const override;

private:
    int32_t width = 0, height = 0;
    uint32_t rowBytes = 0;
    uint32_t paletteAt = 0, paletteEntries = 0, pixelsAt = 0;
};

// Larger pictures are no ZX Evolution screen.
constexpr int32_t SxgMaxSide = 2048;
