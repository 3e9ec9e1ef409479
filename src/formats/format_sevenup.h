#pragma once
#include "formats/format.h"

// A SevenuP sprite (.sev): "Sev" 0, a word, the word 1, a word, the width
// and height in pixels, then cells of 8 bitmap bytes and their attribute,
// in reading order, a row of ceil(width / 8) cells for each 8 lines. Only
// the first frame is shown: what the other header words and any bytes
// after it hold is not known.
class Format_SevenuP : public Format {
public:
    static bool mayTake(const uint8_t* bytes, size_t count);
    Status detect(const Settings& settings, int32_t& score) override;
    void dimensions(int32_t& width, int32_t& height) const override;
    int32_t borderHint() const override;
    bool hasFlash(RenderOptions options, const Settings& settings) const override;
    void render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours,
                RenderOptions options, const Settings& settings) const override;

private:
    uint32_t width = 0, height = 0;
    uint32_t cellColumns() const { return (width + 7) / 8; }
    uint32_t cellRows() const { return (height + 7) / 8; }
};

// Larger sprites are none.
constexpr uint32_t SevenuPMaxSide = 2048;
