/*
 * Renders seeded random pictures with renderFrame and checks the index and RGB buffers of the
 * ViewerState that a PlainViewer holds. The second argument decides whether view switches such as
 * invert apply, and the third whether the finished colours are smoothed. Each test sets the state
 * first, copies a buffer after one render, then compares it with the next.
 */
#include <gtest/gtest.h>

#include <vector>

#include "view/border_colour.h"
#include "view/smooth_filter.h"
#include "viewer_fixture.h"

namespace {

// Holds only for an unsmoothed frame, since smoothing changes RGB pixels but not the indexes.
void expectFrameIsTheColoursOfTheIndexes(const ViewerState& s) {
    for (int i = 0; i < PicturePixels; ++i)
        ASSERT_EQ(s.rgbPixels[i], s.colours[s.indexPixels[i]]) << i;
}

TEST(RenderFrame, OneColourPerIndexAndViewSwitchesOnlyWhenAsked) {
    std::vector<uint8_t> bytes = randomBytes(6912, 31);
    std::fill(bytes.begin() + 6144, bytes.end(), 0x39);  // ink 1 on paper 7 everywhere
    PlainViewer viewer(bytes);
    ViewerState& s = *viewer.state;
    s.invert = true;
    renderFrame(s, false, false);
    expectFrameIsTheColoursOfTheIndexes(s);
    const std::vector<uint8_t> plain(s.indexPixels, s.indexPixels + PicturePixels);
    renderFrame(s, true, false);
    expectFrameIsTheColoursOfTheIndexes(s);
    // Every pixel must change because 0x39 has different ink and paper; where a random attribute
    // had them equal, inversion would show nothing.
    for (int i = 0; i < PicturePixels; ++i) ASSERT_NE(s.indexPixels[i], plain[i]) << "inverted: ink and paper swap";
}

TEST(RenderFrame, SmoothingTouchesTheFrameOnlyAndOnlyWhenAsked) {
    Settings settings = testSettings();
    settings.filterSmooth = true;
    PlainViewer viewer(randomBytes(6912, 32), settings);
    ViewerState& s = *viewer.state;
    s.borderColour = 0x00FF00;
    renderFrame(s, true, false);
    std::vector<uint32_t> smoothed(s.rgbPixels, s.rgbPixels + PicturePixels);
    // Smoothing the copy directly, with the same border colour as the state, gives the frame
    // expected from the filtered render.
    ASSERT_TRUE(smoothFilter(smoothed.data(), 256, 192, 0x00FF00));
    const std::vector<uint8_t> indexes(s.indexPixels, s.indexPixels + PicturePixels);

    renderFrame(s, true, true);
    EXPECT_TRUE(std::equal(smoothed.begin(), smoothed.end(), s.rgbPixels));
    EXPECT_TRUE(std::equal(indexes.begin(), indexes.end(), s.indexPixels));

    s.settings.filterSmooth = false;  // then applyFilter has no effect
    renderFrame(s, true, true);
    expectFrameIsTheColoursOfTheIndexes(s);
}

TEST(RenderFrame, NothingBeforeTheFrameIsReady) {
    PlainViewer viewer(randomBytes(6912, 33));
    ViewerState& s = *viewer.state;
    for (FrameState state : {frameNotCreated, frameUnavailable}) {
        s.frameState = state;
        std::fill(viewer.rgbPixels.begin(), viewer.rgbPixels.end(), 0xDEAD);
        renderFrame(s, true, true);
        EXPECT_EQ(viewer.rgbPixels[100], 0xDEADu);
        EXPECT_EQ(s.colourCount, 0);
    }
}

}  // namespace
