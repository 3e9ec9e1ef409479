#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/status.h"

// A complete PNG file of an index image in one guarded-heap block, encoded by
// Windows Imaging Component (a system component, so the modules still import
// only system DLLs): the same pixels as the BMP export, in 24-bit colour.
Status encodePng(const uint8_t* indexPixels, const uint32_t* colours, uint32_t width, uint32_t height,
                 uint8_t*& block, size_t& bytes);
