#pragma once
#include <cstdint>

// Grey level of a colour 0x00RRGGBB, 0-255: (B + 2R + 4G + 3) / 7.
uint8_t luminance(uint32_t colour);

// How rough a 256x192 picture of indexes below 16 looks: the sum over all
// pixels of luminance differences to the right and lower neighbours (weight
// 2) and the lower-right one (weight 1). Stays below 62668801.
uint32_t roughness(const uint8_t* indexPixels, const uint32_t* colours);
