// Moving a picture larger than the window, the keys the viewer marks as its
// own, the wheel, and copying the shown picture: as a user sees them.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "clipboard_lock.h"
#include "expected_picture.h"
#include "lister_fixture.h"
#include "message_box_catcher.h"

namespace {

void wheel(HWND viewer, UINT message, int delta, WORD keys, POINT client) {
    ClientToScreen(viewer, &client);
    SendMessageW(viewer, message, MAKEWPARAM(keys, delta), MAKELPARAM(client.x, client.y));
}

std::string config(int zoom, bool crisp = false) {
    return "[mirel]\r\nzoom=" + std::to_string(zoom) + "\r\nborder=-17\r\nflashrate=320\r\ncrispZoom=" +
           (crisp ? "1" : "0") + "\r\n";
}

// Keys and a drag at 1:1 and 3:1; each row is where the picture's top left
// corner is afterwards (the arrows move the view, so the picture goes the
// other way; Home shows its top left corner, End its bottom right).
TEST_F(Lister, KeysAndDragsMoveALargerPicture) {
    const std::vector<uint8_t> screen = steady(randomBytes(6912, 120));
    const std::vector<uint32_t> picture = standardPicture(screen, 0, builtInPalette);
    struct Move {
        WPARAM key;  // 0: a drag by (10, 7)
        int x, y;
    };
    struct Case {
        int zoom, width, height;
        int x, y;  // centred
        std::vector<Move> moves;
    } cases[] = {
        {4, 200, 150, -28, -21,
         {{VK_RIGHT, -56, -21}, {VK_DOWN, -56, -42}, {VK_LEFT, -24, -42}, {VK_UP, -24, -10},
          {VK_HOME, 0, 0}, {VK_END, -56, -42}, {0, -46, -35}}},
        {12, 300, 200, -234, -188,
         {{VK_RIGHT, -266, -188}, {VK_DOWN, -266, -220}, {VK_LEFT, -234, -220}, {VK_UP, -234, -188},
          {VK_HOME, 0, 0}, {VK_END, -468, -376}, {0, -458, -369}}},
    };
    for (const Case& c : cases) {
        reloadWithConfig(config(c.zoom));
        HWND viewer = open(screen, 0, c.width, c.height);
        const int factor = c.zoom / 4;
        expectShown(painted(viewer), picture, c.x, c.y, factor, nullptr, "centred");
        for (const Move& m : c.moves) {
            if (m.key) {
                EXPECT_EQ(pressKey(viewer, m.key), 1) << "key " << m.key << " is the viewer's";
            } else {
                SendMessageW(viewer, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 50));
                SendMessageW(viewer, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(55, 53));
                SendMessageW(viewer, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(60, 57));
                SendMessageW(viewer, WM_LBUTTONUP, 0, MAKELPARAM(60, 57));
                SendMessageW(viewer, WM_MOUSEMOVE, 0, MAKELPARAM(90, 90));  // released: moves nothing
            }
            const std::string what = "zoom " + std::to_string(c.zoom) + ", key " + std::to_string(m.key);
            expectShown(painted(viewer), picture, m.x, m.y, factor, nullptr, what.c_str());
        }
        DestroyWindow(viewer);
    }
}

