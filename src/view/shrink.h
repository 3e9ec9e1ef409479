#pragma once
#include <cstdint>
#include <vector>

// A 0x00RRGGBB picture shrunk to width x height (no larger than it): each
// pixel the average of the source area it covers, weighted by how much of
// each source pixel lies in it. Where the sizes divide, a block's plain mean.
std::vector<uint32_t> shrinkPicture(const uint32_t* rgb, uint32_t width, uint32_t height, uint32_t toWidth,
                                    uint32_t toHeight);
