#include "formats/multicolor.h"

#include <cstdint>

#include "formats/roughness.h"
#include "foundation/guarded_heap.h"

void renderMulticolor(const uint8_t* data, AttributeLayout layout, uint8_t* indexPixels, uint32_t* colours,
                      int32_t& colourCount, uint32_t* borderColours, RenderOptions options,
                      const Settings& settings) {
    colourCount = 16;
    for (int i = 0; i < 16; ++i) colours[i] = luminance(settings.paletteColours[i]) * 0x010101u;
    for (int i = 0; i < 8; ++i) borderColours[i] = colours[i];
    const uint8_t* attributes = options.showAttributes ? data + BitmapBytes : nullptr;
    decodeAttributedBitmap(data, attributes, layout, settings.bwattr, options, 0, indexPixels);
}

bool multicolorHasFlash(const uint8_t* data, RenderOptions options, const Settings& settings) {
    if (options.showAttributes) return anyFlashBit(data + BitmapBytes, BitmapBytes);
    return (settings.bwattr & 0x80) != 0;
}

Status detectMulticolor(const Format& format, size_t size, const Settings& settings, int32_t& score) {
    score = 0;
    if (size != MulticolorBytes) return statusOk;
    auto* scratch = static_cast<uint8_t*>(guardedAlloc(PicturePixels));
    if (!scratch) return statusNoMemory;
    uint32_t colours[256], borderColours[8];
    int32_t colourCount;
    // The file's own attributes, never inverted: the user's view switches do
    // not change which layout the file is in.
    format.render(scratch, colours, colourCount, borderColours, RenderOptions{false, false, true}, settings);
    score = static_cast<int32_t>(INT32_MAX - roughness(scratch, colours));
    guardedFree(scratch);
    return statusOk;
}
