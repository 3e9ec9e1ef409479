#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "clipboard_lock.h"
#include "expected_picture.h"
#include "lister_fixture.h"
#include "message_box_catcher.h"
#include "resource_counts.h"
#include "view/viewer_state.h"

namespace {

// Pairs each layout's bytes with the picture and border colour they must give, then opens them
// twice, at 1:1 and fitted. 22 and 4 are the margins that centre 256 x 192 in a 300 x 200 area.
TEST_F(Lister, EveryLayoutIsShownOneToOneAndFitted) {
    std::vector<uint8_t> bordered = steady(randomBytes(6913, 81));
    // The byte after the screen's 6912 picks the border: 3 leads to builtInPalette[3] below.
    bordered[6912] = 3;
    std::vector<uint8_t> snapshot = randomBytes(49179, 82);
    // In the snapshot the border is byte 26, the last of a 27-byte header, and the screen is the
    // first 6912 bytes after that header.
    snapshot[26] = 5;
    snapshot = steady(snapshot, 27);
    const std::vector<uint8_t> snapshotScreen(snapshot.begin() + 27, snapshot.begin() + 27 + 6912);
    // Two screens of 6912 bytes back to back, so steady() is applied once at each start.
    const std::vector<uint8_t> gigascreen = steady(steady(randomBytes(13824, 83)), 6912);
    const std::vector<uint8_t> standard = steady(randomBytes(6912, 84));
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<uint32_t> picture;
        // Null where the layout carries no border colour of its own.
        const uint32_t* border;
    } cases[] = {
        {"standard", standard, standardPicture(standard, 0, builtInPalette), nullptr},
        {"bordered", bordered, standardPicture(bordered, 0, builtInPalette), &builtInPalette[3]},
        {"Gigascreen", gigascreen, gigascreenPicture(gigascreen, builtInPalette), nullptr},
        {"snapshot", snapshot, standardPicture(snapshotScreen, 0, builtInPalette), &builtInPalette[5]},
    };
    for (const Case& c : cases) {
        HWND viewer = open(c.bytes);
        ASSERT_NE(viewer, nullptr) << c.name;
        EXPECT_EQ(GetParent(viewer), lister_);
        EXPECT_TRUE(GetWindowLongW(viewer, GWL_STYLE) & WS_VISIBLE);
        expectShown(painted(viewer), c.picture, 22, 4, 1, c.border, c.name);
        DestroyWindow(viewer);
        viewer = open(c.bytes, lcp_fittowindow, 512, 384);  // fitted: twice the size
        expectShown(painted(viewer), c.picture, 0, 0, 2, c.border, c.name);
        DestroyWindow(viewer);
    }
    // A multicolour file is shown too (its pixels are the decoders' tests).
    std::vector<uint8_t> multicolour(12288, 0);
    // Attribute 0x10 is paper 2 with ink 0. With no pixel bit set every cell shows its paper, so
    // opposite corners of the picture, (22, 4) and (22 + 255, 4 + 191), must match.
    std::fill(multicolour.begin() + 6144, multicolour.end(), 2 << 3);
    HWND viewer = open(multicolour);
    ASSERT_NE(viewer, nullptr);
    const BitmapPixels grey = painted(viewer);
    EXPECT_EQ(grey.at(22, 4), grey.at(277, 195));
    DestroyWindow(viewer);
    // The other layouts each decoded once through the module, where the host's
    // stack alignment holds (their pixels are the decoders' tests).
    for (size_t size : {size_t(6144), size_t(18432), size_t(131103)}) {
        viewer = open(randomBytes(size, 98));
        ASSERT_NE(viewer, nullptr) << size;
        const BitmapPixels shown = painted(viewer);
        std::set<uint32_t> colours;
        // Scans the picture's own area only: a blank frame would give one colour, and the margin
        // must not add a second.
        for (int y = 4; y < 196; ++y)
            for (int x = 22; x < 278; ++x) colours.insert(shown.at(x, y));
        EXPECT_GE(colours.size(), 2u) << size;
        DestroyWindow(viewer);
    }
}

