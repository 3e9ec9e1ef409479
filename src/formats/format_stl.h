#pragma once
#include "formats/format.h"

// .stl, 3072 bytes: blocks of 4 x 4 pixels on two screens shown in turn, so
// each block is the mean of its two colours (index first screen's + 16 *
// second's). 48 rows of 64 bytes, each row 4 lines; each 4 bytes cover 16
// pixels: the first screen's left and right 8, then the second's. A byte
// holds two blocks, the left's colour in bits 3-5 and the right's in bits
// 0-2, both BRIGHT with bit 6. Only the name tells the size from others'.
class Format_Stl : public Format {
public:
    Status detect(const Settings& settings, int32_t& score) override;
    int32_t borderHint() const override;
    void render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours,
                RenderOptions options, const Settings& settings) const override;
};

constexpr size_t StlBytes = 3072;
