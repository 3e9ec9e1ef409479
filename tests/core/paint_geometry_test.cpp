/*
 * Checks with plain numbers where a picture lands in an area, at what size, and how zooming,
 * fitting and panning change that. Apart from the dialog placement at the end, the tests build a
 * ViewerState with one helper, let a function such as stepZoom, zoomAbout or movePicture change it
 * where needed, and read the outcome through paintGeometry. The state's fields are the only link
 * between those calls, so a wrong pan or fit mode shows up as a wrong rectangle. Zoom counts in
 * quarters: 4 is 1:1, 12 is 3:1 and 400 is 100:1.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "view/paint_geometry.h"

namespace {

// A 256 x 192 picture with the given options and the other settings at their defaults. A
// fitToWindow of 0 leaves the choice to hostFitMode; in both, 1 is off, 2 fits and 3 fits only a
// picture too large for the area.
std::unique_ptr<ViewerState> viewer(int32_t zoom, int32_t fitToWindow, int32_t hostFitMode, bool zoomFilter = false) {
    auto state = std::make_unique<ViewerState>();
    // Cleared before anything is assigned, since clearing later would wipe the settings. The tests
    // count on the zeros that remain: no pan, settingsDirty false, and viewFitMode 0, which leaves
    // fitting to the options.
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

// A rectangle turned inside out counts as empty too, so a band may come out with a negative
// extent.
bool empty(const BandRect& r) { return r.right <= r.left || r.bottom <= r.top; }

TEST(PaintGeometry, SizePositionAndStretchMode) {
    struct Case {
        const char* name;
        int32_t zoom, fitToWindow, hostFitMode;
        bool zoomFilter;
        int32_t W, H;
        // Half the difference between area and picture: (300 - 256) / 2 = 22, or (300 - 320) / 2 =
        // -10 when the picture is larger. A negative area counts as 0, so a width of -10 gives (0
        // - 256) / 2 = -128.
        int32_t x, y;
        // The side that allows less decides the fit: 1000 x 96 allows 96 / 192 = 0.5, hence 128 x
        // 96. In 66 x 50 the width alone would mean 49.5 rows and the height alone 66.67 columns,
        // yet the result has to fill both sides.
        uint32_t width, height;
        // Expected for a picture drawn smaller than its own size, whatever the filter option, and
        // for an enlarged one only with the zoom filter on. Zoom 8 fitted down to 300 x 225 is
        // still an enlargement of 256 x 192, so it stays false.
        bool halftone;
        // Defaults let a row leave the picture's size out. The 384 x 304 row gets 200 * 304 / 384
        // = 158.33, so 158 rows, starting at (600 - 158) / 2 = 221.
        uint32_t pictureWidth = 256, pictureHeight = 192;
    } cases[] = {
        {"1:1 in 300x200", 4, 1, 1, false, 300, 200, 22, 4, 256, 192, false},
        {"zoom 5", 5, 1, 1, false, 300, 200, -10, -20, 320, 240, false},
        {"zoom 5, zoom filter", 5, 1, 1, true, 300, 200, -10, -20, 320, 240, true},
        {"zoom 12 in 500x400", 12, 1, 1, false, 500, 400, -134, -88, 768, 576, false},
        {"fit enlarges to 512x512", 4, 2, 1, false, 512, 512, 0, 64, 512, 384, false},
        {"fit shrinks to 100x100", 12, 2, 1, false, 100, 100, 0, 12, 100, 75, true},
        {"fit by height", 4, 2, 1, false, 1000, 96, 436, 0, 128, 96, true},
        {"fit where both sides round down", 4, 2, 1, false, 66, 50, 0, 0, 66, 50, true},
        {"larger only, fits", 4, 3, 1, false, 300, 200, 22, 4, 256, 192, false},
        {"larger only, too large", 4, 3, 1, false, 200, 200, 0, 25, 200, 150, true},
        {"the host's fit mode", 4, 0, 2, false, 512, 512, 0, 64, 512, 384, false},
        {"the host's larger only, zoomed too large", 8, 0, 3, false, 300, 300, 0, 37, 300, 225, false},
        {"unknown host mode is off", 4, 0, 7, false, 512, 512, 128, 160, 256, 192, false},
        {"odd difference truncates toward zero", 4, 1, 1, false, 251, 197, -2, 2, 256, 192, false},
        {"negative area is empty", 4, 1, 1, false, -10, -20, -128, -96, 256, 192, false},
        {"fit to an empty area", 4, 2, 1, false, -10, 0, 0, 0, 0, 0, true},
        // Not 4:3: its own proportions, the width limiting it.
        {"a border screen fitted by width, narrow and tall", 4, 2, 1, false, 200, 600, 0, 221, 200, 158, true, 384, 304},
    };
    for (const Case& c : cases) {
        auto state = viewer(c.zoom, c.fitToWindow, c.hostFitMode, c.zoomFilter);
        state->width = c.pictureWidth;
        state->height = c.pictureHeight;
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
    // In order: above, below, left, right. The picture covers 22 to 278 across and 4 to 196 down.
    // The first two bands take the full width, so the side bands span only the picture's rows and
    // no corner is painted twice.
    const BandRect want[4] = {{0, 0, 300, 4}, {0, 196, 300, 200}, {0, 4, 22, 196}, {278, 4, 300, 196}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bands[i].left, want[i].left) << i;
        EXPECT_EQ(bands[i].top, want[i].top) << i;
        EXPECT_EQ(bands[i].right, want[i].right) << i;
        EXPECT_EQ(bands[i].bottom, want[i].bottom) << i;
    }
    // A picture larger than the area leaves no band to paint.
    state = viewer(12, 1, 1);
    // 768 x 576 at (-134, -88) reaches past all four sides of the area.
    borderBands(500, 400, paintGeometry(500, 400, *state), bands);
    for (const BandRect& band : bands) EXPECT_TRUE(empty(band));
}

// A zoom step switches fitting off in this view alone: neither the window's
// own fit option nor the host's flags change, so the next file opens as
// they say.
TEST(StepZoom, QuarterStepsWithinLimitsAndFittingOffInThisViewOnly) {
    struct Case {
        const char* name;
        // viewFitMode overrules both options for this view: 0 follows them, 1 turns fitting off
        // and 2 turns it on.
        int32_t zoom, step, fitToWindow, hostFitMode, viewFitMode;
        // The override becomes 1 only where fitting was in force; with fitting already off it
        // stays 0. The zoom is held between 4 and 400.
        int32_t wantZoom, wantViewFitMode;
    } cases[] = {
        {"no fitting", 12, 1, 1, 2, 0, 13, 0},
        {"host fits", 12, -1, 0, 2, 0, 11, 1},
        {"host fits larger only", 12, 1, 0, 3, 0, 13, 1},
        {"window fits", 12, 1, 2, 1, 0, 13, 1},
        {"window fits larger only", 12, 1, 3, 1, 0, 13, 1},
        {"fitted in this view", 12, 1, 1, 1, 2, 13, 1},
        {"upper limit", 400, 1, 1, 1, 0, 400, 0},
        {"lower limit", 4, -1, 1, 1, 0, 4, 0},
    };
    for (const Case& c : cases) {
        auto state = viewer(c.zoom, c.fitToWindow, c.hostFitMode);
        state->viewFitMode = c.viewFitMode;
        stepZoom(*state, c.step);
        EXPECT_EQ(state->settings.zoom, c.wantZoom) << c.name;
        EXPECT_EQ(state->viewFitMode, c.wantViewFitMode) << c.name;
        EXPECT_EQ(state->settings.fitToWindow, c.fitToWindow) << c.name << ": the saved option stays";
        EXPECT_EQ(state->hostFitMode, c.hostFitMode) << c.name << ": the host's flags stay";
        // The host's "larger only" row needs the override to pass here: zoom 13 gives 832 x 624,
        // too large for this area, so the option alone would still fit it.
        EXPECT_FALSE(paintGeometry(500, 400, *state).fitted) << c.name;
        // Expected at the two limits as well, where the zoom itself stays put.
        EXPECT_TRUE(state->settingsDirty) << c.name;
    }
}

// Fitting on or off from the viewer, the zoom kept, in this view alone;
// when the host's or the window's fit option changes afterwards, that
// option decides again.
TEST(SwitchFitting, OnOrOffInThisViewOnly) {
    struct Case {
        const char* name;
        int32_t fitToWindow, hostFitMode;
        bool on;
        // Nonzero only where the options have to be overruled. "Larger only" does not count as
        // already on, so switching on there still sets 2.
        int32_t wantViewFitMode;
        bool fitted;
    } cases[] = {
        {"on, the host's off", 0, 1, true, 2, true},
        {"on, the window's own off", 1, 2, true, 2, true},
        {"on, already fitting", 2, 1, true, 0, true},
        {"on, the host's larger only", 0, 3, true, 2, true},
        {"on, the window's own larger only", 3, 1, true, 2, true},
        {"off, the host's fit", 0, 2, false, 1, false},
        {"off, the window's own fit", 2, 1, false, 1, false},
        {"off, already off", 1, 2, false, 0, false},
    };
    for (const Case& c : cases) {
        auto state = viewer(12, c.fitToWindow, c.hostFitMode);
        // A pan to lose: it has to go when the switch changes something and stay when it does not.
        state->panX = 30;
        switchFitting(*state, c.on);
        EXPECT_EQ(state->viewFitMode, c.wantViewFitMode) << c.name;
        EXPECT_EQ(state->settings.fitToWindow, c.fitToWindow) << c.name;
        EXPECT_EQ(state->hostFitMode, c.hostFitMode) << c.name;
        EXPECT_EQ(state->settings.zoom, 12) << c.name;
        EXPECT_EQ(state->panX, c.wantViewFitMode != 0 ? 0 : 30) << c.name << ": a switch shows the picture centred";
        EXPECT_EQ(paintGeometry(500, 400, *state).fitted, c.fitted) << c.name;
        // 768 x 576 is too large for 500 x 400: "larger only" fits it too.
        const int32_t option = c.fitToWindow != 0 ? c.fitToWindow : c.hostFitMode;
        // Drops this view's own choice, so the window's option counts again or, where that is 0,
        // the host's.
        fitOptionChanged(*state);
        EXPECT_EQ(paintGeometry(500, 400, *state).fitted, option >= 2) << c.name << ": the options decide again";
    }
}

// Zoom 12 in 500 x 400 shows 768 x 576, centred at (-134, -88).
TEST(PaintGeometry, PanMovesALargerPictureNoFurtherThanItsEdges) {
    struct Case {
        const char* name;
        // The pan is added to the centred position and the sum held between area minus picture and
        // 0: here -268 to 0 across and -176 to 0 down. So 50 gives -134 + 50 = -84, and -1000
        // stops at -268. The INT32 extremes must end at the same limits rather than wrap round.
        int32_t zoom, fitToWindow, W, H, panX, panY;
        // Each side is judged by itself: 320 x 240 in 300 x 300 moves sideways as far as 300 - 320
        // = -20, while its height stays centred at (300 - 240) / 2 = 30.
        int32_t x, y;
    } cases[] = {
        {"centred", 12, 1, 500, 400, 0, 0, -134, -88},
        {"moved", 12, 1, 500, 400, 50, -20, -84, -108},
        {"left and top edges", 12, 1, 500, 400, 500, 500, 0, 0},
        {"right and bottom edges", 12, 1, 500, 400, -1000, -1000, -268, -176},
        {"extreme pans", 12, 1, 500, 400, INT32_MAX, INT32_MIN, 0, -176},
        {"a picture that fits stays centred", 4, 1, 300, 200, 30, 30, 22, 4},
        {"only the wider side moves", 5, 1, 300, 300, -100, -100, -20, 30},
        {"fitted pictures stay centred", 12, 2, 500, 400, 40, 40, 0, 12},
    };
    for (const Case& c : cases) {
        auto state = viewer(c.zoom, c.fitToWindow, 1);
        // Written straight into the state, so the limits tested here are paintGeometry's own and
        // not those of movePicture.
        state->panX = c.panX;
        state->panY = c.panY;
        const PaintGeometry g = paintGeometry(c.W, c.H, *state);
        EXPECT_EQ(g.x, c.x) << c.name;
        EXPECT_EQ(g.y, c.y) << c.name;
    }
}

TEST(MovePicture, StopsAtTheEdgesAndTurnsBackAtOnce) {
    auto state = viewer(12, 1, 1);
    EXPECT_TRUE(movePicture(*state, 500, 400, 200, 10));
    PaintGeometry g = paintGeometry(500, 400, *state);
    EXPECT_EQ(g.x, 0);  // -134 + 200, stopped at the left edge
    EXPECT_EQ(g.y, -78);
    // The pan past the edge was not kept: the way back starts at once.
    EXPECT_TRUE(movePicture(*state, 500, 400, -10, 0));
    // Had the whole 200 been kept, the pan would now be 190 and the picture would still stand at
    // 0.
    EXPECT_EQ(paintGeometry(500, 400, *state).x, -10);
    // A window grown since: the picture stays against its edge.
    EXPECT_TRUE(movePicture(*state, 700, 400, -1000, 0));
    // 700 - 768 = -68 is as far left as the picture goes in the wider area.
    EXPECT_EQ(paintGeometry(700, 400, *state).x, -68);

    state = viewer(5, 1, 1);  // 320 x 240 in 300 x 300: only sideways
    // The result tells whether the picture moved. Its 240 rows fit into 300, so a purely vertical
    // drag has nothing to move.
    EXPECT_FALSE(movePicture(*state, 300, 300, 0, 10));
    EXPECT_TRUE(movePicture(*state, 300, 300, 5, 0));
    g = paintGeometry(300, 300, *state);
    EXPECT_EQ(g.x, -5);
    EXPECT_EQ(g.y, 30);
    state = viewer(4, 1, 1);
    EXPECT_FALSE(movePicture(*state, 300, 200, -32, 32));
    // A refused move must leave no pan behind, or the picture would jump aside once it is zoomed
    // larger than the area.
    EXPECT_EQ(state->panX, 0);
    EXPECT_EQ(state->panY, 0);
}

// The picture's point under the pointer (x, y) stays under it.
TEST(ZoomAbout, KeepsThePointUnderThePointer) {
    struct Case {
        const char* name;
        int32_t zoom, step, fitToWindow, W, H, px, py;
        // For the first row the pointer is 100 + 106 = 206 into the picture, which becomes 206 * 9
        // / 8 = 231.75 at zoom 9, so x is 100 - 231 = -131. The edge and centring rules still come
        // first: 576 x 432 in 512 x 512 is centred vertically at 40, although the pointer alone
        // would ask for 64.
        int32_t wantZoom, x, y;
    } cases[] = {
        // zoom 8: 512 x 384 at (-106, -92); (100, 50) is picture pixel (103, 71)
        {"in", 8, 1, 1, 300, 200, 100, 50, 9, -131, -109},
        // zoom 9 centred: 576 x 432 at (-138, -116)
        {"out", 9, -1, 1, 300, 200, 100, 50, 8, -111, -97},
        {"at the centre, as the keys do", 8, 1, 1, 300, 200, 150, 100, 9, -138, -116},
        {"held at the edge", 12, -1, 1, 300, 200, 0, 0, 11, 0, 0},
        {"from fitted (2x in 512 x 512), one step up from what is shown", 4, 1, 2, 512, 512, 0, 64, 9, 0, 40},
        {"out until it fits: centred", 5, -1, 1, 300, 200, 299, 199, 4, 22, 4},
    };
    for (const Case& c : cases) {
        auto state = viewer(c.zoom, c.fitToWindow, 1);
        // This row has to start panned: centred, zoom 12 would stand at (-234, -188). Pushed to
        // (0, 0), its corner lies under the pointer and must remain there at zoom 11.
        if (std::string(c.name) == "held at the edge") {
            ASSERT_TRUE(movePicture(*state, c.W, c.H, 1000, 1000));
        }
        zoomAbout(*state, c.W, c.H, c.step, c.px, c.py);
        const PaintGeometry g = paintGeometry(c.W, c.H, *state);
        EXPECT_EQ(state->settings.zoom, c.wantZoom) << c.name;
        EXPECT_EQ(g.x, c.x) << c.name;
        EXPECT_EQ(g.y, c.y) << c.name;
    }
}

// A fitted picture steps from the scale shown, whatever the saved zoom: to
// the next quarter step (whole multiple with crisp zoom) that way, or not
// at all where the table has none; a saved quarter zoom shows, with crisp
// zoom, at the whole multiple below it.
TEST(ZoomAbout, AFittedPictureStepsFromTheScaleShown) {
    struct Case {
        const char* name;
        int32_t zoom, fitToWindow, W, H, step;
        bool crisp;
        // 600 / 256 = 2.34 is 9.375 quarter steps, so up gives 10 and down gives 9, with the saved
        // 5 or 48 playing no part. With crisp zoom 800 x 600 shows 3x, which is 12, and the
        // neighbours are 16 and 8.
        int32_t wantZoom;
        // False where no step lies that way: 0.78x is already below the lowest zoom, 4, and 25600
        // / 256 = 100 is the highest, 400. The saved zoom must then stay as it is instead of being
        // moved to the limit, and the picture stays fitted.
        bool stepped;  // and fitting off in this view
    } cases[] = {
        {"2.34x shown, saved 1.25x: up", 5, 2, 600, 500, 1, false, 10, true},
        {"2.34x shown, saved 1.25x: down", 5, 2, 600, 500, -1, false, 9, true},
        {"2.34x shown, saved 12x: down", 48, 2, 600, 500, -1, false, 9, true},
        {"exactly 2x shown: up", 4, 2, 512, 384, 1, false, 9, true},
        {"exactly 2x shown: down", 12, 2, 512, 384, -1, false, 7, true},
        {"crisp 3x shown: up", 5, 2, 800, 600, 1, true, 16, true},
        {"crisp 3x shown: down", 40, 2, 800, 600, -1, true, 8, true},
        {"larger only, too large: up from 0.78x", 40, 3, 200, 200, 1, false, 4, true},
        {"shrunk to 0.78x: no step down", 12, 2, 200, 200, -1, false, 12, false},
        {"fitted at 100:1, the largest step: no step up", 4, 2, 25600, 19200, 1, false, 4, false},
        {"larger only, too large: no step down", 40, 3, 200, 200, -1, false, 40, false},
        {"larger only, not too large: from the zoom", 5, 3, 600, 500, 1, false, 6, true},
    };
    for (const Case& c : cases) {
        auto state = viewer(c.zoom, c.fitToWindow, 1);
        state->settings.crispZoom = c.crisp;
        state->settingsDirty = false;
        zoomAbout(*state, c.W, c.H, c.step, c.W / 2, c.H / 2);
        EXPECT_EQ(state->settings.zoom, c.wantZoom) << c.name;
        EXPECT_EQ(state->viewFitMode, c.stepped ? 1 : 0) << c.name;
        EXPECT_EQ(state->settings.fitToWindow, c.fitToWindow) << c.name;
        EXPECT_EQ(state->settingsDirty, c.stepped) << c.name << ": nothing to save when nothing changed";
    }
    auto state = viewer(5, 1, 1);
    state->settings.crispZoom = true;
    EXPECT_EQ(paintGeometry(600, 500, *state).width, 256u) << "saved 1.25x shows at 1:1 with crisp zoom";
    state->settings.zoom = 11;
    EXPECT_EQ(paintGeometry(600, 500, *state).width, 512u) << "saved 2.75x shows at 2:1 with crisp zoom";
}

TEST(CrispZoom, FitsAndStepsByWholeMultiples) {
    struct Case {
        int32_t W, H;
        // The smaller ratio, rounded down, decides: 1100 / 256 = 4.30 and 800 / 192 = 4.17 give 4,
        // hence 1024 x 768. A width of 767 is one short of 3 * 256 and gets only 2. Below 1:1
        // there is no whole multiple, so plain proportional shrinking applies.
        uint32_t width, height;
    } fits[] = {
        {600, 500, 512, 384},  // 2.34x: 2
        {400, 300, 256, 192},  // 1.56x: 1
        {1100, 800, 1024, 768}, {767, 5000, 512, 384}, {256, 192, 256, 192},
        {200, 200, 200, 150},  // smaller than the picture: shrunk as before
    };
    for (const Case& c : fits) {
        auto state = viewer(4, 2, 1);
        state->settings.crispZoom = true;
        const PaintGeometry g = paintGeometry(c.W, c.H, *state);
        EXPECT_EQ(g.width, c.width) << c.W << "x" << c.H;
        EXPECT_EQ(g.height, c.height) << c.W << "x" << c.H;
    }
    struct Step {
        // Whole multiples are the zooms divisible by 4. From a zoom in between, the first step
        // only reaches the neighbour: 6 goes up to 8 or down to 4. Further steps count from there,
        // so 13 by -2 passes 12 and ends at 8, and 8 by -3 stops at 4.
        int32_t zoom, step, want;
    } steps[] = {{4, 1, 8}, {6, 1, 8}, {8, 1, 12}, {8, -1, 4}, {6, -1, 4}, {13, -1, 12}, {4, -1, 4}, {400, 1, 400},
               {4, 2, 12}, {6, 2, 12}, {13, -2, 8}, {8, -3, 4}};  // several wheel notches at once
    for (const Step& c : steps) {
        auto state = viewer(c.zoom, 1, 1);
        state->settings.crispZoom = true;
        stepZoom(*state, c.step);
        EXPECT_EQ(state->settings.zoom, c.want) << c.zoom << " " << c.step;
    }
}

// The thumbnail's size, and the picture fitted into exactly that size fills
// it: rounding one side down first must not cost the other a row or column.
TEST(ThumbnailSize, ShrinksKeepingProportionsNeverEnlargesAndIsFilled) {
    struct Case {
        uint32_t pictureWidth, pictureHeight;
        int32_t W, H;
        // Each side is at least 1, even for an empty or negative area. 256 x 192 in 2 x 1000 would
        // have 1.5 rows and gets 1.
        uint32_t width, height;
    } cases[] = {
        {256, 192, 96, 96, 96, 72},     {256, 192, 100, 50, 66, 50},   {256, 192, 300, 300, 256, 192},
        {256, 192, 256, 192, 256, 192}, {256, 192, 255, 300, 255, 191}, {256, 192, 1, 1, 1, 1},
        {256, 192, 0, 0, 1, 1},         {256, 192, -5, 100, 1, 1},     {256, 192, 100, -1, 1, 1},
        {256, 192, INT32_MIN, INT32_MIN, 1, 1}, {256, 192, 2, 1000, 2, 1}, {256, 192, 300, 100, 133, 100},
        {384, 304, 100, 60, 75, 60},    {384, 304, 128, 128, 128, 101}, {384, 304, 300, 100, 126, 100},
        {512, 384, 300, 100, 133, 100}, {512, 384, 96, 96, 96, 72},    {512, 384, 100, 50, 66, 50},
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.pictureWidth) + "x" + std::to_string(c.pictureHeight) + " in " +
                                 std::to_string(c.W) + "x" + std::to_string(c.H);
        // No row expects 0, so an output left unset fails.
        uint32_t width = 0, height = 0;
        thumbnailSize(c.W, c.H, c.pictureWidth, c.pictureHeight, width, height);
        EXPECT_EQ(width, c.width) << name;
        EXPECT_EQ(height, c.height) << name;
        // With fit mode 2 the picture must cover the thumbnail's area exactly. 384 x 304 in 100 x
        // 60 gives 75 x 60, though 75 columns alone would mean only 59.4 rows.
        auto state = viewer(4, 2, 1);
        state->width = c.pictureWidth;
        state->height = c.pictureHeight;
        const PaintGeometry g = paintGeometry(static_cast<int32_t>(width), static_cast<int32_t>(height), *state);
        EXPECT_EQ(g.x, 0) << name;
        EXPECT_EQ(g.y, 0) << name;
        EXPECT_EQ(g.width, width) << name;
        EXPECT_EQ(g.height, height) << name;
    }
}

// A dialog over its owner, kept inside the work area.
TEST(CentredStart, OverTheOwnerInsideTheArea) {
    struct Case {
        const char* name;
        // One axis at a time. The dialog starts at ownerStart plus half the difference in size,
        // then is drawn into the area: 800 + (200 - 400) / 2 = 700 becomes 1000 - 400 = 600. If it
        // is larger than the area, the area's start wins over its end: 0, not 1000 - 1200 = -200.
        int32_t ownerStart, ownerEnd, size, areaStart, areaEnd, want;
    } cases[] = {
        {"centred", 100, 500, 200, 0, 1000, 200},
        {"odd difference", 100, 501, 200, 0, 1000, 200},
        {"larger than its owner", 300, 400, 300, 0, 1000, 200},
        {"past the area's end", 800, 1000, 400, 0, 1000, 600},
        {"before the area's start", -300, 100, 300, 0, 1000, 0},
        {"on a monitor left of the first", -1500, -1100, 200, -1920, 0, -1400},
        {"larger than the area", 0, 100, 1200, 0, 1000, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(centredStart(c.ownerStart, c.ownerEnd, c.size, c.areaStart, c.areaEnd), c.want) << c.name;
}

}  // namespace
