#pragma once
#include "formats/attribute_decoding.h"

// ULAplus: a screen followed by a 64-entry palette of GRB 3-3-2 bytes. FLASH
// and BRIGHT choose one of four 16-colour groups (ink entries 0-7, paper
// 8-15 of the group) and neither blink nor brighten. The file's palette is
// the picture's, whatever the user's.
//
// Decoded in two fields with the standard decoder: the ink or paper colour
// (0-7), and 16 times (2 * group + 1 for paper): the view switches (invert)
// then act on both alike.
void renderUlaPlus(const uint8_t* data, AttributeLayout layout, size_t bytes, uint8_t* indexPixels,
                   uint32_t* colours, int32_t& colourCount, uint32_t* borderColours, RenderOptions options,
                   const Settings& settings);

// A palette byte as 0x00RRGGBB: blue's missing low bit is the OR of its two
// (ULAplus 1.1), each channel's bits repeated to eight.
uint32_t ulaPlusColour(uint8_t entry);
