#pragma once
#include "formats/format.h"

// The Profi's 512 x 240 screen (.grf), 30848 bytes: a fixed 10-byte head
// (00 02 F0 00 04 00 80 00 01 13), a 16-colour palette of GGGRRRBB bytes, 102
// unused bytes, then 240 lines of 64 (bitmap byte, attribute byte) pairs.
// An attribute gives the ink in bits 0-2, BRIGHT for it in bit 6, the paper
// in bits 3-5 and BRIGHT for it in bit 7; both index the palette. Each line
// is shown twice, to keep the screen's shape.
class Format_Profi : public Format {
public:
    Status detect(const Settings& settings, int32_t& score) override;
    void dimensions(int32_t& width, int32_t& height) const override;
    void render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours,
                RenderOptions options, const Settings& settings) const override;
};

constexpr size_t ProfiBytes = 128 + 240 * 128;