// A host that runs its own command for a key the viewer answers with 0
// must leave the viewer's keys alone; the Lister's own keys stay the host's.
TEST_F(Lister, TheViewersKeysAreAnsweredAsHandled) {
    HWND viewer = open(steady(randomBytes(6912, 121)));  // 1:1 in 300 x 200: nothing to move
    EXPECT_EQ(pressKey(viewer, VK_ADD), 0) << "before the first paint nothing is the viewer's";
    painted(viewer);
    struct Case {
        WPARAM key;
        bool shift;
        LRESULT want;
    } cases[] = {
        {VK_ADD, false, 1},    {VK_SUBTRACT, false, 1}, {VK_OEM_PLUS, true, 1}, {VK_OEM_MINUS, false, 1},
        {'I', false, 1},       {'I', true, 1},          {'U', false, 1},       {'U', true, 1},
        {'B', false, 1},       {'M', false, 1},         {'M', true, 1},
        {VK_OEM_PERIOD, false, 0}, {VK_OEM_COMMA, false, 0},  // no other screens: the host's
        {'C', false, 0},       {'C', true, 0},          // only Ctrl+C copies
        {'B', true, 0},        {'N', false, 0},         {'Q', false, 0},       {VK_ESCAPE, false, 0},
        {VK_F5, false, 0},     {VK_OEM_PLUS, false, 0},  // '=' on this layout
        {VK_LEFT, false, 0},   {VK_HOME, false, 0},     // the picture fits: the host's (next file)
    };
    for (const Case& c : cases) EXPECT_EQ(pressKey(viewer, c.key, c.shift), c.want) << c.key << " shift " << c.shift;
    EXPECT_EQ(pressKey(viewer, 'M', false, false, true), 1) << "M with Caps Lock";
    ClipboardLock turn;
    EXPECT_EQ(pressKey(viewer, 'C', false, true), 1) << "Ctrl+C";
    DestroyWindow(viewer);
    // Fitted so that the picture fills the window's width exactly, or both
    // sides: it cannot move, and the arrows stay the host's.
    for (int height : {384, 500}) {
        viewer = open(steady(randomBytes(6912, 126)), lcp_fittowindow, 512, height);
        painted(viewer);
        for (WPARAM key : {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_HOME, VK_END})
            EXPECT_EQ(pressKey(viewer, key), 0) << key << " in 512 x " << height;
        DestroyWindow(viewer);
    }
}

