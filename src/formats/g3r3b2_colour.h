#pragma once
#include <cstdint>

// A GGGRRRBB palette byte (ZX-Paintbrush, Profi) as 0x00RRGGBB: 3 bits to
// 0-255 by 36.5 a step, blue's 2 bits by 85.
inline uint32_t g3r3b2Colour(uint8_t c) {
    const uint32_t red = ((c >> 2) & 7) * 73 >> 1, green = (c >> 5) * 73 >> 1, blue = (c & 3) * 85u;
    return red << 16 | green << 8 | blue;
}
