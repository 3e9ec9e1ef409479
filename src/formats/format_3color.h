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