// Zoom 8 (2:1) in 300 x 200 shows 512 x 384 at (-106, -92). The Lister
// stands away from the screen's origin, so that the wheel's screen
// coordinates are not the window's.
TEST_F(Lister, TheWheelScrollsAndCtrlWheelZoomsAboutThePointer) {
    reloadWithConfig(config(8, true));  // crisp: Ctrl+wheel goes to 3:1
    SetWindowPos(lister_, nullptr, 170, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const std::vector<uint8_t> screen = steady(randomBytes(6912, 122));
    const std::vector<uint32_t> picture = standardPicture(screen, 0, builtInPalette);
    HWND viewer = open(screen);
    expectShown(painted(viewer), picture, -106, -92, 2, nullptr, "centred");
    wheel(viewer, WM_MOUSEWHEEL, -WHEEL_DELTA, 0, {10, 10});  // down: what lies below comes up
    expectShown(painted(viewer), picture, -106, -156, 2, nullptr, "wheel down");
    // The picture's pixel (103, 103) under the pointer at (100, 50) stays there.
    wheel(viewer, WM_MOUSEWHEEL, WHEEL_DELTA, MK_CONTROL, {100, 50});
    expectShown(painted(viewer), picture, 100 - 103 * 3, 50 - 103 * 3, 3, nullptr, "Ctrl+wheel up");
    wheel(viewer, WM_MOUSEWHEEL, WHEEL_DELTA, MK_SHIFT, {10, 10});  // Shift: sideways, what lies left
    expectShown(painted(viewer), picture, -209 + 64, -259, 3, nullptr, "Shift+wheel up");
    wheel(viewer, WM_MOUSEHWHEEL, WHEEL_DELTA, 0, {10, 10});  // tilted right
    expectShown(painted(viewer), picture, -209, -259, 3, nullptr, "tilt right");
    wheel(viewer, WM_MOUSEWHEEL, -WHEEL_DELTA / 2, MK_CONTROL, {100, 50});  // half a notch: nothing yet
    expectShown(painted(viewer), picture, -209, -259, 3, nullptr, "half a notch");
    wheel(viewer, WM_MOUSEWHEEL, -WHEEL_DELTA / 2, MK_CONTROL, {100, 50});
    expectShown(painted(viewer), picture, 100 - 103 * 2, 50 - 103 * 2, 2, nullptr, "a whole notch down");
    // A touchpad's small deltas add up as the wheel's notches do.
    for (int i = 0; i < 12; ++i) wheel(viewer, WM_MOUSEWHEEL, 10, 0, {10, 10});
    expectShown(painted(viewer), picture, -106, -156 + 64, 2, nullptr, "twelve deltas of 10 up");
    for (int i = 0; i < 4; ++i) wheel(viewer, WM_MOUSEWHEEL, 30, MK_SHIFT, {10, 10});
    expectShown(painted(viewer), picture, -106 + 64, -92, 2, nullptr, "four deltas of 30 with Shift");
    for (int i = 0; i < 60; ++i) wheel(viewer, WM_MOUSEHWHEEL, 1, 0, {10, 10});
    expectShown(painted(viewer), picture, -42 - 32, -92, 2, nullptr, "sixty deltas of 1 tilted right");
    // One message of two notches (a fast wheel): two whole steps, 2:1 to 4:1
    // about the picture's pixel (60, 60) under the pointer.
    wheel(viewer, WM_MOUSEWHEEL, 2 * WHEEL_DELTA, MK_CONTROL, {-74 + 120, -92 + 120});
    expectShown(painted(viewer), picture, 46 - 240, 28 - 240, 4, nullptr, "two notches in one message");
    DestroyWindow(viewer);
    EXPECT_EQ(configValue(L"zoom"), L"16");
}

// The clipboard's device-independent bitmap, as 0x00RRGGBB top row first.
std::vector<uint32_t> clipboardPicture(HWND owner, BITMAPINFOHEADER& header) {
    std::vector<uint32_t> pixels;
    if (!openClipboardPatiently(owner)) return pixels;
    if (HGLOBAL memory = GetClipboardData(CF_DIB)) {
        const auto* dib = static_cast<const uint8_t*>(GlobalLock(memory));
        std::memcpy(&header, dib, sizeof header);
        const auto* palette = reinterpret_cast<const uint32_t*>(dib + header.biSize);
        const uint8_t* rows = dib + header.biSize + 4 * (header.biClrUsed ? header.biClrUsed : 1u << header.biBitCount);
        const int stride = (header.biWidth * header.biBitCount + 31) / 32 * 4;
        for (int y = 0; y < header.biHeight; ++y)
            for (int x = 0; x < header.biWidth; ++x) {
                const uint8_t* row = rows + size_t(header.biHeight - 1 - y) * stride;
                const uint8_t index = header.biBitCount == 4 ? (row[x / 2] >> (x % 2 ? 0 : 4)) & 15 : row[x];
                pixels.push_back(palette[index] & 0xFFFFFF);
            }
        GlobalUnlock(memory);
    }
    CloseClipboard();
    return pixels;
}

// Text put on the clipboard by another program.
void putText(HWND owner) {
    ASSERT_TRUE(openClipboardPatiently(owner));
    EmptyClipboard();
    HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, 8);
    std::memcpy(GlobalLock(text), L"abc", 8);
    GlobalUnlock(text);
    SetClipboardData(CF_UNICODETEXT, text);
    CloseClipboard();
}

