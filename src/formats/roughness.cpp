#include "formats/roughness.h"

#include "formats/format.h"
#include "foundation/fatal_error.h"

uint8_t luminance(uint32_t colour) {
    const uint32_t r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    return static_cast<uint8_t>((b + 2 * r + 4 * g + 3) / 7);
}

static uint32_t difference(uint8_t a, uint8_t b) { return a > b ? a - b : b - a; }

uint32_t roughness(const uint8_t* indexPixels, const uint32_t* colours) {
    uint8_t level[16];
    for (int i = 0; i < 16; ++i) level[i] = luminance(colours[i]);
    // Decoded pictures never hold larger indexes; one would be an internal fault.
    auto levelAt = [&](int x, int y) {
        const uint8_t index = indexPixels[y * PictureWidth + x];
        if (index >= 16) fatalError(nullptr);
        return level[index];
    };
    uint32_t sum = 0;
    for (int y = 0; y < PictureHeight; ++y) {
        for (int x = 0; x < PictureWidth; ++x) {
            const uint8_t a = levelAt(x, y);
            const bool right = x < PictureWidth - 1, below = y < PictureHeight - 1;
            if (right) sum += 2 * difference(a, levelAt(x + 1, y));
            if (below) sum += 2 * difference(a, levelAt(x, y + 1));
            if (right && below) sum += difference(a, levelAt(x + 1, y + 1));
        }
    }
    return sum;
}
