#include "formats/format_border_screen.h"

#include <cstring>

#include "formats/multicolor.h"

namespace {

constexpr int32_t ScreenLeft = 64, ScreenTop = 64;

// `count` border bytes from `at` across a line from x = `left`.
const uint8_t* borderRun(const uint8_t* at, int count, uint8_t* line, int left) {
    for (int i = 0; i < count; ++i, ++at) {
        std::memset(line + left + 16 * i, *at & 7, 8);
        std::memset(line + left + 16 * i + 8, (*at >> 3) & 7, 8);
    }
    return at;
}

void drawBorder(const uint8_t* border, uint8_t* indexPixels) {
    for (int32_t y = 0; y < BorderScreenHeight; ++y) {
        uint8_t* line = indexPixels + y * BorderScreenWidth;
        if (y < ScreenTop || y >= ScreenTop + PictureHeight) {
            border = borderRun(border, BorderScreenWidth / 16, line, 0);
        } else {
            border = borderRun(border, 4, line, 0);
            border = borderRun(border, 4, line, ScreenLeft + PictureWidth);
        }
    }
}

}  // namespace

void renderBorderScreen(const uint8_t* data, AttributeLayout layout, size_t attributeBytes, uint8_t* indexPixels,
                        uint32_t* colours, int32_t& colourCount, uint32_t* borderColours, RenderOptions options,
                        const Settings& settings) {
    if (layout == AttributeLayout::Cell8x8)
        copyPaletteColours(settings, colours, colourCount, borderColours);
    else
        multicolorColours(settings, colours, colourCount, borderColours);
    drawBorder(data + BitmapBytes + attributeBytes, indexPixels);
    const uint8_t* attributes = options.showAttributes ? data + BitmapBytes : nullptr;
    decodeAttributedBitmap(data, attributes, layout, settings.bwattr, options, 0,
                           indexPixels + ScreenTop * BorderScreenWidth + ScreenLeft, BorderScreenWidth);
}
