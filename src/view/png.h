#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/status.h"
#include "view/png_deflate.h"

// A complete PNG file of an index image in one guarded-heap block, with the
// same pixels as the BMP export: on Windows encoded by Windows Imaging
// Component (a system component, so the modules still import only system
// DLLs) in 24-bit colour, elsewhere indexed. Where WIC is not used, `level`
// trades speed for size: 0 (stored) to PngLevelMost, or PngLevelDefault.
Status encodePng(const uint8_t* indexPixels, const uint32_t* colours, int32_t colourCount, uint32_t width,
                 uint32_t height, uint8_t*& block, size_t& bytes, int level = PngLevelDefault);

// The same from 0x00RRGGBB pixels, where no WIC is (thumbnails, scaled pictures).
Status encodeRgbPng(const uint32_t* rgb, uint32_t width, uint32_t height, uint8_t*& block, size_t& bytes,
                    int level = PngLevelDefault);
