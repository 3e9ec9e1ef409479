#include <gtest/gtest.h>

#include <vector>

#include "view/smooth_filter.h"

namespace {

TEST(SmoothFilter, OneColourWithTheSameOutsideIsUnchanged) {
    std::vector<uint32_t> pixels(7 * 5, 0x123456);
    ASSERT_TRUE(smoothFilter(pixels.data(), 7, 5, 0x123456));
    for (uint32_t p : pixels) EXPECT_EQ(p, 0x123456u);
}

// Blue channel 100 inside, 0 outside: corners have two outside neighbours
// ((300 + 2) / 5 = 60), other edge pixels one ((400 + 2) / 5 = 80).
TEST(SmoothFilter, OnlyTheOutermostPixelsTakeTheOutside) {
    const uint32_t w = 5, h = 4;
    std::vector<uint32_t> pixels(w * h, 100);
    ASSERT_TRUE(smoothFilter(pixels.data(), w, h, 0));
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const int outsideNeighbours = (x == 0) + (x == w - 1) + (y == 0) + (y == h - 1);
            const uint32_t want = outsideNeighbours == 2 ? 60 : outsideNeighbours == 1 ? 80 : 100;
            EXPECT_EQ(pixels[y * w + x], want) << x << "," << y;
        }
}

// The centre of a 3x1 picture: itself, left, right, and up and down outside.
TEST(SmoothFilter, RoundsEachChannelToTheNearest) {
    struct Case {
        uint32_t centre, left, right, outside, want;
    } cases[] = {
        {0, 0, 0, 1, 0},                                // 0,0,0,1,1: (2 + 2) / 5 = 0
        {0, 0, 1, 1, 1},                                // 0,0,1,1,1: (3 + 2) / 5 = 1
        {0x010000, 0x010000, 0x010000, 0, 0x010000},    // red 1,1,1,0,0 rounds up
        {0x000100, 0x000100, 0, 0, 0},                  // green 1,1,0,0,0 rounds down
        {0xFF000000, 0, 0, 0, 0},                       // the top byte does not survive
        {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        uint32_t pixels[3] = {c.left, c.centre, c.right};
        ASSERT_TRUE(smoothFilter(pixels, 3, 1, c.outside));
        EXPECT_EQ(pixels[1], c.want) << std::hex << c.centre << " " << c.left << " " << c.right << " " << c.outside;
    }
}

TEST(SmoothFilter, SinglePixelHasFourOutsideNeighbours) {
    uint32_t pixel = 0x0A141E;
    ASSERT_TRUE(smoothFilter(&pixel, 1, 1, 0x050505));
    // (10 + 4*5 + 2) / 5 = 6, (20 + 20 + 2) / 5 = 8, (30 + 20 + 2) / 5 = 10
    EXPECT_EQ(pixel, 0x06080Au);
}

TEST(SmoothFilter, NeighboursAreReadBeforeAnyIsChanged) {
    uint32_t pixels[4] = {0, 0, 250, 0};
    ASSERT_TRUE(smoothFilter(pixels, 4, 1, 0));
    EXPECT_EQ(pixels[1], 50u);  // (0 + 0 + 250 + 0 + 0 + 2) / 5
    EXPECT_EQ(pixels[3], 50u);  // would be 10 if pixel 2 had been smoothed first
}

}  // namespace
