#include "view/smooth_filter.h"

#include <cstring>

#include "foundation/guarded_heap.h"

bool smoothFilter(uint32_t* pixels, uint32_t width, uint32_t height, uint32_t outside) {
    auto* smoothed = static_cast<uint32_t*>(guardedAlloc(size_t(width) * height * 4));
    if (!smoothed) return false;
    auto at = [&](int64_t x, int64_t y) {
        if (x < 0 || y < 0 || x >= width || y >= height) return outside;
        return pixels[y * width + x];
    };
    for (int64_t y = 0; y < height; ++y) {
        for (int64_t x = 0; x < width; ++x) {
            const uint32_t five[5] = {at(x, y), at(x, y - 1), at(x, y + 1), at(x - 1, y), at(x + 1, y)};
            uint32_t result = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                uint32_t sum = 2;
                for (uint32_t p : five) sum += (p >> shift) & 0xFF;
                result |= (sum / 5) << shift;
            }
            smoothed[y * width + x] = result;
        }
    }
    std::memcpy(pixels, smoothed, size_t(width) * height * 4);
    guardedFree(smoothed);
    return true;
}
