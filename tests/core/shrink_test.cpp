// A picture shrunk for a thumbnail: each pixel the area average of what it
// covers, against sums written here.
#include <gtest/gtest.h>

#include <vector>

#include "screen_builder.h"
#include "view/shrink.h"

namespace {

uint32_t channel(uint32_t c, int k) { return (c >> (16 - 8 * k)) & 0xFF; }

TEST(Shrink, AreaAverages) {
    const uint32_t width = 7, height = 5;
    std::vector<uint32_t> picture;
    for (uint8_t b : randomBytes(size_t(width) * height * 3, 60)) picture.push_back(b);
    for (size_t i = 0; i < picture.size() / 3; ++i)
        picture[i] = picture[3 * i] << 16 | picture[3 * i + 1] << 8 | picture[3 * i + 2];
    picture.resize(size_t(width) * height);
    const struct {
        uint32_t toWidth, toHeight;
    } cases[] = {{7, 5}, {1, 1}, {3, 2}, {2, 5}, {6, 4}};
    for (const auto& c : cases) {
        std::vector<uint32_t> got(size_t(c.toWidth) * c.toHeight);
        shrinkPicture(picture.data(), width, height, got.data(), c.toWidth, c.toHeight);
        // In units of 1/(toWidth * toHeight) of a source pixel: the source
        // pixel (sx, sy) lies in output (x, y) by the overlap of
        // [sx * toWidth, (sx+1) * toWidth) with [x * width, (x+1) * width), and so down.
        for (uint32_t y = 0; y < c.toHeight; ++y)
            for (uint32_t x = 0; x < c.toWidth; ++x)
                for (int k = 0; k < 3; ++k) {
                    uint64_t sum = 0, total = 0;
                    for (uint32_t sy = 0; sy < height; ++sy)
                        for (uint32_t sx = 0; sx < width; ++sx) {
                            auto overlap = [](uint64_t a, uint64_t b, uint64_t c0, uint64_t d) {
                                const uint64_t lo = a > c0 ? a : c0, hi = b < d ? b : d;
                                return hi > lo ? hi - lo : 0;
                            };
                            const uint64_t w = overlap(uint64_t(sx) * c.toWidth, uint64_t(sx + 1) * c.toWidth,
                                                       uint64_t(x) * width, uint64_t(x + 1) * width) *
                                               overlap(uint64_t(sy) * c.toHeight, uint64_t(sy + 1) * c.toHeight,
                                                       uint64_t(y) * height, uint64_t(y + 1) * height);
                            sum += w * channel(picture[sy * width + sx], k);
                            total += w;
                        }
                    EXPECT_EQ(channel(got[y * c.toWidth + x], k), (sum + total / 2) / total)
                        << c.toWidth << "x" << c.toHeight << " at " << x << "," << y << " channel " << k;
                }
    }
}

}  // namespace
