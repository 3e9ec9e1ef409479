#include "formats/format_gigascreen.h"

// Per channel (x + y) / 2 = (x & y) + (x ^ y) / 2, which never carries into
// the next channel once each channel's lowest bit is dropped before the shift.
void mixedPaletteColours(const Settings& settings, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours) {
    colourCount = 256;
    for (int a = 0; a < 16; ++a)
        for (int b = 0; b < 16; ++b)
            colours[a + 16 * b] = mixColours(settings.paletteColours[a], settings.paletteColours[b]);
    for (int i = 0; i < 8; ++i) borderColours[i] = settings.paletteColours[i];
}
