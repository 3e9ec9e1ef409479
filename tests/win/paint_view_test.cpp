#include <gtest/gtest.h>

#include <vector>

#include "canvas.h"
#include "expected_picture.h"
#include "settings/settings_store.h"
#include "lister_win/frame_buffer.h"
#include "view/paint_geometry.h"
#include "lister_win/paint_view.h"
#include "viewer_record.h"

namespace {

constexpr uint32_t Outside = 0x00FF00FF;  // never painted by the plug-in here
constexpr uint32_t Border = 0x00123456;

// A screen without flashing cells, so the picture does not depend on the phase.
std::vector<uint8_t> steadyScreen(uint32_t seed) {
    std::vector<uint8_t> bytes = randomBytes(6912, seed);
    for (size_t i = 6144; i < 6912; ++i) bytes[i] &= 0x7F;
    return bytes;
}

// At 1:1 and whole-number zooms, without the zoom filter, every pixel of the
// area is a picture pixel (replicated) or the border; nothing outside the
// area is touched.
TEST(PaintView, WholeZoomsArePixelExactWithTheBorderAround) {
    const std::vector<uint8_t> bytes = steadyScreen(51);
    const std::vector<uint32_t> picture = standardPicture(bytes, 0, builtInPalette);
    for (int32_t zoom : {4, 8, 12}) {
        Settings settings = testSettings();
        settings.zoom = zoom;
        settings.fitToWindow = 1;
        settings.border = Border;
        ViewerState* s = newViewer(bytes, settings);
        const int factor = zoom / 4, left = 17, top = 9;
        const int W = 256 * factor + 2 * left, H = 192 * factor + 2 * top;
        Canvas canvas(W + 5, H + 3, Outside);
        ASSERT_TRUE(paintView(canvas.dc(), W, H, *s, false, nullptr)) << zoom;
        for (int y = 0; y < H + 3; ++y)
            for (int x = 0; x < W + 5; ++x) {
                const int px = x - left, py = y - top;
                uint32_t want = Border;
                if (x >= W || y >= H) want = Outside;
                else if (px >= 0 && py >= 0 && px < 256 * factor && py < 192 * factor)
                    want = picture[(py / factor) * 256 + px / factor];
                ASSERT_EQ(canvas.pixel(x, y), want) << "zoom " << zoom << " at " << x << "," << y;
            }
        releaseViewer(s, true);
    }
}

// The frame is made on the first paint only; later paints stretch it again.
TEST(PaintView, LaterPaintsReuseTheFrameAndAFailedFrameNeverPaints) {
    ViewerState* s = newViewer(steadyScreen(52));
    Canvas canvas(300, 200, Outside);
    ASSERT_TRUE(paintView(canvas.dc(), 300, 200, *s, false, nullptr));
    const GdiHandle frame = s->frameBitmap;
    ASSERT_TRUE(paintView(canvas.dc(), 300, 200, *s, false, nullptr));
    EXPECT_EQ(s->frameBitmap, frame);
    releaseViewer(s, true);

    s = newViewer(steadyScreen(52));
    s->frameState = frameUnavailable;
    EXPECT_FALSE(paintView(canvas.dc(), 300, 200, *s, false, nullptr));
    releaseViewer(s, true);
}

// A zoom key while the host fits and while the window's own option fits:
// fitting goes off in this view only. Nothing is posted to the host (which
// would save its fit option off), and the shared fit option stays.
TEST(ChangeZoom, FittingOffInThisViewOnlyTellingNoOne) {
    const Settings saved = snapshotSettings();
    HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 50, 50, parent, nullptr, nullptr, nullptr);
    for (int32_t fitToWindow : {0, 3}) {
        Settings settings = testSettings();
        settings.fitToWindow = fitToWindow;
        mergeIntoShared(settings, true, false);
        ViewerState* s = newViewer(steadyScreen(53), settings);
        s->hostFitMode = 2;
        changeZoom(child, *s, +1, nullptr);
        MSG message{};
        EXPECT_FALSE(PeekMessageW(&message, parent, 0, 0, PM_REMOVE)) << "nothing posted, fit option " << fitToWindow;
        EXPECT_EQ(s->hostFitMode, 2);
        EXPECT_EQ(s->settings.fitToWindow, fitToWindow);
        EXPECT_EQ(snapshotSettings().fitToWindow, fitToWindow) << "the shared option stays";
        EXPECT_EQ(snapshotSettings().zoom, saved.zoom) << "the zoom waits for the window to close";
        EXPECT_EQ(s->settings.zoom, 4) << "from the scale shown (fitted into 50 x 50), the next step: 1:1";
        changeZoom(child, *s, +1, nullptr);
        EXPECT_EQ(s->settings.zoom, 5);
        RECT client{};
        GetClientRect(child, &client);
        EXPECT_FALSE(paintGeometry(client.right, client.bottom, *s).fitted) << fitToWindow;
        releaseViewer(s, true);
    }
    DestroyWindow(parent);
    mergeIntoShared(saved, true, true);
}

}  // namespace
