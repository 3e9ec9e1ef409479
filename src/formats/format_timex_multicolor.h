#pragma once
#include "formats/format.h"

// 8x1 multicolour, 12288 bytes. Attributes in the bitmap's own row order: strip (y, c) at 6144 + RowOffsetTable[y] + c.
class Format_TimexMulticolor : public Format {
public:
    Status detect(const Settings& settings, int32_t& score) override;
    int32_t borderHint() const override;
    bool hasFlash(RenderOptions options, const Settings& settings) const override;
    void render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours,
                RenderOptions options, const Settings& settings) const override;
};
