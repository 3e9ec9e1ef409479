#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/status.h"

// A complete PNG file of an index image in one guarded-heap block, with the
// same pixels as the BMP export: on Windows encoded by Windows Imaging
// Component (a system component, so the modules still import only system
// DLLs) in 24-bit colour, elsewhere by zlib with the picture's palette.
// A PNG of 24-bit colour from 0x00RRGGBB pixels, where no WIC is (thumbnails).
Status encodeRgbPng(const uint32_t* rgb, uint32_t width, uint32_t height, uint8_t*& block, size_t& bytes);

Status encodePng(const uint8_t* indexPixels, const uint32_t* colours, int32_t colourCount, uint32_t width,
                 uint32_t height, uint8_t*& block, size_t& bytes);
