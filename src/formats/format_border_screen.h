#pragma once
#include <cstddef>
#include <cstdint>

// A screen inside a border drawn line by line (.bsc, .bmc4): 384 x 304 in
// all, the 256 x 192 screen at (64, 64). The border's 4224 bytes follow the
// attributes, in picture order: 24 bytes for each of the 64 lines above and
// the 48 below, 8 for each screen line (4 left of the screen, 4 right). Each
// byte is 16 pixels: bits 0-2 the left 8 pixels' colour, bits 3-5 the right's.
constexpr int32_t BorderScreenWidth = 384;
constexpr int32_t BorderScreenHeight = 304;
constexpr size_t BorderBytes = 4224;
constexpr int32_t BorderScreenLeft = 64, BorderScreenTop = 64;

// The border's colour indexes into a 384 x 304 picture, around the screen.
void drawBorderLines(const uint8_t* border, uint8_t* indexPixels);
