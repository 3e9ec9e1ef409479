#pragma once
#include "formats/format.h"

// A character set (.ch8, and .ch6 and .ch4 for narrower printing, still
// stored 8 pixels wide): 8 bytes a character, top line first, bit 7
// leftmost. Shown as a sheet 256 pixels wide, 32 characters a row in file
// order, white on black; a short last row is black past its end. Nothing in
// the bytes says they are a font, so only the name makes them one.
class Format_Font : public Format {
public:
    static bool mayTake(const uint8_t* bytes, size_t count);
    Status detect(const Settings& settings, int32_t& score) override;
    void dimensions(int32_t& width, int32_t& height) const override;
    void render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours,
                RenderOptions options, const Settings& settings) const override;
};

// The three names of the same layout, each told by its own name.
template <int PrintedWidth>
class FontFormat : public Format_Font {};
using Format_Font8 = FontFormat<8>;
using Format_Font6 = FontFormat<6>;
using Format_Font4 = FontFormat<4>;

// Larger files are no character set: 8192 characters, a sheet 2048 lines high.
constexpr size_t FontMaxBytes = 65536;
