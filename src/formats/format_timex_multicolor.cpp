/*
 * Hands detection, the flash test and rendering to the shared multicolour functions, choosing the
 * interleaved 8x1 attribute layout for render. It keeps no state of its own, and its border hint
 * is constant, whatever the file or the palette.
 */
#include "formats/format_timex_multicolor.h"

#include "formats/multicolor.h"

Status Format_TimexMulticolor::detect(const Settings& settings, int32_t& score) {
    return detectMulticolor(*this, size, settings, score);
}

int32_t Format_TimexMulticolor::borderHint() const { return BorderHintOneField; }

bool Format_TimexMulticolor::hasFlash(RenderOptions options, const Settings& settings) const {
    return multicolorHasFlash(data, options, settings);
}

void Format_TimexMulticolor::render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours,
                         RenderOptions options, const Settings& settings) const {
    renderMulticolor(data, AttributeLayout::Interleaved8x1, indexPixels, colours, colourCount, borderColours, options,
                     settings);
}
