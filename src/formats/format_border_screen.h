#pragma once
#include "formats/attribute_decoding.h"
#include "formats/format.h"

// A screen inside a border drawn line by line (.bsc, .bmc4): 384 x 304 in
// all, the 256 x 192 screen at (64, 64). The border's 4224 bytes follow the
// attributes, in picture order: 24 bytes for each of the 64 lines above and
// the 48 below, 8 for each screen line (4 left of the screen, 4 right). Each
// byte is 16 pixels: bits 0-2 the left 8 pixels' colour, bits 3-5 the right's.
constexpr int32_t BorderScreenWidth = 384;
constexpr int32_t BorderScreenHeight = 304;
constexpr size_t BorderBytes = 4224;

void renderBorderScreen(const uint8_t* data, AttributeLayout layout, size_t attributeBytes, uint8_t* indexPixels,
                        uint32_t* colours, int32_t& colourCount, uint32_t* borderColours, RenderOptions options,
                        const Settings& settings);

template <AttributeLayout Layout, size_t AttributeBytes>
class BorderScreenFormat : public Format {
public:
    Status detect(const Settings&, int32_t& score) override {
        score = size == BitmapBytes + AttributeBytes + BorderBytes ? 10 : 0;
        return statusOk;
    }
    void dimensions(int32_t& width, int32_t& height) const override {
        width = BorderScreenWidth;
        height = BorderScreenHeight;
    }
    int32_t borderHint() const override { return BorderHintOneField; }
    bool hasFlash(RenderOptions options, const Settings& settings) const override {
        if (options.showAttributes) return anyFlashBit(data + BitmapBytes, static_cast<int>(AttributeBytes));
        return (settings.bwattr & 0x80) != 0;
    }
    void render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours,
                RenderOptions options, const Settings& settings) const override {
        renderBorderScreen(data, Layout, AttributeBytes, indexPixels, colours, colourCount, borderColours, options,
                           settings);
    }
};

using Format_BorderScreen = BorderScreenFormat<AttributeLayout::Cell8x8, CellAttributeBytes>;         // .bsc
using Format_BorderMulticolor = BorderScreenFormat<AttributeLayout::Tables8x4, 2 * CellAttributeBytes>;  // .bmc4
