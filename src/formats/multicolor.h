#pragma once
// The 12288-byte multicolour layouts: a 6144-byte bitmap and 6144
// attributes, one per 8x1 strip. They differ in the order of the attribute
// rows (and for one, of the bitmap rows); no header tells them apart, so the
// layout whose strips change least from row to row is chosen.
#include "formats/attribute_decoding.h"
#include "formats/format.h"

constexpr size_t MulticolorBytes = 2 * BitmapBytes;

// Grey level of a colour 0x00RRGGBB, 0-255: (B + 2R + 4G + 3) / 7.
uint8_t luminance(uint32_t colour);

// How much the picture's 8-pixel strips change from each to the one below
// it, read in `layout`: the sum over vertically adjacent strips of the
// difference of their tones, a strip's tone being its ink's grey level times
// its set pixels plus its paper's times the others (the file's own
// attributes, not inverted, first flash phase). Dithering inside a strip
// averages out; the rows of a wrong layout jump. Below 12.5 million.
uint32_t stripChanges(const uint8_t* data, AttributeLayout layout, const Settings& settings);

// The tones of one row's 32 strips, from its bitmap bytes, its attributes and
// the 16 grey levels; stripChanges takes the best the processor runs.
using StripToneRowKernel = void (*)(const uint8_t* bitmap, const uint8_t* attributes, const uint8_t* grey,
                                    int16_t* tones);
extern const StripToneRowKernel stripToneRowSse2;
extern const StripToneRowKernel stripToneRowAvx2;  // only where cpuHasAvx2()
uint32_t stripChangesWith(StripToneRowKernel rowKernel, const uint8_t* data, AttributeLayout layout,
                          const Settings& settings);

// The colours of multicolour pictures: greys of the palette's brightness,
// or with "Multicolour in colour" set, the palette's own colours.
void multicolorColours(const Settings& settings, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours);

void renderMulticolor(const uint8_t* data, AttributeLayout layout, uint8_t* indexPixels, uint32_t* colours,
                      int32_t& colourCount, uint32_t* borderColours, RenderOptions options,
                      const Settings& settings);

// Multicolour of `Bytes` bytes, its attributes after the bitmap in `Layout`.
// The 12288-byte layouts contest for a file; the others have sizes of their own.
template <AttributeLayout Layout, size_t Bytes = MulticolorBytes>
class MulticolorFormat : public Format {
public:
    Status detect(const Settings& settings, int32_t& score) override {
        score = 0;
        if (size != Bytes) return statusOk;
        score = Bytes == MulticolorBytes ? static_cast<int32_t>(INT32_MAX - stripChanges(data, Layout, settings)) : 10;
        return statusOk;
    }
    int32_t borderHint() const override { return BorderHintOneField; }
    bool hasFlash(RenderOptions options, const Settings& settings) const override {
        if (options.showAttributes) return anyFlashBit(data + BitmapBytes, static_cast<int>(Bytes) - BitmapBytes);
        return (settings.bwattr & 0x80) != 0;
    }
    void render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours,
                RenderOptions options, const Settings& settings) const override {
        renderMulticolor(data, Layout, indexPixels, colours, colourCount, borderColours, options, settings);
    }
};

// Attributes row after row: strip (y, c) at 6144 + 32y + c (.mlt).
using Format_Multitech = MulticolorFormat<AttributeLayout::RowOrder8x1>;
// Attributes in the bitmap's own row order: 6144 + RowOffsetTable[y] + c.
using Format_TimexMulticolor = MulticolorFormat<AttributeLayout::Interleaved8x1>;
// Bitmap and attributes both row after row (.mc, a PC converter's export).
using Format_LinearMulticolor = MulticolorFormat<AttributeLayout::Linear8x1>;
// 8x2 cells, 96 attribute rows in order (.ifl).
using Format_Multicolor8x2 = MulticolorFormat<AttributeLayout::RowOrder8x2, 9216>;
// 8x4 cells (.mc4) in two tables: a converter's own example file is clean
// only so (its documentation says 48 rows in order), and .bmc4 files agree.
using Format_Multicolor8x4 = MulticolorFormat<AttributeLayout::Tables8x4, 7680>;
