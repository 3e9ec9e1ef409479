#include <gtest/gtest.h>

#include <vector>

#include "canvas.h"
#include "expected_picture.h"
#include "settings/settings_store.h"
#include "view/frame_buffer.h"
#include "view/paint_view.h"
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

// A zoom key while the host fits: the host is told to stop fitting (posted
// to the parent, not sent), and the window's own fit option is published,
// alone: what another window saved since the viewer opened stays.
TEST(ChangeZoom, PostsTheHostsFitCommandAndPublishesTheWindowsFitOption) {
    const Settings saved = snapshotSettings();
    HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 50, 50, parent, nullptr, nullptr, nullptr);
    Settings settings = testSettings();
    settings.fitToWindow = 3;
    ViewerState* s = newViewer(steadyScreen(53), settings);
    s->hostFitMode = 2;
    Settings savedElsewhere = settings;
    savedElsewhere.flashrate = 777;
    savedElsewhere.bwattr = 0x21;
    savedElsewhere.border = -12;
    savedElsewhere.paletteColours[3] = 0x123456;
    savedElsewhere.paletteName[0] = u'p';
    mergeIntoShared(savedElsewhere, true, false);

    changeZoom(child, *s, +1, nullptr);
    MSG message{};
    ASSERT_TRUE(PeekMessageW(&message, parent, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(message.hwnd, parent) << "to the Lister window, not the viewer";
    EXPECT_EQ(message.wParam, MAKEWPARAM(0, 0xFFFB));
    EXPECT_EQ(message.lParam, reinterpret_cast<LPARAM>(child));
    EXPECT_EQ(s->hostFitMode, 1);
    EXPECT_EQ(s->settings.fitToWindow, 0);
    const Settings shared = snapshotSettings();
    EXPECT_EQ(shared.fitToWindow, 0) << "published";
    EXPECT_EQ(shared.flashrate, 777);
    EXPECT_EQ(shared.bwattr, 0x21);
    EXPECT_EQ(shared.border, -12);
    EXPECT_EQ(shared.paletteColours[3], 0x123456u);
    EXPECT_EQ(shared.paletteName[0], u'p');
    EXPECT_EQ(snapshotSettings().zoom, saved.zoom) << "the zoom waits for the window to close";

    EXPECT_EQ(s->settings.zoom, 4) << "from the scale shown (fitted into 50 x 50), the next step: 1:1";
    changeZoom(child, *s, +1, nullptr);  // fitting is off now: nothing more is posted
    EXPECT_FALSE(PeekMessageW(&message, parent, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(s->settings.zoom, 5);

    releaseViewer(s, true);
    DestroyWindow(parent);
    mergeIntoShared(saved, true, true);
}

}  // namespace