// Each toggle is switched off again before the next is tried, so a difference can come only from
// the key just sent.
TEST_F(Lister, KeysChangeWhatIsPainted) {
    const std::vector<uint8_t> screen = steady(randomBytes(6912, 85));
    HWND viewer = open(screen);
    const BitmapPixels plain = painted(viewer);
    // Case counts: 'b' would open the save dialog.
    SendMessageW(viewer, WM_CHAR, 'B', 0);  // nothing
    EXPECT_EQ(painted(viewer).pixels, plain.pixels);
    SendMessageW(viewer, WM_CHAR, 'i', 0);
    expectShown(painted(viewer), standardPicture(screen, 0, builtInPalette, false, true), 22, 4, 1, nullptr, "i");
    SendMessageW(viewer, WM_CHAR, 'i', 0);
    SendMessageW(viewer, WM_CHAR, 'I', 0);  // every cell bwattr 7
    expectShown(painted(viewer), standardPicture(screen, 0, builtInPalette, false, false, 7), 22, 4, 1, nullptr, "I");
    SendMessageW(viewer, WM_CHAR, 'I', 0);
    EXPECT_EQ(painted(viewer).pixels, plain.pixels);
    SendMessageW(viewer, WM_CHAR, 'u', 0);  // smoothing
    EXPECT_NE(painted(viewer).pixels, plain.pixels);
    SendMessageW(viewer, WM_CHAR, 'u', 0);
    SendMessageW(viewer, WM_CHAR, '+', 0);  // zoom 5: 320 x 240, larger than the window
    EXPECT_NE(painted(viewer).pixels, plain.pixels);
    // '+' took the zoom from 4 to 5, the first '-' takes it back to 4, and the second leaves it at
    // 4.
    SendMessageW(viewer, WM_CHAR, '-', 0);
    SendMessageW(viewer, WM_CHAR, '-', 0);  // stops at 1:1
    EXPECT_EQ(painted(viewer).pixels, plain.pixels);
    DestroyWindow(viewer);
}

TEST_F(Lister, NothingHappensBeforeTheFirstPaint) {
    std::vector<uint8_t> screen = randomBytes(6912, 86);
    // With all cells flashing, a tick that counted would swap ink and paper all over, and a key
    // that counted would invert; the first paint must show neither.
    for (size_t i = 6144; i < 6912; ++i) screen[i] |= 0x80;  // all flashing
    HWND viewer = open(screen);
    SendMessageW(viewer, WM_CHAR, 'i', 0);
    SendMessageW(viewer, WM_TIMER, 1, 0);
    // 0 chooses nothing in contextMenu(); the other numbers are items counted from 1.
    const SeenMenu menu = contextMenu(viewer, 0, MAKELPARAM(10, 10));
    EXPECT_FALSE(menu.shown);
    expectShown(painted(viewer), standardPicture(screen, 0, builtInPalette), 22, 4, 1, nullptr, "first paint");
    DestroyWindow(viewer);
}

TEST_F(Lister, TheFlashTimerFlipsFlashingCells) {
    reloadWithConfig("[mirel]\r\nzoom=4\r\nflashrate=40\r\n");
    std::vector<uint8_t> screen = steady(randomBytes(6912, 87));
    // Flash (bit 7) goes on the even cells only, so cells 0 and 2 must change while cell 1 between
    // them stays.
    for (size_t i = 6144; i < 6912; i += 2) screen[i] |= 0x80;
    HWND viewer = open(screen);
    // The last argument asks for the phase in which flashing cells have ink and paper swapped.
    const std::vector<uint32_t> second = standardPicture(screen, 0, builtInPalette, true);
    bool flipped = false;
    // The moment of the tick is not known, so the window is painted repeatedly until the second
    // phase is caught, at most 100 times.
    for (int tries = 0; tries < 100 && !flipped; ++tries) {
        pump(10);
        const BitmapPixels now = painted(viewer);
        // Samples the top-left pixel of the first three cells: window x 22, 30 and 38 are picture
        // x 0, 8 and 16.
        flipped = now.at(22, 4) == second[0] && now.at(22 + 8, 4) == second[8] && now.at(22 + 16, 4) == second[16];
    }
    EXPECT_TRUE(flipped);
    DestroyWindow(viewer);
}

