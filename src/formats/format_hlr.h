#pragma once
#include "formats/format.h"

// .hlr, 1628 bytes: a display routine that starts HALT; XOR A; OUT (254),A;
// LD HL,22528 (its first 7 bytes are the signature), at 84 one 8-byte
// pattern that every character cell shows (line y % 8 is byte 84 + y % 8),
// then the attributes of two screens, 768 bytes each, which the routine
// shows in turn: each pixel is the mean of its two colours, index first
// screen's + 16 * second's.
class Format_Hlr : public Format {
public:
    Status detect(const Settings& settings, int32_t& score) override;
    int32_t borderHint() const override;
    bool hasFlash(RenderOptions options, const Settings& settings) const override;
    void render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours,
                RenderOptions options, const Settings& settings) const override;
};

constexpr size_t HlrBytes = 1628;
