#pragma once
#include <cstdint>

#include "view/viewer_state.h"

// Sets borderColour: the file's own border colour, else the user's choice
// (a colour, or one of the format's eight border colours), else the
// dominant colour of the picture's edges. Only on a ready frame, after the
// plain render.
void chooseBorderColour(ViewerState& state);

// A new plain picture (first paint, attributes switched, new settings): the
// plain render, the border chosen from it (smoothing needs it for the edges),
// then the render shown.
void renderWithBorderColour(ViewerState& state);

// The most frequent index in the 8-pixel frame along the picture's edges.
// A hint of -50 or below says each index holds (-49 - hint) 4-bit fields of
// bright (bit 3) and colour (bits 0-2); these are counted field by field,
// bright and normal together, so the colour wins first and its brightness
// after. Other hints mean plain indexes.
uint8_t dominantEdgeColour(const uint8_t* indexPixels, uint32_t width, uint32_t height, int32_t hint);
