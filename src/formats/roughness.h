#pragma once
#include <cstdint>

// Grey level of a colour 0x00RRGGBB, 0-255: (B + 2R + 4G + 3) / 7.
uint8_t luminance(uint32_t colour);

// How rough a 256x192 picture of indexes below 16 looks: the sum over all
// pixels of luminance differences to the right and lower neighbours (weight
// 2) and the lower-right one (weight 1). Stays below 62668801. An index of 16
// or more is an internal fault.
uint32_t roughness(const uint8_t* indexPixels, const uint32_t* colours);

// One row of roughness: its grey levels (kept for the next row) and its sums.
// False when an index is 16 or more. `above` is null for the first row.
struct RoughnessRowSums {
    uint32_t weightTwo;  // right neighbours, and lower ones of the row above
    uint32_t weightOne;  // lower-right neighbours of the row above
};
using RoughnessRowKernel = bool (*)(const uint8_t* indexes, const uint8_t* table, const uint8_t* above,
                                    uint8_t* levels, RoughnessRowSums& sums);
extern const RoughnessRowKernel roughnessRowSse2;
extern const RoughnessRowKernel roughnessRowAvx2;  // only where cpuHasAvx2()

// roughness with the given row kernel; roughness takes the best the processor runs.
uint32_t roughnessWith(RoughnessRowKernel rowKernel, const uint8_t* indexPixels, const uint32_t* colours);