// The marks in a result are those the menu had when it opened, before the chosen item ran: Invert
// is unmarked in the call that chooses it and marked in the next one.
TEST_F(Lister, MenuCommandsChecksAndPlaces) {
    const std::vector<uint8_t> screen = steady(randomBytes(6912, 88));
    HWND viewer = open(screen);
    const BitmapPixels plain = painted(viewer);
    SeenMenu menu = contextMenu(viewer, 3, MAKELPARAM(50, 60));  // Invert
    ASSERT_TRUE(menu.shown);
    const std::vector<std::wstring> order = {L"Smooth filter\tU", L"Zoom filter\tShift+U", L"&Invert\tI",
                                             L"&Attributes\tShift+I", L"Zoom\tNum +/-", L"Save &BMP...\tB",
                                             L"&Config...", L"&Multicolour in colour\tM",
                                             L"&Fit to window\tDouble-click", L"&Copy\tCtrl+C"};
    EXPECT_EQ(menu.items, order);
    EXPECT_EQ(menu.checks, (std::vector<bool>{false, false, false, true, false, false, false, false, false, false}));
    EXPECT_EQ(menu.rect.left, 50);
    EXPECT_EQ(menu.rect.top, 60);
    expectShown(painted(viewer), standardPicture(screen, 0, builtInPalette, false, true), 22, 4, 1, nullptr, "Invert");
    menu = contextMenu(viewer, 5, MAKELPARAM(50, 60));  // Zoom: nothing
    EXPECT_EQ(menu.checks, (std::vector<bool>{false, false, true, true, false, false, false, false, false, false}));
    expectShown(painted(viewer), standardPicture(screen, 0, builtInPalette, false, true), 22, 4, 1, nullptr, "Zoom");

    // From the keyboard: at the window's centre. A second viewer keeps its own marks.
    MoveWindow(viewer, 100, 80, 300, 200, TRUE);
    // Windows gives -1, -1 as the position when the menu is asked for from the keyboard. The menu
    // is placed in screen coordinates, so the expected centre comes from GetWindowRect, not from
    // the numbers given to MoveWindow.
    menu = contextMenu(viewer, 0, MAKELPARAM(-1, -1));
    RECT r;
    GetWindowRect(viewer, &r);
    EXPECT_EQ(menu.rect.left, (r.left + r.right) / 2);
    EXPECT_EQ(menu.rect.top, (r.top + r.bottom) / 2);
    HWND other = open(screen);
    // Without this first paint the second viewer would show no menu.
    painted(other);
    menu = contextMenu(other, 0, MAKELPARAM(50, 60));
    EXPECT_FALSE(menu.checks[2]) << "the other window is not inverted";
    // Asked again after the other window's menu: the menu is shared, so its marks have to be set
    // anew for the window it opens on.
    menu = contextMenu(viewer, 0, MAKELPARAM(50, 60));
    EXPECT_TRUE(menu.checks[2]);
    DestroyWindow(other);
    DestroyWindow(viewer);
}

// Each item does its own command, and the marks show both filters.
TEST_F(Lister, MenuItemsDoTheirOwnCommandsAndMarkTheFilters) {
    const std::vector<uint8_t> screen = steady(randomBytes(6912, 95));
    HWND viewer = open(screen);
    const BitmapPixels plain = painted(viewer);
    using Marks = std::vector<bool>;
    contextMenu(viewer, 1, MAKELPARAM(50, 60));  // Smooth filter
    EXPECT_NE(painted(viewer).pixels, plain.pixels) << "smoothed";
    // Each call does two jobs: its marks confirm the item chosen by the call before, and it runs
    // the next item.
    EXPECT_EQ(contextMenu(viewer, 2, MAKELPARAM(50, 60)).checks,  // Zoom filter
              (Marks{true, false, false, true, false, false, false, false, false, false}));
    EXPECT_EQ(contextMenu(viewer, 4, MAKELPARAM(50, 60)).checks,  // Attributes
              (Marks{true, true, false, true, false, false, false, false, false, false}));
    EXPECT_EQ(contextMenu(viewer, 0, MAKELPARAM(50, 60)).checks,
              (Marks{true, true, false, false, false, false, false, false, false, false}));
    SendMessageW(viewer, WM_CHAR, 'U', 0);  // Shift+U: the zoom filter off again
    SendMessageW(viewer, WM_CHAR, 'u', 0);
    EXPECT_EQ(contextMenu(viewer, 0, MAKELPARAM(50, 60)).checks,
              (Marks{false, false, false, false, false, false, false, false, false, false}));
    expectShown(painted(viewer), standardPicture(screen, 0, builtInPalette, false, false, 7), 22, 4, 1, nullptr,
                "attributes off");
    {
        // The catcher must be in place before the item is chosen, since the save dialog has to be
        // answered before contextMenu() can return.
        std::vector<CaughtBox> boxes;
        MessageBoxCatcher catcher(boxes);  // confirms the save dialog with its proposed name
        contextMenu(viewer, 6, MAKELPARAM(50, 60));  // Save BMP...
    }
    // 118 bytes of headers and palette (14 + 40 + 16 * 4) plus 192 rows of 256 / 2 bytes: 118 +
    // 24576 = 24694.
    EXPECT_EQ(readBytes(temp_.path(L"screen.bmp")).size(), 24694u);
    DestroyWindow(viewer);
}

// The way back to a fitted picture without a key: the menu's "Fit to
// window" and a double-click switch fitting on and off in this view, the
// zoom kept; the host is told nothing (it would save its fit option).
TEST_F(Lister, FitToWindowFromTheMenuAndByDoubleClick) {
    reloadWithConfig("[mirel]\r\nzoom=12\r\nborder=-17\r\n");
    const std::vector<uint8_t> screen = steady(randomBytes(6912, 96));
    const std::vector<uint32_t> picture = standardPicture(screen, 0, builtInPalette);
    HWND viewer = open(screen, 0, 512, 384);
    expectShown(painted(viewer), picture, -128, -96, 3, nullptr, "zoom 3:1");
    SeenMenu menu = contextMenu(viewer, 9, MAKELPARAM(50, 60));  // Fit to window
    EXPECT_FALSE(menu.checks[8]);
    expectShown(painted(viewer), picture, 0, 0, 2, nullptr, "fitted from the menu");
    menu = contextMenu(viewer, 9, MAKELPARAM(50, 60));
    EXPECT_TRUE(menu.checks[8]);
    expectShown(painted(viewer), picture, -128, -96, 3, nullptr, "the zoom again from the menu");
    SendMessageW(viewer, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 10));
    expectShown(painted(viewer), picture, 0, 0, 2, nullptr, "fitted by a double-click");
    SendMessageW(viewer, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 10));
    expectShown(painted(viewer), picture, -128, -96, 3, nullptr, "the zoom again by a double-click");
    pump(20);
    EXPECT_EQ(GetWindowLongPtrW(lister_, GWLP_USERDATA), 0) << "nothing posted to the host";
    DestroyWindow(viewer);
    EXPECT_EQ(configValue(L"fitToWindow"), L"<none>") << "no fit option saved";
}

