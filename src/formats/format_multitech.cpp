/*
 * Handles 12288-byte 8x1 multicolour pictures by passing the data on to the shared multicolour
 * routines.
 */
#include "formats/format_multitech.h"

#include "formats/multicolor.h"

Status Format_Multitech::detect(const Settings& settings, int32_t& score) {
    return detectMulticolor(*this, size, settings, score);
}

int32_t Format_Multitech::borderHint() const { return BorderHintOneField; }

bool Format_Multitech::hasFlash(RenderOptions options, const Settings& settings) const {
    return multicolorHasFlash(data, options, settings);
}

void Format_Multitech::render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours,
                         RenderOptions options, const Settings& settings) const {
    // The layout is what tells the shared renderer that the attributes follow one another row
    // after row, 32 bytes for each pixel line.
    renderMulticolor(data, AttributeLayout::RowOrder8x1, indexPixels, colours, colourCount, borderColours, options,
                     settings);
}
