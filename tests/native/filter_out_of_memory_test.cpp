/*
 * Renders a frame with smoothing on while heap allocations are refused, and checks that the
 * picture keeps its plain palette colours. Rendering only records the error; a separate call
 * prints it afterwards.
 */
#include <gtest/gtest.h>

#include "foundation/os_posix_testing.h"
#include "viewer_fixture.h"

namespace {

TEST(RenderFrame, FilterWithoutMemoryLeavesTheFrameUnsmoothedAndSaysSoOnce) {
    Settings settings = testSettings();
    settings.filterSmooth = true;
    PlainViewer viewer(randomBytes(6912, 34), settings);
    ViewerState& s = *viewer.state;
    testing::internal::CaptureStderr();
    failHeapAllocations(0, 2);
    renderFrame(s, true, true);
    EXPECT_TRUE(s.filterErrorShown);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "nothing shown while the record is in use";
    testing::internal::CaptureStderr();
    showDueFilterError(s);
    // Rendering and showing again must add nothing: the capture is compared with a single copy of
    // the message.
    renderFrame(s, true, true);
    showDueFilterError(s);
    failHeapAllocations(0, 0);
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_EQ(shown, "[Mirel plugin] Not enough memory to perform filtering\n");
    for (int i = 0; i < PicturePixels; ++i) ASSERT_EQ(s.rgbPixels[i], s.colours[s.indexPixels[i]]);
}

}  // namespace