// A zoom key (as the host delivers it: the key, then its character) and a
// Ctrl+wheel notch zoom the open view only, whether the host's flags or the
// window's own option fit it: nothing is posted to the host, whose saved
// fit option would otherwise open every later file zoomed, and Mirel's own
// option stays as saved. The zoom is remembered for views that open unfitted.
TEST_F(Lister, ZoomKeysZoomTheOpenViewOnly) {
    const std::vector<uint8_t> screen = steady(randomBytes(6912, 97));
    const std::vector<uint32_t> picture = standardPicture(screen, 0, builtInPalette);
    struct Case {
        const char* name;
        const wchar_t* fitToWindow;  // Mirel's own option, as saved
        int flags;                   // the host's
        int unfittedLeft, unfittedTop, unfittedFactor;  // a view that the host does not fit
    } cases[] = {
        {"the host fits", L"0", lcp_fittowindow, -256, -192, 4},
        {"the host fits larger only", L"0", lcp_fittowindow | lcp_fitlargeronly, -256, -192, 4},
        {"Mirel's own option fits", L"2", 0, 0, 0, 2},
    };
    for (const Case& c : cases) {
        const std::wstring fit(c.fitToWindow);
        // At 3:1 the picture is too large for the window, so "larger only" fits it too.
        reloadWithConfig("[mirel]\r\nzoom=12\r\ncrispZoom=1\r\nborder=-17\r\nfitToWindow=" +
                         std::string(fit.begin(), fit.end()) + "\r\n");
        SetWindowLongPtrW(lister_, GWLP_USERDATA, 0);
        HWND viewer = open(screen, c.flags, 512, 384);
        expectShown(painted(viewer), picture, 0, 0, 2, nullptr, c.name);
        EXPECT_EQ(pressKey(viewer, VK_ADD), 1) << c.name << ": handled, so a host that asks leaves it alone";
        SendMessageW(viewer, WM_CHAR, '+', 0);
        expectShown(painted(viewer), picture, -128, -96, 3, nullptr, c.name);
        SendMessageW(viewer, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, WHEEL_DELTA), MAKELPARAM(256, 192));
        expectShown(painted(viewer), picture, -256, -192, 4, nullptr, c.name);
        pump(20);
        EXPECT_EQ(GetWindowLongPtrW(lister_, GWLP_USERDATA), 0) << c.name << ": nothing posted to the host";
        DestroyWindow(viewer);
        EXPECT_EQ(configValue(L"fitToWindow"), fit) << c.name << ": the saved option stays";
        EXPECT_EQ(configValue(L"zoom"), L"16") << c.name << ": the zoom is remembered";
        viewer = open(screen, c.flags, 512, 384);
        expectShown(painted(viewer), picture, 0, 0, 2, nullptr, c.name);
        DestroyWindow(viewer);
        viewer = open(screen, 0, 512, 384);
        expectShown(painted(viewer), picture, c.unfittedLeft, c.unfittedTop, c.unfittedFactor, nullptr, c.name);
        DestroyWindow(viewer);
    }
}

