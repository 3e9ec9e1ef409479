#pragma once
#include "formats/format.h"

// 8x1 multicolour, 12288 bytes. Attributes row after row: strip (y, c) at 6144 + 32y + c.
class Format_Multitech : public Format {
public:
    Status detect(const Settings& settings, int32_t& score) override;
    int32_t borderHint() const override;
    bool hasFlash(RenderOptions options, const Settings& settings) const override;
    void render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours,
                RenderOptions options, const Settings& settings) const override;
};
