#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/status.h"

// A complete BMP file of an index image in one guarded-heap block: 4 bits per
// pixel for 16 colours or fewer, 8 bits otherwise; rows bottom-up, no
// compression, the full 16- or 256-entry palette (unused entries zero).
Status encodeBmp(const uint8_t* indexPixels, const uint32_t* colours, int32_t colourCount, uint32_t width,
                 uint32_t height, uint8_t*& block, size_t& bytes);
