#pragma once
#include "formats/format.h"

// A ZX-Paintbrush picture (.zxp), text with LF or CR LF line ends:
//   "ZX-Paintbrush image" (or "... extended image"), an empty line;
//   one line per pixel row, each character 1 (ink), 0 or * (paper), all
//   rows alike in length, then an empty line;
//   lines of two-digit hex attributes separated by single spaces, one per
//   8 pixels, a line for each row (8x1 colour) or for each 8 rows (8x8);
//   perhaps an empty line and one line of 64 hex bytes, a ULAplus palette
//   of GGGRRRBB colours: then FLASH and BRIGHT choose its group of 16
//   (ink entries 0-7, paper 8-15), as in a ULAplus screen.
// Any other character refuses the file.
class Format_Paintbrush : public Format {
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
    uint32_t bitmapAt = 0, attributesAt = 0, paletteAt = 0;  // paletteAt 0: none
    bool cellAttributes = false;                              // one line for 8 rows
};

// Larger pictures are none.
constexpr uint32_t PaintbrushMaxSide = 2048;
