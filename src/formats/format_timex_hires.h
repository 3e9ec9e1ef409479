#pragma once
#include "formats/format.h"

// Timex hi-res, 12289 bytes: two bitmaps (the left and the right byte of
// each 16 pixels, both in the screen's row order) and the port byte whose
// bits 3-5 give the ink; the paper is its complement, both bright. 512
// pixels across a normal picture's width: each line is shown twice, so that
// the 512 x 384 picture has the screen's shape. The border is the paper's.
class Format_TimexHiRes : public Format {
public:
    Status detect(const Settings& settings, int32_t& score) override;
    void dimensions(int32_t& width, int32_t& height) const override;
    int32_t borderHint() const override;
    void render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours,
                RenderOptions options, const Settings& settings) const override;
    void applyPalette(const Settings& settings) override;

protected:
    // The port byte, or 0 (black on white) for a screen stored without it.
    uint8_t portByte() const;
    int32_t borderValue = BorderHintOneField;
};

// The Next's hi-res screen (.shr): the two bitmaps without the port byte.
class Format_NextHiRes : public Format_TimexHiRes {
public:
    Status detect(const Settings& settings, int32_t& score) override;
};

// Two hi-res screens one after the other (.hrg), each with its port byte,
// shown alternately on the machine and so mixed: index first's + 16 * second's.
class Format_HiResGigascreen : public Format_TimexHiRes {
public:
    Status detect(const Settings& settings, int32_t& score) override;
    int32_t borderHint() const override;
    void render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours,
                RenderOptions options, const Settings& settings) const override;
};
