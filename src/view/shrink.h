#pragma once
#include <cstdint>

// A 0x00RRGGBB picture (top row first) shrunk into `out`, toWidth x toHeight
// pixels no larger than it, top row first: each pixel the average of the
// source area it covers, weighted by how much of each source pixel lies in
// it. Where the sizes divide, a block's plain mean. The caller provides
// `out`, so that a door may shrink straight into its own bitmap's memory.
void shrinkPicture(const uint32_t* rgb, uint32_t width, uint32_t height, uint32_t* out, uint32_t toWidth,
                   uint32_t toHeight);
