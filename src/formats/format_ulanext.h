#pragma once
// A Next screen in ULANext mode, saved with the palette it was shown in:
// the 6912-byte screen, the ink mask (NextReg 0x42: 1, 3, ... 255), the
// inks (mask + 1 two-byte 9-bit colours) then the papers (256 / (mask + 1)
// of them), and with mask 255, which leaves no papers, one 8-bit fallback
// colour for every paper. A cell's ink is attribute AND mask, its paper the
// attribute shifted right past the mask's bits; FLASH and BRIGHT are only
// bits of those numbers. The mask, not the size, gives the split: masks m
// and 255 / (m + 1) store as many entries.
#include "formats/format.h"

class Format_UlaNext : public Format {
public:
    static bool mayTake(const uint8_t* bytes, size_t count);
    Status detect(const Settings& settings, int32_t& score) override;
    void render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours,
                RenderOptions options, const Settings& settings) const override;
};
