#pragma once
#include "formats/format.h"

// .bsp pictures: "bsp", a configuration byte (bit 7: two screens shown in
// turn and so mixed; bit 6: a border drawn line by line), the border colours
// of the two screens when none is drawn (bits 0-2 and 3-5), a title and an
// author of 32 bytes each, then the screens and the border streams. A drawn
// border makes the picture 384 x 304 with the screen at (64, 64); each line
// of it, and each side of the screen on the screen's lines, is a run-length
// stream of its own.
class Format_Bsp : public Format {
public:
    // A cheap first look: false when detect could not accept these bytes.
    static bool mayTake(const uint8_t* bytes, size_t count);
    Status detect(const Settings& settings, int32_t& score) override;
    void dimensions(int32_t& width, int32_t& height) const override;
    int32_t borderHint() const override;
    bool hasFlash(RenderOptions options, const Settings& settings) const override;
    void render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours,
                RenderOptions options, const Settings& settings) const override;
    void applyPalette(const Settings& settings) override;

private:
    unsigned screens = 1;
    bool bordered = false;
    uint32_t screensAt = 0;
    uint32_t borderAt[2] = {};
    int32_t borderValue = 0;
};
