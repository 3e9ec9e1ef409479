#pragma once
#include <cstdint>

// Softens a frame in place: each channel becomes the rounded mean of the
// pixel and its four neighbours, neighbours outside the picture taking
// `outside`. False, with the pixels untouched, when no scratch memory is had.
bool smoothFilter(uint32_t* pixels, uint32_t width, uint32_t height, uint32_t outside);

// The row loops of the filter, on rows widened to 16 bits a channel:
// filterRow averages a row into `out`, first widening `next` (the row below,
// when there is one) into `down`.
struct SmoothKernels {
    void (*widenRow)(const uint32_t* pixels, uint32_t width, uint16_t* wide);
    void (*filterRow)(const uint16_t* up, const uint16_t* centre, uint16_t* down, const uint32_t* next,
                      uint32_t width, uint32_t* out);
};
extern const SmoothKernels sse2SmoothKernels;
extern const SmoothKernels avx2SmoothKernels;    // only where cpuHasAvx2()
extern const SmoothKernels avx512SmoothKernels;  // only where cpuHasAvx512Bw()

// smoothFilter with the given kernels; smoothFilter takes the best the
// processor runs.
bool smoothFilterWith(const SmoothKernels& kernels, uint32_t* pixels, uint32_t width, uint32_t height,
                      uint32_t outside);