// Ctrl+C and the host's lc_copy: the picture as shown (here inverted), not
// smoothed, not zoomed, as the BMP export writes it, in place of what the
// clipboard held. Before the first paint there is nothing to copy, and the
// host is told so.
TEST_F(Lister, CopyPutsTheShownPictureOnTheClipboard) {
    ClipboardLock turn;
    const std::vector<uint8_t> screen = steady(randomBytes(6912, 123));
    HWND viewer = open(screen);
    putText(lister_);
    EXPECT_EQ(sendCommand_(viewer, 1 /* lc_copy */, 0), 1) << "nothing painted yet: LISTPLUGIN_ERROR";
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT)) << "and the clipboard untouched";
    painted(viewer);
    for (WPARAM key : {WPARAM('i'), WPARAM('u'), WPARAM('+')}) SendMessageW(viewer, WM_CHAR, key, 0);
    const std::vector<uint32_t> shown = standardPicture(screen, 0, builtInPalette, false, true);
    for (const char* way : {"Ctrl+C", "lc_copy", "the menu"}) {
        putText(lister_);
        std::vector<CaughtBox> boxes;
        {
            MessageBoxCatcher catcher(boxes);
            if (way[0] == 'C') EXPECT_EQ(pressKey(viewer, 'C', false, true), 1);
            else if (way[0] == 'l') EXPECT_EQ(sendCommand_(viewer, 1 /* lc_copy */, 0), 0);
            else contextMenu(viewer, 10, MAKELPARAM(50, 60));  // Copy
        }
        EXPECT_TRUE(boxes.empty());
        EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT)) << way << ": the text is gone";
        BITMAPINFOHEADER header{};
        EXPECT_EQ(clipboardPicture(lister_, header), shown) << way;
        EXPECT_EQ(header.biWidth, 256);
        EXPECT_EQ(header.biHeight, 192);
        EXPECT_EQ(header.biBitCount, 4);
    }
    DestroyWindow(viewer);
}

// A clipboard another window holds open: the system's text, and the
// clipboard keeps what it had.
TEST_F(Lister, ACopyTheClipboardRefusesIsShownAndChangesNothing) {
    ClipboardLock turn;
    const std::vector<uint8_t> screen = steady(randomBytes(6912, 124));
    HWND viewer = open(screen);
    painted(viewer);
    ASSERT_EQ(sendCommand_(viewer, 1, 0), 0);
    SendMessageW(viewer, WM_CHAR, 'i', 0);  // what a second copy would put there
    HWND holder = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(openClipboardPatiently(holder));
    std::vector<CaughtBox> boxes;
    {
        MessageBoxCatcher catcher(boxes);
        EXPECT_EQ(sendCommand_(viewer, 1, 0), 1) << "nothing copied: LISTPLUGIN_ERROR";
    }
    CloseClipboard();
    DestroyWindow(holder);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, L"Mirel plugin");
    EXPECT_EQ(boxes[0].text, systemText(ERROR_ACCESS_DENIED));
    BITMAPINFOHEADER header{};
    EXPECT_EQ(clipboardPicture(lister_, header), standardPicture(screen, 0, builtInPalette));
    DestroyWindow(viewer);
}

// Another program holding the clipboard for a moment, as clipboard
// managers do: the copy waits for it, and no box shows.
DWORD WINAPI holdTheClipboardBriefly(void* opened) {
    if (!openClipboardPatiently(nullptr)) return 1;
    SetEvent(opened);
    Sleep(100);  // well inside the half second the copy waits, on a busy machine too
    CloseClipboard();
    return 0;
}

TEST_F(Lister, ACopyWaitsForAClipboardHeldForAMoment) {
    ClipboardLock turn;
    const std::vector<uint8_t> screen = steady(randomBytes(6912, 125));
    HWND viewer = open(screen);
    painted(viewer);
    HANDLE opened = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE holder = CreateThread(nullptr, 0, holdTheClipboardBriefly, opened, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(opened, 5000), WAIT_OBJECT_0) << "the other program never held it";
    std::vector<CaughtBox> boxes;
    {
        MessageBoxCatcher catcher(boxes);
        EXPECT_EQ(sendCommand_(viewer, 1, 0), 0);
    }
    WaitForSingleObject(holder, INFINITE);
    CloseHandle(holder);
    CloseHandle(opened);
    EXPECT_TRUE(boxes.empty());
    BITMAPINFOHEADER header{};
    EXPECT_EQ(clipboardPicture(lister_, header), standardPicture(screen, 0, builtInPalette));
    DestroyWindow(viewer);
}

}  // namespace