// A multicolour file whose rows are all alike, so that every layout reads
// it the same: greys by default; in colour from the configuration, the key
// (this view only) and the menu; thumbnails follow the configuration.
TEST_F(Lister, MulticolourInColourFromTheConfigurationTheKeyAndTheMenu) {
    std::vector<uint8_t> file = randomBytes(12288, 131);
    // Copies the first 32-byte row of each 6144-byte half through the rest of that half: byte 40
    // takes byte 8, byte 6200 takes byte 6168. Bit 7 is cleared in the attribute half so that
    // nothing flashes.
    for (unsigned i = 32; i < 12288; ++i) file[i] = file[(i / 6144) * 6144 + i % 32] & (i >= 6144 ? 0x7F : 0xFF);
    for (unsigned c = 0; c < 32; ++c) file[6144 + c] &= 0x7F;
    std::vector<uint32_t> colour(256 * 192), grey(256 * 192);
    for (unsigned y = 0; y < 192; ++y)
        for (unsigned x = 0; x < 256; ++x) {
            // The leftmost of eight pixels is the highest bit, so x = 10 tests 0x80 >> 2 in byte
            // 1.
            const uint8_t index = expectedIndex(file[x / 8] & (0x80 >> x % 8), file[6144 + x / 8], false, false);
            colour[y * 256 + x] = builtInPalette[index];
            const uint32_t c = builtInPalette[index];
            // Weights the three channels 1, 2 and 4, adds 3 before dividing by 7 to round to the
            // nearest, and copies the result into all three bytes by the multiplication: 0x0000FF
            // gives (255 + 3) / 7 = 36, hence 0x242424.
            grey[y * 256 + x] = ((c & 0xFF) + 2 * (c >> 16 & 0xFF) + 4 * (c >> 8 & 0xFF) + 3) / 7 * 0x010101u;
        }
    HWND viewer = open(file);
    expectShown(painted(viewer), grey, 22, 4, 1, nullptr, "greys");
    EXPECT_EQ(pressKey(viewer, 'M'), 1);
    SendMessageW(viewer, WM_CHAR, 'm', 0);
    expectShown(painted(viewer), colour, 22, 4, 1, nullptr, "the key");
    // Still marked here, as the key left colour on; the chosen command then switches it off.
    SeenMenu menu = contextMenu(viewer, 8, MAKELPARAM(50, 60));  // Multicolour in colour
    EXPECT_TRUE(menu.checks[7]);
    expectShown(painted(viewer), grey, 22, 4, 1, nullptr, "the menu");
    DestroyWindow(viewer);
    EXPECT_EQ(configValue(L"multicolorInColor"), L"<none>") << "the key changes this view only";

    reloadWithConfig("[mirel]\r\nzoom=4\r\nmulticolorInColor=1\r\n");
    viewer = open(file);
    expectShown(painted(viewer), colour, 22, 4, 1, nullptr, "the configuration");
    EXPECT_TRUE(contextMenu(viewer, 0, MAKELPARAM(50, 60)).checks[7]);
    DestroyWindow(viewer);
    // open() left its bytes in this file, so the thumbnail is made from the same picture.
    std::wstring path = temp_.path(L"screen.bin");
    HBITMAP thumbnail = get<PreviewFn>("ListGetPreviewBitmapW")(path.data(), 256, 192, nullptr, 0);
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(readBitmap(thumbnail).pixels, colour) << "the thumbnail";
    // The returned bitmap belongs to the caller.
    DeleteObject(thumbnail);
}

// Pictures of other sizes go through the frame, painting and the BMP export
// whole: a border screen (384 x 304) and Timex hi-res (512 x 384) at 1:1.
TEST_F(Lister, PicturesOfOtherSizesAreShownAndSavedWhole) {
    const std::vector<uint8_t> screen = steady(randomBytes(6912, 133));
    const std::vector<uint32_t> inner = standardPicture(screen, 0, builtInPalette);
    std::vector<uint8_t> bsc = screen;
    // 4224 bytes of 16 pixels each: 64 lines of 24 above the screen, 48 of 24 below and 192 of 8
    // beside it, 1536 + 1152 + 1536. 0x0A holds 2 in its low three bits and 1 in the next three.
    bsc.resize(6912 + 4224, 0x0A);  // every border byte: red left, blue right
    std::vector<uint8_t> hiRes = randomBytes(12289, 134);
    hiRes[12288] = 0x38;  // ink 7, paper 0
    const struct {
        const char* name;
        const std::vector<uint8_t>& bytes;
        int width, height;
        std::function<uint32_t(int, int)> pixel;
    } cases[] = {
        {"border screen", bsc, 384, 304,
         [&](int x, int y) {
             if (x >= 64 && x < 320 && y >= 64 && y < 256) return inner[(y - 64) * 256 + x - 64];
             return builtInPalette[x % 16 < 8 ? 2 : 1];
         }},
        {"Timex hi-res", hiRes, 512, 384,
         [&](int x, int y) {
             const unsigned c = x / 16, line = y / 2;
             const uint8_t byte = hiRes[(x % 16 < 8 ? 0 : 6144) + displayOffset(c * 8, line)];
             // Both colours are taken from the upper eight entries: ink 7 as 15, paper 0 as 8.
             return builtInPalette[(byte >> (7 - x % 8)) & 1 ? 15 : 8];
         }},
    };
    for (const auto& c : cases) {
        // 8 and 6 pixels more than the picture leave margins of 4 and 3 once it is centred.
        HWND viewer = open(c.bytes, 0, c.width + 8, c.height + 6);
        const BitmapPixels got = painted(viewer);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                ASSERT_EQ(got.at(x + 4, y + 3), c.pixel(x, y)) << c.name << " at " << x << "," << y;
        {
            std::vector<CaughtBox> boxes;
            MessageBoxCatcher catcher(boxes);  // confirms the save dialog with its proposed name
            SendMessageW(viewer, WM_CHAR, 'b', 0);
        }
        const std::vector<uint8_t> saved = readBytes(temp_.path(L"screen.bmp"));
        // Two pixels share a byte, and both widths give rows that are multiples of 4 bytes (192
        // and 256), so no padding enters: the border screen takes 118 + 192 * 304 = 58486.
        ASSERT_EQ(saved.size(), 118u + size_t(c.width) / 2 * c.height) << c.name;
        // A BMP stores its width at offset 18 and its height at 22, low byte first; two bytes are
        // enough for these sizes.
        EXPECT_EQ(saved[18] | saved[19] << 8, c.width);
        EXPECT_EQ(saved[22] | saved[23] << 8, c.height);
        // Removed so that the next round can neither meet an existing file in the save dialog nor
        // read this one as its own.
        DeleteFileW(temp_.path(L"screen.bmp").c_str());
        DestroyWindow(viewer);
    }
}

