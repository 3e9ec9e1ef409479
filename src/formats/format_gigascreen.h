#pragma once
#include "formats/format.h"

// Two standard screens shown alternately on the machine; each pixel is shown
// in the mean of its two colours. Index = first screen's + 16 * second's.
class Format_Gigascreen : public Format {
public:
    Status detect(const Settings& settings, int32_t& score) override;
    int32_t borderHint() const override;
    bool hasFlash(RenderOptions options, const Settings& settings) const override;
    void render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours,
                RenderOptions options, const Settings& settings) const override;
};

// The mean of two colours per channel, remainder dropped.
inline uint32_t mixColours(uint32_t a, uint32_t b) {
    return ((a & b) + (((a ^ b) & 0x00FEFEFE) >> 1)) & 0x00FFFFFF;
}

// The colours of two mixed screens: index a + 16 * b is the mean of palette
// colours a and b; the border colours are the palette's first eight.
void mixedPaletteColours(const Settings& settings, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours);
