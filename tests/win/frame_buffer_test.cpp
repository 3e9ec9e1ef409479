/*
 * Checks the viewer's frame buffer against real GDI objects, and its flash timer against a real
 * window. Tests make a record with newViewer, drive it through createFrameBuffer, renderFrame or
 * updateFlashTimer, then read the outcome from the record's fields and from the system.
 * releaseViewer ends each record's life, and handles copied beforehand show whether their objects
 * went with it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "foundation/guarded_heap.h"
#include "message_box_catcher.h"
#include "viewer_record.h"
#include "screen_builder.h"
#include "view/border_colour.h"
#include "lister_win/frame_buffer.h"

namespace {

// GetObjectType returns 0 for a handle that names no object, which is how a deleted one is told.
// Ask soon after the release, since GDI may give the same handle value to a new object.
bool gdiObjectExists(GdiHandle h) { return GetObjectType(static_cast<HGDIOBJ>(h)) != 0; }

// Looks at every byte, padding included, so it holds only if the record was cleared as one block.
bool allZero(const ViewerState& s) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&s);
    return std::all_of(bytes, bytes + sizeof s, [](uint8_t b) { return b == 0; });
}

TEST(FrameBuffer, FrameIsA32BitBottomUpDibWhoseMemoryHoldsTheColours) {
    ScreenDc screen;
    ViewerState* s = newViewer(randomBytes(6912, 41));
    ASSERT_FALSE(failed(createFrameBuffer(*s, screen, false, nullptr)));
    ASSERT_EQ(s->frameState, frameReady);
    DIBSECTION dib{};
    // GetObject fills a whole DIBSECTION only for a DIB section; for a plain bitmap it returns the
    // smaller size of a BITMAP. The positive height below is what makes the rows bottom-up.
    ASSERT_EQ(GetObjectW(static_cast<HGDIOBJ>(s->frameBitmap), sizeof dib, &dib), int(sizeof dib));
    EXPECT_EQ(dib.dsBm.bmBits, s->rgbPixels);
    EXPECT_EQ(dib.dsBmih.biBitCount, 32);
    EXPECT_EQ(dib.dsBmih.biWidth, 256);
    EXPECT_EQ(dib.dsBmih.biHeight, 192);
    EXPECT_EQ(GetCurrentObject(static_cast<HDC>(s->memoryDc), OBJ_BITMAP), s->frameBitmap);

    renderFrame(*s, false, false);
    for (int i = 0; i < PicturePixels; ++i) ASSERT_EQ(s->rgbPixels[i], s->colours[s->indexPixels[i]]) << i;
    // Pixel (0, 0) is the top-left one: in the bottom-up bitmap it is in the
    // last row, which GetPixel on the memory DC reads as y = 191.
    const COLORREF topLeft = GetPixel(static_cast<HDC>(s->memoryDc), 0, 191);
    // The frame's colours are 0xRRGGBB but a COLORREF is 0xBBGGRR, so the channels are taken apart
    // and put together again: 0x00FF8000 becomes RGB(0xFF, 0x80, 0), which is 0x000080FF.
    const uint32_t want = s->colours[s->indexPixels[0]];
    EXPECT_EQ(topLeft, RGB((want >> 16) & 0xFF, (want >> 8) & 0xFF, want & 0xFF));
    releaseViewer(s, true);
}

TEST(FrameBuffer, InvertAndFlashPhaseLeaveTheBorderColourAlone) {
    ScreenDc screen;
    std::vector<uint8_t> bytes(6912, 0);
    // The attribute byte is 0x80 + 0x10 + 5 = 0x95: flash bit, paper 2, ink 5. The 6144 bytes
    // before the attributes stay 0, so every pixel is paper.
    std::fill(bytes.begin() + 6144, bytes.end(), 0x80 | (2 << 3) | 5);  // flashing cyan on red
    ViewerState* s = newViewer(bytes);
    ASSERT_FALSE(failed(createFrameBuffer(*s, screen, false, nullptr)));
    renderFrame(*s, false, false);
    chooseBorderColour(*s);
    const uint32_t border = s->borderColour;
    EXPECT_EQ(border, builtInPalette[2]);
    // Even steps toggle the flash phase and odd ones the inversion, so the four steps pass through
    // all four combinations of the two.
    for (int step = 0; step < 4; ++step) {
        (step % 2 ? s->invert : s->flashPhase) ^= true;
        renderFrame(*s, true, true);
        EXPECT_EQ(s->borderColour, border) << step;
    }
    s->invert = true;
    s->flashPhase = false;
    renderFrame(*s, true, true);
    EXPECT_EQ(s->rgbPixels[0], builtInPalette[5]) << "all paper, inverted to ink";
    releaseViewer(s, true);
}

// Each combination a failed creation can leave behind: releaseViewer deletes
// exactly what was made, deselects before deleting, and keeps the DC's
// original bitmap alive.
TEST(FrameBuffer, ReleaseCopesWithEveryPartlyBuiltFrame) {
    ScreenDc screen;
    struct Case {
        bool dc, bitmap, selected;
    } cases[] = {{true, true, true}, {true, true, false}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const Case& c : cases) {
        ViewerState* s = newViewer(std::vector<uint8_t>(6912, 0));
        // The state a failed createFrameBuffer leaves, with the handles below set by hand.
        s->frameState = frameUnavailable;
        HDC dc = c.dc ? CreateCompatibleDC(screen) : nullptr;
        HBITMAP bitmap = c.bitmap ? CreateCompatibleBitmap(screen, 4, 4) : nullptr;
        // A new memory DC comes with a bitmap of its own selected; this is the one that must
        // outlive the release.
        HGDIOBJ original = dc ? GetCurrentObject(dc, OBJ_BITMAP) : nullptr;
        s->memoryDc = dc;
        s->frameBitmap = bitmap;
        // SelectObject returns the bitmap it displaced, kept so that the release can select it
        // back.
        if (c.selected) s->previousBitmap = SelectObject(dc, bitmap);
        s->indexPixels = static_cast<uint8_t*>(guardedAlloc(PicturePixels));

        // With false, releaseViewer clears the record but does not free it, so it can still be
        // read below and is freed here by the test.
        ViewerState* stillAllocated = s;
        releaseViewer(s, false);
        EXPECT_TRUE(allZero(*stillAllocated));
        EXPECT_FALSE(dc && gdiObjectExists(dc)) << c.dc << c.bitmap << c.selected;
        EXPECT_FALSE(bitmap && gdiObjectExists(bitmap)) << c.dc << c.bitmap << c.selected;
        EXPECT_TRUE(!original || gdiObjectExists(original));
        guardedFree(stillAllocated);
    }
    releaseViewer(nullptr, true);
}

TEST(FrameBuffer, FailedCreationIsReportedAndCleanedUp) {
    ViewerState* s = newViewer(std::vector<uint8_t>(6912, 0));
    // A handle value made up to name no device context, so that creation fails.
    HDC bogus = reinterpret_cast<HDC>(static_cast<uintptr_t>(0x0BAD0000));
    std::vector<CaughtBox> boxes;
    Status status;
    {
        MessageBoxCatcher catcher(boxes);
        status = createFrameBuffer(*s, bogus, true, nullptr);
    }
    ASSERT_TRUE(failed(status));
    EXPECT_EQ(status.flags, StatusFailed | StatusReport);
    EXPECT_EQ(s->frameState, frameUnavailable);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Error creating buffer bitmap");
    // Whatever the failed attempt left, perhaps null; a later call must not replace it, and the
    // release must delete it.
    GdiHandle made[2] = {s->memoryDc, s->frameBitmap};
    renderFrame(*s, true, true);  // an unavailable frame renders nothing
    {
        MessageBoxCatcher catcher(boxes);
        // A good DC this time: the call still fails because the state is already frameUnavailable,
        // and the box count stays at 1.
        ScreenDc screen;
        EXPECT_TRUE(failed(createFrameBuffer(*s, screen, true, nullptr))) << "never tried again";
    }
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(s->frameState, frameUnavailable);
    EXPECT_EQ(s->memoryDc, made[0]);
    EXPECT_EQ(s->frameBitmap, made[1]);
    releaseViewer(s, true);
    for (GdiHandle h : made) EXPECT_FALSE(h && gdiObjectExists(h));
}

// A second call must not replace (and so leak) the frame made by the first.
TEST(FrameBuffer, ReadyFrameIsNotMadeAgain) {
    ScreenDc screen;
    ViewerState* s = newViewer(randomBytes(6912, 43));
    ASSERT_FALSE(failed(createFrameBuffer(*s, screen, false, nullptr)));
    // Serves twice: to compare the record after the second call, and to keep the handles once the
    // record is gone.
    const ViewerState first = *s;
    EXPECT_FALSE(failed(createFrameBuffer(*s, screen, true, nullptr)));
    EXPECT_EQ(std::memcmp(&first, s, sizeof first), 0) << "the record changed";
    releaseViewer(s, true);
    EXPECT_FALSE(gdiObjectExists(first.frameBitmap));
    EXPECT_FALSE(gdiObjectExists(first.memoryDc));
}

TEST(FrameBuffer, ReleaseFreesOnlyOwnedBytes) {
    std::vector<uint8_t> hostBytes(6912, 0);
    ViewerState* s = newViewer(hostBytes);
    // The buffer newViewer made is freed first, since the record is about to lose its only pointer
    // to it.
    guardedFree(s->file.buffer);
    s->file.buffer = hostBytes.data();
    s->file.data = hostBytes.data();
    s->file.ownsBuffer = false;
    releaseViewer(s, true);  // would end the thread with "Memory not allocated" if it freed them
    EXPECT_EQ(hostBytes[0], 0);
}

// A window that is never shown, there only to own the timer under test; destroying it also ends a
// timer still running.
class TimerWindow {
public:
    TimerWindow() : window_(CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr)) {}
    ~TimerWindow() { DestroyWindow(window_); }
    TimerWindow(const TimerWindow&) = delete;
    TimerWindow& operator=(const TimerWindow&) = delete;
    operator HWND() const { return window_; }
    // Whether a flash timer is running, seen by killing it and starting it again.
    bool timerRunning(UINT period) const {
        // KillTimer fails when the window has no timer of this id. A timer found is started anew
        // with the given period, so its countdown begins again; the period it ran with before is
        // not checked.
        if (!KillTimer(window_, FlashTimerId)) return false;
        SetTimer(window_, FlashTimerId, period, nullptr);
        return true;
    }

private:
    HWND window_;
};

TEST(FlashTimer, RunsOnlyForFlashingPictures) {
    TimerWindow window;
    std::vector<uint8_t> bytes(6912, 0);
    // Flash bit with ink 7 on paper 0, in the first cell alone: one flashing cell is enough to
    // need the timer.
    bytes[6144] = 0x80 | 7;
    ViewerState* s = newViewer(bytes);

    updateFlashTimer(window, *s);
    EXPECT_EQ(s->flashInterval, 320u);
    EXPECT_TRUE(window.timerRunning(320));

    // Set by hand, so that a needless restart that resets the phase would show.
    s->flashPhase = true;
    updateFlashTimer(window, *s);  // same outcome: the running timer and phase stay
    EXPECT_TRUE(s->flashPhase);

    s->showAttributes = false;  // bwattr 7 does not flash
    updateFlashTimer(window, *s);
    EXPECT_EQ(s->flashInterval, 0u);
    // Stopping the timer also puts the phase back, so the picture does not stay with its colours
    // swapped.
    EXPECT_FALSE(s->flashPhase);
    EXPECT_FALSE(window.timerRunning(320));

    s->showAttributes = true;
    s->settings.flashrate = 500;
    updateFlashTimer(window, *s);
    EXPECT_EQ(s->flashInterval, 500u);
    EXPECT_TRUE(window.timerRunning(500));

    s->settings.flashrate = 0;  // never flashes
    updateFlashTimer(window, *s);
    EXPECT_EQ(s->flashInterval, 0u);
    EXPECT_FALSE(window.timerRunning(0));
    releaseViewer(s, true);

    ViewerState* steady = newViewer(std::vector<uint8_t>(6912, 0));
    updateFlashTimer(window, *steady);
    EXPECT_EQ(steady->flashInterval, 0u);
    EXPECT_FALSE(window.timerRunning(0));
    releaseViewer(steady, true);
}

// Milliseconds until the window's next flash tick, counted from `start`.
DWORD firstTickAfter(HWND window, DWORD start) {
    MSG message;
    // GetMessage returns 0 on WM_QUIT and -1 on an error, and either ends the wait. Other messages
    // are dropped without being dispatched.
    while (GetMessageW(&message, window, 0, 0) > 0)
        if (message.message == WM_TIMER && message.wParam == FlashTimerId) break;
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 gives
    // 0x200, 512 ms.
    return GetTickCount() - start;
}

// Restarting a running timer would postpone the next tick (and the phase)
// every time the window asks again with nothing changed.
TEST(FlashTimer, UnchangedOutcomeLeavesTheRunningTimerAlone) {
    TimerWindow window;
    std::vector<uint8_t> bytes(6912, 0);
    bytes[6144] = 0x80 | 7;
    ViewerState* s = newViewer(bytes);
    s->settings.flashrate = 2000;
    const DWORD start = GetTickCount();
    updateFlashTimer(window, *s);
    // Half the period: the first tick is not yet due, and a restart would delay it by a full
    // second, enough to tell from scheduling delays.
    Sleep(1000);
    updateFlashTimer(window, *s);
    // Left alone, the tick comes 2 s after the start; restarted, 3 s.
    EXPECT_LT(firstTickAfter(window, start), 2500u);
    KillTimer(window, FlashTimerId);
    releaseViewer(s, true);
}

}  // namespace