// Attributes off: every cell takes bwattr, here flashing white on black. The
// border is chosen again (black, not the picture's blue) and the flash timer
// starts, as it must for cells that flash only now.
TEST_F(Lister, ShiftIChoosesTheBorderAgainAndStartsTheFlashTimer) {
    // 135 is 0x87: flash, paper 0 and ink 7.
    reloadWithConfig("[mirel]\r\nzoom=4\r\nborder=-17\r\nflashrate=40\r\nbwattr=135\r\n");
    std::vector<uint8_t> screen(6912, 0);
    std::fill(screen.begin() + 6144, screen.end(), 0x0F);  // blue paper, white ink, no flash
    HWND viewer = open(screen);
    EXPECT_EQ(painted(viewer).at(0, 0), builtInPalette[1]);
    SendMessageW(viewer, WM_CHAR, 'I', 0);
    bool black = false, white = false;
    // Both phases must turn up at the same picture pixel. Its bit is 0, so it shows paper 0 in one
    // phase and ink 7 in the other, while the border must stay black in every round.
    for (int tries = 0; tries < 100 && !(black && white); ++tries) {
        pump(10);
        const BitmapPixels now = painted(viewer);
        EXPECT_EQ(now.at(0, 0), builtInPalette[0]) << "the border";
        black |= now.at(22, 4) == builtInPalette[0];
        white |= now.at(22, 4) == builtInPalette[7];
    }
    EXPECT_TRUE(black && white) << "the picture flashes";
    DestroyWindow(viewer);
}

TEST_F(Lister, TheSharedMenuIsDestroyedWhenTheModuleIsUnloaded) {
    HWND viewer = open(steady(randomBytes(6912, 96)));
    painted(viewer);
    // Only the handle is kept: the menu has to outlive the viewer window and go with the module.
    const HMENU menu = contextMenu(viewer, 0, MAKELPARAM(50, 60)).handle;
    DestroyWindow(viewer);
    ASSERT_TRUE(IsMenu(menu));
    FreeLibrary(module_);
    // The handle is no longer valid after FreeLibrary, so the fixture must not find it.
    module_ = nullptr;
    EXPECT_FALSE(IsMenu(menu));
}

// Whatever the user's smoothing, a thumbnail shows the plain picture, and
// the host's thumbnail thread never gets a message box.
TEST_F(Lister, ThumbnailsAreNeverSmoothed) {
    reloadWithConfig("[mirel]\r\nzoom=4\r\nfilterSmooth=1\r\n");
    const std::vector<uint8_t> screen = steady(randomBytes(6912, 97));
    const std::vector<uint32_t> picture = standardPicture(screen, 0, builtInPalette);
    HWND viewer = open(screen);
    const BitmapPixels shown = painted(viewer);
    // Rests on the seed: the sampled pixel, (100, 100) in the picture, must be one that smoothing
    // alters.
    EXPECT_NE(shown.at(22 + 100, 4 + 100), picture[100 * 256 + 100]) << "the viewer smooths";
    DestroyWindow(viewer);
    // Carries input and result through the single void pointer, since a lambda with captures does
    // not convert to the plain function pointer runOnCatchingThread() takes. It may live on this
    // stack because that call returns only after the thread has ended.
    struct Request {
        PreviewFn preview;
        std::wstring path;
        BitmapPixels pixels;
    } request{get<PreviewFn>("ListGetPreviewBitmapW"), temp_.path(L"screen.bin"), {}};
    const ThreadOutcome outcome = runOnCatchingThread(
        [](void* context) {
            auto& r = *static_cast<Request*>(context);
            HBITMAP bitmap = r.preview(r.path.data(), 256, 192, nullptr, 0);
            r.pixels = readBitmap(bitmap);
            DeleteObject(bitmap);
        },
        &request);
    EXPECT_TRUE(outcome.boxes.empty());
    ASSERT_EQ(request.pixels.pixels.size(), picture.size());
    EXPECT_EQ(request.pixels.pixels, picture);
}

