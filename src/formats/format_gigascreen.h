#pragma once
// Two screens shown alternately on the machine (Gigascreen, MultiArtist):
// each pixel is shown in the mean of its two colours. Index = first
// screen's + 16 * second's.
#include "formats/format.h"

// The mean of two colours per channel, remainder dropped.
inline uint32_t mixColours(uint32_t a, uint32_t b) {
    return ((a & b) + (((a ^ b) & 0x00FEFEFE) >> 1)) & 0x00FFFFFF;
}

// The colours of two mixed screens: index a + 16 * b is the mean of palette
// colours a and b; the border colours are the palette's first eight.
void mixedPaletteColours(const Settings& settings, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours);
