#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "view/paint_geometry.h"

namespace {

std::unique_ptr<ViewerState> viewer(int32_t zoom, int32_t fitToWindow, int32_t hostFitMode, bool zoomFilter = false) {
    auto state = std::make_unique<ViewerState>();
    std::memset(state.get(), 0, sizeof(ViewerState));
    state->width = 256;
    state->height = 192;
    state->settings = defaultSettings();
    state->settings.zoom = zoom;
    state->settings.fitToWindow = fitToWindow;
    state->settings.filterZoom = zoomFilter;
    state->hostFitMode = hostFitMode;
    return state;
}

bool empty(const BandRect& r) { return r.right <= r.left || r.bottom <= r.top; }

TEST(PaintGeometry, SizePositionAndStretchMode) {
    struct Case {
        const char* name;
        int32_t zoom, fitToWindow, hostFitMode;
        bool zoomFilter;
        int32_t W, H;
        int32_t x, y;
        uint32_t width, height;
        bool halftone;
    } cases[] = {
        {"1:1 in 300x200", 4, 1, 1, false, 300, 200, 22, 4, 256, 192, false},
        {"zoom 5", 5, 1, 1, false, 300, 200, -10, -20, 320, 240, false},
        {"zoom 5, zoom filter", 5, 1, 1, true, 300, 200, -10, -20, 320, 240, true},
        {"zoom 12 in 500x400", 12, 1, 1, false, 500, 400, -134, -88, 768, 576, false},
        {"fit enlarges to 512x512", 4, 2, 1, false, 512, 512, 0, 64, 512, 384, false},
        {"fit shrinks to 100x100", 12, 2, 1, false, 100, 100, 0, 12, 100, 75, true},
        {"fit by height", 4, 2, 1, false, 1000, 96, 436, 0, 128, 96, true},
        {"larger only, fits", 4, 3, 1, false, 300, 200, 22, 4, 256, 192, false},
        {"larger only, too large", 4, 3, 1, false, 200, 200, 0, 25, 200, 150, true},
        {"the host's fit mode", 4, 0, 2, false, 512, 512, 0, 64, 512, 384, false},
        {"the host's larger only, zoomed too large", 8, 0, 3, false, 300, 300, 0, 37, 300, 225, false},
        {"unknown host mode is off", 4, 0, 7, false, 512, 512, 128, 160, 256, 192, false},
        {"odd difference truncates toward zero", 4, 1, 1, false, 251, 197, -2, 2, 256, 192, false},
        {"negative area is empty", 4, 1, 1, false, -10, -20, -128, -96, 256, 192, false},
        {"fit to an empty area", 4, 2, 1, false, -10, 0, 0, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        auto state = viewer(c.zoom, c.fitToWindow, c.hostFitMode, c.zoomFilter);
        const PaintGeometry g = paintGeometry(c.W, c.H, *state);
        EXPECT_EQ(g.x, c.x) << c.name;
        EXPECT_EQ(g.y, c.y) << c.name;
        EXPECT_EQ(g.width, c.width) << c.name;
        EXPECT_EQ(g.height, c.height) << c.name;
        EXPECT_EQ(g.halftone, c.halftone) << c.name;
    }
}

TEST(PaintGeometry, BandsSurroundThePictureWithoutOverlap) {
    auto state = viewer(4, 1, 1);
    BandRect bands[4];
    borderBands(300, 200, paintGeometry(300, 200, *state), bands);
    const BandRect want[4] = {{0, 0, 300, 4}, {0, 196, 300, 200}, {0, 4, 22, 196}, {278, 4, 300, 196}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bands[i].left, want[i].left) << i;
        EXPECT_EQ(bands[i].top, want[i].top) << i;
        EXPECT_EQ(bands[i].right, want[i].right) << i;
        EXPECT_EQ(bands[i].bottom, want[i].bottom) << i;
    }
    // A picture larger than the area leaves no band to paint.
    state = viewer(12, 1, 1);
    borderBands(500, 400, paintGeometry(500, 400, *state), bands);
    for (const BandRect& band : bands) EXPECT_TRUE(empty(band));
}

TEST(StepZoom, QuarterStepsWithinLimitsAndFittingSwitchedOff) {
    struct Case {
        const char* name;
        int32_t zoom, step, fitToWindow, hostFitMode;
        int32_t wantZoom, wantFitToWindow, wantHostFitMode;
        bool post, publish;
    } cases[] = {
        {"no fitting", 12, 1, 1, 2, 13, 1, 2, false, false},
        {"host fits", 12, -1, 0, 2, 11, 0, 1, true, false},
        {"host fits larger only", 12, 1, 0, 3, 13, 0, 1, true, false},
        {"window fits", 12, 1, 2, 1, 13, 0, 1, true, true},
        {"window fits larger only", 12, 1, 3, 1, 13, 0, 1, true, true},
        {"upper limit", 400, 1, 1, 1, 400, 1, 1, false, false},
        {"lower limit", 4, -1, 1, 1, 4, 1, 1, false, false},
    };
    for (const Case& c : cases) {
        auto state = viewer(c.zoom, c.fitToWindow, c.hostFitMode);
        const ZoomChange change = stepZoom(*state, c.step);
        EXPECT_EQ(state->settings.zoom, c.wantZoom) << c.name;
        EXPECT_EQ(state->settings.fitToWindow, c.wantFitToWindow) << c.name;
        EXPECT_EQ(state->hostFitMode, c.wantHostFitMode) << c.name;
        EXPECT_EQ(change.switchHostFitOff, c.post) << c.name;
        EXPECT_EQ(change.publishFit, c.publish) << c.name;
        EXPECT_TRUE(state->settingsDirty) << c.name;
    }
}

TEST(ThumbnailSize, ShrinksKeepingProportionsNeverEnlarges) {
    struct Case {
        int32_t W, H;
        uint32_t width, height;
    } cases[] = {
        {96, 96, 96, 72},   {100, 50, 66, 50},   {300, 300, 256, 192}, {256, 192, 256, 192},
        {255, 300, 255, 191}, {1, 1, 1, 1},      {0, 0, 1, 1},        {-5, 100, 1, 1},
        {100, -1, 1, 1},    {INT32_MIN, INT32_MIN, 1, 1}, {2, 1000, 2, 1},
    };
    for (const Case& c : cases) {
        uint32_t width = 0, height = 0;
        thumbnailSize(c.W, c.H, 256, 192, width, height);
        EXPECT_EQ(width, c.width) << c.W << "x" << c.H;
        EXPECT_EQ(height, c.height) << c.W << "x" << c.H;
    }
}

}  // namespace