TEST_F(Lister, APreviewFromTheOptionsDialogRepaintsInItsPalette) {
    reloadWithConfig("[mirel]\r\nzoom=4\r\n[palette_grey]\r\n0=000000\r\n1=111111\r\n2=222222\r\n3=333333\r\n"
                     "4=444444\r\n5=555555\r\n6=666666\r\n7=777777\r\n8=888888\r\n9=999999\r\nA=AAAAAA\r\nB=BBBBBB\r\n"
                     "C=CCCCCC\r\nD=DDDDDD\r\nE=EEEEEE\r\nF=FFFFFF\r\n");
    const std::vector<uint8_t> screen = steady(randomBytes(6912, 92));
    HWND viewer = open(screen);
    const BitmapPixels plain = painted(viewer);
    BitmapPixels previewed;
    // Runs while the options dialog is open. CB_SETCURSEL sends no notification of its own, so
    // CBN_SELCHANGE is sent by hand, and the viewer is painted before Cancel puts the old palette
    // back.
    std::function<void(HWND)> script = [&](HWND dialog) {
        HWND list = GetDlgItem(dialog, 1033);
        SendMessageW(list, CB_SETCURSEL, 1, 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1033, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        previewed = painted(viewer);
        SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    };
    dialogScript = &script;
    // The timer must exist before the menu call, which blocks in the dialog; the dialog's own
    // message loop then dispatches it.
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, answerDialog);
    contextMenu(viewer, 7, MAKELPARAM(50, 60));  // Config...
    KillTimer(nullptr, timer);
    EXPECT_EQ(dialogScript, nullptr) << "the dialog never came up";
    // The pointer refers to a local of this test and must not outlast it.
    dialogScript = nullptr;
    uint32_t grey[16];
    // Matches the [palette_grey] section above: entry 10 is 0xAAAAAA.
    for (uint32_t i = 0; i < 16; ++i) grey[i] = 0x111111u * i;
    expectShown(previewed, standardPicture(screen, 0, grey), 22, 4, 1, nullptr, "previewed");
    EXPECT_EQ(painted(viewer).pixels, plain.pixels) << "Cancel";
    DestroyWindow(viewer);
}

TEST_F(Lister, ClosingWritesTheViewKeysOnlyAfterViewChanges) {
    HWND viewer = open(steady(randomBytes(6912, 89)));
    painted(viewer);
    SendMessageW(viewer, WM_CHAR, 'i', 0);
    SendMessageW(viewer, WM_CHAR, 'I', 0);
    DestroyWindow(viewer);
    EXPECT_EQ(configValue(L"filterSmooth"), L"<none>") << "invert and attributes are not saved";
    // One of these keys is enough to make closing write the filter settings. The file is written
    // afresh each round, so those settings are absent at the start. '+' has to stay last, because
    // the check after the loop reads the zoom it leaves, 4 + 1 = 5.
    for (wchar_t key : {L'u', L'U', L'+'}) {
        writeConfig("[mirel]\r\nzoom=4\r\n");
        viewer = open(steady(randomBytes(6912, 89)));
        painted(viewer);
        SendMessageW(viewer, WM_CHAR, key, 0);
        DestroyWindow(viewer);
        EXPECT_NE(configValue(L"filterSmooth"), L"<none>") << char(key);
        EXPECT_NE(configValue(L"filterZoom"), L"<none>") << char(key);
        EXPECT_NE(configValue(L"zoom"), L"<none>") << char(key);
    }
    EXPECT_EQ(configValue(L"zoom"), L"5");
}

TEST_F(Lister, SendCommandAppliesTheHostsFitFlags) {
    const std::vector<uint8_t> screen = steady(randomBytes(6912, 90));
    HWND viewer = open(screen, lcp_fittowindow | lcp_fitlargeronly, 512, 384);  // larger only: 1:1
    const std::vector<uint32_t> picture = standardPicture(screen, 0, builtInPalette);
    expectShown(painted(viewer), picture, 128, 96, 1, nullptr, "larger only");
    {
        ClipboardLock turn;  // command 1 is lc_copy: its parameter means nothing
        EXPECT_EQ(sendCommand_(viewer, 1, lcp_fittowindow), 0);  // not lc_newparams: ignored
    }
    expectShown(painted(viewer), picture, 128, 96, 1, nullptr, "ignored");
    EXPECT_EQ(sendCommand_(viewer, lc_newparams, lcp_fittowindow), 0);
    expectShown(painted(viewer), picture, 0, 0, 2, nullptr, "fit");
    HWND stranger = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 5, 5, lister_, nullptr, nullptr, nullptr);
    EXPECT_EQ(sendCommand_(stranger, lc_newparams, lcp_fittowindow), 0);  // user data 0: no record
    // A zoom key while the host fits: fitting off in this view, the host
    // not told; its flags, sent again, decide again.
    const BitmapPixels fitted = painted(viewer);
    SendMessageW(viewer, WM_CHAR, '+', 0);
    EXPECT_NE(painted(viewer).pixels, fitted.pixels) << "zoomed";
    pump(20);
    EXPECT_EQ(GetWindowLongPtrW(lister_, GWLP_USERDATA), 0) << "nothing posted to the host";
    EXPECT_EQ(sendCommand_(viewer, lc_newparams, lcp_fittowindow), 0);
    expectShown(painted(viewer), picture, 0, 0, 2, nullptr, "the host's flags again");
    DestroyWindow(viewer);
}

