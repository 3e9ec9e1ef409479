#pragma once
#include <cstdint>

// Softens a frame in place: each channel becomes the rounded mean of the
// pixel and its four neighbours, neighbours outside the picture taking
// `outside`. False, with the pixels untouched, when no scratch memory is had.
bool smoothFilter(uint32_t* pixels, uint32_t width, uint32_t height, uint32_t outside);
