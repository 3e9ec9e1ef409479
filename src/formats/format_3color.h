#pragma once
#include "formats/format.h"

// Three attribute-less bitmaps, red, green and blue; a pixel's index is the
// Spectrum colour number its three bits make (2 red + 4 green + 1 blue).
class Format_3Color : public Format {
public:
    Status detect(const Settings& settings, int32_t& score) override;
    void render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours,
                RenderOptions options, const Settings& settings) const override;
};

// One pixel row of the three bitmaps; `redBytes` points at the row in the
// first. The AVX2 form only where cpuHasAvx2().
void threeColourRowSse2(const uint8_t* redBytes, bool invert, uint8_t* out);
void threeColourRowAvx2(const uint8_t* redBytes, bool invert, uint8_t* out);