// Three loads fail but only two speak: the absent file gives the system's text for error 2 and the
// ANSI entry point asks for a newer host, while 6914 bytes, a size that fits no layout, return
// null silently.
TEST_F(Lister, FilesItCannotShow) {
    std::vector<CaughtBox> boxes;
    HWND missing, unknown, ansi;
    {
        MessageBoxCatcher catcher(boxes);
        std::wstring absent = temp_.path(L"absent.scr");
        missing = listLoad_(lister_, absent.data(), 0);
        unknown = open(std::vector<uint8_t>(6914, 0));
        char path[] = "C:\\screen.scr";
        ansi = get<ListLoadFn>("ListLoad")(lister_, path, 0);
    }
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(unknown, nullptr);
    EXPECT_EQ(ansi, nullptr);
    // ASSERT, because the lines below index both entries.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, systemText(2));
    EXPECT_EQ(boxes[0].owner, lister_);
    EXPECT_EQ(boxes[1].text, L"Total Commander version 7.50 or later is REQUIRED");
    EXPECT_EQ(boxes[1].caption, L"Mirel plugin");
}

// A paint that fails tells the user and closes the Lister window. The test
// reaches the viewer's record through the window's user data, as the
// window procedure does, and marks its frame as one that failed.
TEST_F(Lister, AFailedPaintIsShownAndClosesTheLister) {
    HWND viewer = open(steady(randomBytes(6912, 93)));
    auto* record = reinterpret_cast<ViewerState*>(GetWindowLongPtrW(viewer, GWLP_USERDATA));
    ASSERT_NE(record, nullptr);
    // Set before any paint, so that the WM_PAINT which UpdateWindow() sends at once meets the
    // failed frame.
    record->frameState = frameUnavailable;
    std::vector<CaughtBox> boxes;
    {
        MessageBoxCatcher catcher(boxes);
        UpdateWindow(viewer);
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Error painting window.");
    EXPECT_EQ(boxes[0].caption, L"Mirel plugin");
    EXPECT_EQ(boxes[0].owner, lister_) << "owned by the viewer, whose top-level window owns it";
    EXPECT_FALSE(IsWindow(lister_)) << "the Lister window is closed";
    // The viewer is a child and goes down with its parent, so the test does not destroy it itself.
    EXPECT_FALSE(IsWindow(viewer));
}

// 'b' saves through the system's save dialog, here confirmed as proposed:
// the viewed file's name with ".bmp", beside it.
TEST_F(Lister, TheBKeySavesTheShownPictureAsBmp) {
    HWND viewer = open(steady(randomBytes(6912, 94)));
    painted(viewer);
    SendMessageW(viewer, WM_CHAR, 'i', 0);
    std::vector<CaughtBox> boxes;
    {
        MessageBoxCatcher catcher(boxes);  // confirms the save dialog with its proposed name
        SendMessageW(viewer, WM_CHAR, 'b', 0);
    }
    const std::vector<uint8_t> saved = readBytes(temp_.path(L"screen.bmp"));
    ASSERT_EQ(saved.size(), 24694u);
    // Offset 28 is the bit count: 14 bytes of file header and 14 more into the info header.
    EXPECT_EQ(saved[28], 4) << "4 bits per pixel";
    DestroyWindow(viewer);
}

// The count above must see each kind of leak.
TEST_F(Lister, TheResourceCountSeesLeaks) {
    // One window, one kernel handle and one GDI object are added, so each count must rise by
    // exactly one and return to this start after the release.
    const Resources before = resourcesNow(lister_);
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 5, 5, lister_, nullptr, nullptr, nullptr);
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HBRUSH brush = CreateSolidBrush(0);
    const Resources leaked = resourcesNow(lister_);
    EXPECT_EQ(leaked.windows, before.windows + 1);
    EXPECT_EQ(leaked.handles, before.handles + 1);
    EXPECT_EQ(leaked.gdi, before.gdi + 1);
    DestroyWindow(window);
    CloseHandle(event);
    DeleteObject(brush);
    EXPECT_TRUE(resourcesNow(lister_) == before);
}

}  // namespace
