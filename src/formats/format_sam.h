#pragma once
#include "formats/format.h"

// SAM Coupe screens (.ssx), told apart by their size alone:
//   6928   mode 1: a Spectrum screen, then 16 palette bytes
//   12304  mode 2: a bitmap in plain row order, then one attribute per 8x1
//          strip in row order, then 16 palette bytes
//   24580  mode 3: 512 x 192 at 2 bits a pixel (leftmost in bits 7-6), then 4 palette bytes
//   24592  mode 4: 256 x 192 at 4 bits a pixel (left in the high nibble), then 16 palette bytes
//   98304  512 x 192, one SAM colour a byte (each below 128), no palette
// In the attribute modes ink and paper index the same 8 entries, BRIGHT the
// second 8; FLASH does nothing. The 512-pixel modes show each line twice,
// to keep the screen's shape. The palette's bright half need not repeat the
// normal half's colours, so the border's colour is the edges' commonest entry.
class Format_SamScreen : public Format {
public:
    static bool mayTake(const uint8_t* bytes, size_t count);
    Status detect(const Settings& settings, int32_t& score) override;
    void dimensions(int32_t& width, int32_t& height) const override;
    void render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours,
                RenderOptions options, const Settings& settings) const override;
};

// A SAM colour byte as 0x00RRGGBB. Bits: 0 blue, 1 red, 2 green (low),
// 3 all three a little brighter, 4 blue, 5 red, 6 green (high).
uint32_t samColour(uint8_t value);
