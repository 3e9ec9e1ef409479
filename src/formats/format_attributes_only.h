#pragma once
#include "formats/format.h"

// The attribute area alone, 768 bytes (.atr): each cell's ink and paper over
// a fixed checkerboard (ink where x + y is odd), which the eye mixes. Its
// size is also a font's, so only its name makes a file one.
class Format_AttributesOnly : public Format {
public:
    Status detect(const Settings& settings, int32_t& score) override;
    bool hasFlash(RenderOptions options, const Settings& settings) const override;
    void render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours,
                RenderOptions options, const Settings& settings) const override;
};
